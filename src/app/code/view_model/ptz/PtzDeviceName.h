#pragma once

#include "PtzDeviceContext.h"

#include <QString>

// The name of the user's choosing that a camera keeps (its alias): renaming, going back
// to the factory name, and the error text of a save the camera refused. GUI thread only.
class PtzDeviceName : private PtzFeature {
public:
    explicit PtzDeviceName(const PtzDeviceContext& context);

    QString deviceNameError() const { return deviceNameError_; }
    void setDeviceNameError(const QString& v);

    void changeCustomDeviceName(QString deviceKey, QString name);
    void resetToFactoryName(QString deviceKey);
    void onSetDeviceAliasResult(QString deviceKey, bool success);

private:
    QString deviceNameError_;
};
