#pragma once

// Helpers shared by the requests and reply cases of the command families.

#include "VnHidCmdDefs.h"
#include "VnHidReply.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <memory>

class UsbHidCtrl;

namespace hidconfig {

// Dispatch value of a V2 head: the type byte counts by its function type only. The key
// of a received message's decode (VnHidReply::key) for every sub-device of the head.
constexpr quint32 dispatchValue(const VnHidCmdV2Head& h)
{
    return VnHidReply::keyOf(h);
}

inline const quint8* dataOf(const QByteArray& bytes)
{
    return reinterpret_cast<const quint8*>(bytes.constData());
}

inline const char* boolText(bool b)
{
    return b ? "true" : "false";
}

constexpr quint8 kSendTimeout = 50;
constexpr quint8 kCodeOk = 0x20;

// A request without a log line of its own.
inline void noLine() {}

// The log line of a request: its text, then the value shown.
template <class V> auto logLine(const char* text, V value)
{
    return [text, value] { qInfo().noquote() << text << value; };
}

// The log line of a request: its text, the device key, then a label and the value shown.
template <class V> auto keyLine(const char* text, const QString& deviceKey, const char* label, V value)
{
    return [text, deviceKey, label, value] { qInfo().noquote() << text << deviceKey << label << value; };
}

// Sends one request on `ctrl`, or on the device's controller when `ctrl` is null, and does
// nothing when there is none. `line` writes the request's log line first; `send` takes the
// controller, `args`, then the sync flag, the reply callback and the timeout.
template <class Hid, class Line, class Send, class... A>
void sendOn(Hid& hid, const QString& deviceKey, std::shared_ptr<UsbHidCtrl> ctrl, Line&& line, Send send,
            const A&... args)
{
    if (!ctrl)
        ctrl = hid.getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    line();
    send(ctrl.get(), args..., false, hid.getCallback(deviceKey, QString()), kSendTimeout);
}

}  // namespace hidconfig
