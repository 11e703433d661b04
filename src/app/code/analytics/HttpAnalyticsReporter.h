#pragma once

#include "AnalyticsEvent.h"
#include "LogReportProto.h"

#include <QObject>

// Sends batches as "log_report.logReport" to the region's API host, as the signed-in
// user (user 0 and no token when nobody is). GUI thread.
class HttpAnalyticsReporter : public QObject, public IAnalyticsReporter {
    Q_OBJECT
public:
    // The platform this build runs on, in the report and the "platform" super property.
    static const QString kPlatform;
    // Records in one request; a longer batch goes as several requests, one after another.
    static constexpr int kMaxRecordsPerRequest = 100;

    explicit HttpAnalyticsReporter(QObject* parent = nullptr);

    // done(true) once every request of the batch was delivered; done(false) at the first
    // that fails (the rest is not sent).
    void reportEvents(const QList<AnalyticsEvent>& events, std::function<void(bool)> done) override;
    QString name() const override;

    LogReportProto::LogInfo toLogInfo(const AnalyticsEvent& event) const;
    QString deviceId() const;
    QString appName() const;
    QString platform() const;
};
