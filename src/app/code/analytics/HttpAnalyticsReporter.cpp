/*
 * Converts events to log records and sends them over RPC in requests of limited size. The records
 * and the completion callback live in a shared Delivery, which the reply handlers hold, so a
 * running delivery does not depend on the reporter object. Each good reply triggers the next
 * request, and the first error ends the chain with done(false).
 */
#include "HttpAnalyticsReporter.h"

#include "AuthManager.h"
#include "RegionManager.h"
#include "RpcClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QSysInfo>

#include <memory>

const QString HttpAnalyticsReporter::kPlatform = QStringLiteral("linux");

namespace {

// Pairs the ending of an event name with the result it is reported as.
struct Suffix {
    QLatin1StringView suffix;
    QLatin1StringView status;
};
constexpr Suffix kSuffixes[] = {
    {QLatin1StringView("_success"), QLatin1StringView("success")},
    {QLatin1StringView("_failure"), QLatin1StringView("fail")},
    {QLatin1StringView("_attempt"), QLatin1StringView("attempt")},
};

const QString kMethod = QStringLiteral("log_report.logReport");

// The requests of one batch, sent one after another.
struct Delivery {
    QList<LogReportProto::LogInfo> records;
    qsizetype next = 0;
    std::function<void(bool)> done;
};

// Sends the next slice, and calls itself from the reply handler until none is left. With 250
// records the requests carry 100, 100 and 50; the call after the third reply finds next at 250 and
// reports success.
void sendNext(const std::shared_ptr<Delivery>& d)
{
    if (d->next >= d->records.size()) {
        if (d->done)
            d->done(true);
        return;
    }
    LogReportProto::LogReportReq req;
    AuthManager* auth = AuthManager::Instance();
    // Read anew for each request: the user is the one signed in at sending time, who may differ
    // from the user recorded in the event.
    req.userId = auth->currentUserId();
    req.logs = d->records.mid(d->next, HttpAnalyticsReporter::kMaxRecordsPerRequest);
    // Advanced before the reply. This is harmless on failure, since nothing more of this delivery
    // is sent and the manager stores the whole batch.
    d->next += req.logs.size();
    RpcClient::call(
        RegionManager::Instance()->apiHost(), kMethod, QString::number(req.userId), auth->accessToken(), req.encode(),
        [d](const QByteArray& reply) {
            const auto resp = LogReportProto::LogReportResp::decode(reply);
            // The call itself succeeded, but the server can still refuse the records with its own
            // code.
            if (resp.code != 0) {
                qWarning().noquote() << "[HttpAnalyticsReporter] backend error_code:" << resp.code
                                     << ", error_msg:" << resp.msg;
                if (d->done)
                    d->done(false);
                return;
            }
            sendNext(d);
        },
        [d](int code, const QString& msg) {
            qWarning().noquote() << "[HttpAnalyticsReporter] rpc failed:" << code << msg;
            if (d->done)
                d->done(false);
        });
}

}  // namespace

HttpAnalyticsReporter::HttpAnalyticsReporter(QObject* parent) : QObject(parent) {}

QString HttpAnalyticsReporter::name() const
{
    return QStringLiteral("HttpAnalyticsReporter");
}

QString HttpAnalyticsReporter::deviceId() const
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

QString HttpAnalyticsReporter::appName() const
{
    return QStringLiteral("VANTREL STUDIO");
}

QString HttpAnalyticsReporter::platform() const
{
    return kPlatform;
}

// Splits the event name into name and result: "oauth_failure" becomes "oauth" with "fail", while
// "logout" stays whole. The event's userId field is not copied, but identify also puts the id into
// the properties, which are sent.
LogReportProto::LogInfo HttpAnalyticsReporter::toLogInfo(const AnalyticsEvent& event) const
{
    LogReportProto::LogInfo info;
    // Milliseconds to whole seconds: 1700000000999 becomes 1700000000.
    info.eventTime = event.timestamp / 1000;
    info.eventName = event.event;
    for (const Suffix& s : kSuffixes) {
        if (event.event.endsWith(s.suffix)) {
            info.eventName = event.event.left(event.event.size() - s.suffix.size());
            info.result = s.status;
            break;
        }
    }
    info.deviceId = deviceId();
    info.appName = appName();
    info.appVersion = QCoreApplication::applicationVersion();
    info.osVersion = QSysInfo::productVersion();
    info.platform = platform();
    QJsonObject props = event.properties;
    // Successful results get both error fields, so they have the same shape as failures; values
    // the event brought itself are kept.
    if (info.result == QLatin1String("success")) {
        if (!props.contains(QStringLiteral("error_code")))
            props.insert(QStringLiteral("error_code"), 0);
        if (!props.contains(QStringLiteral("error_msg")))
            props.insert(QStringLiteral("error_msg"), QString());
    }
    info.properties =
        props.isEmpty() ? QStringLiteral("{}") : QString::fromUtf8(QJsonDocument(props).toJson(QJsonDocument::Compact));
    return info;
}

void HttpAnalyticsReporter::reportEvents(const QList<AnalyticsEvent>& events, std::function<void(bool)> done)
{
    // An empty batch counts as delivered, and no request is made.
    if (events.isEmpty()) {
        if (done)
            done(true);
        return;
    }
    auto d = std::make_shared<Delivery>();
    d->done = std::move(done);
    for (const AnalyticsEvent& e : events)
        d->records << toLogInfo(e);
    sendNext(d);
}
