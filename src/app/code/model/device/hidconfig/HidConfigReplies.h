#pragma once

#include "HidConfigContext.h"
#include "VnHidCmdDefs.h"
#include "VnHidReply.h"
#include "VnHidReport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class UsbHidCtrl;
class VideoDeviceInfo;

// The reply intake: a received message (the asynchronous road) and a request's reply
// (the synchronous road) are logged, resolved to their device and checked; the V1
// replies, the ready handshake's status and the legacy fixed reports are handled here,
// every other V2 reply is handed to the reply cases of the families. Runs on the thread
// of its front.
class HidConfigReplies : private HidConfigConcern {
public:
    // The reply cases of the families, for a V2 reply of a known device and controller.
    using Dispatch =
        std::function<void(const QString& deviceKey, const QString& extraParam, quint32 value, const QByteArray& bytes,
                           quint16 length, const std::shared_ptr<UsbHidCtrl>& ctrl, const VideoDeviceInfo& device)>;

    HidConfigReplies(const HidConfigContext& context, Dispatch dispatch)
        : HidConfigConcern(context), dispatch_(std::move(dispatch))
    {}

    void onHidReport(const VnHidReport& report);
    void handleHidResponse(const QString& deviceKey, const QString& extraParam, RetType ret, const quint8* data,
                           quint16 length);
    void parseHidResponse(const QString& deviceKey, const QString& extraParam, QByteArray bytes, quint16 length);
    void parseReply(const QString& deviceKey, const QString& extraParam, const QByteArray& bytes,
                    const VnHidReply& reply);
    bool parseReplyV1(const QString& deviceKey, const QByteArray& bytes, const VnHidReply& reply);
    // When the intake began parsing the reply being handled (monotonic microseconds).
    qint64 parseEntryUs() const { return parseEntryUs_; }
    static qint64 monotonicUs();

private:
    bool handleLegacyReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length);
    void handleWbCalibrateReply(const QString& deviceKey, const QByteArray& bytes, quint16 length);

    Dispatch dispatch_;
    qint64 parseEntryUs_ = 0;
};
