#pragma once

#include "RegionTypes.h"

#include <QObject>
#include <QString>

// One browser sign-in attempt with a provider. GUI thread; every signal is emitted
// there and its receivers run before the emitting operation goes on.
class IOAuthHandler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AuthMethod method() const = 0;
    virtual void startAuthorization() = 0;
    // Always announces authorizationCancelled(), also when nothing was running.
    virtual void cancelAuthorization() = 0;
    virtual bool isAuthorizing() const = 0;

signals:
    void authorizationSucceeded(const QString& authCode);
    void authorizationFailed(const QString& errorMessage);
    void authorizationCancelled();
};
