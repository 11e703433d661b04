// Reply intake and dispatch: the asynchronous road (HID data reports), the synchronous
// road (callbacks), the V1 replies and the legacy fixed reports.

#include "HidConfigReplies.h"

#include "DeviceControlManage.h"
#include "HIDOldCmdHelper.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "ImageSourceLoader.h"
#include "SupportDeviceConfig.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdV1Helper.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

using hidconfig::dataOf;
using hidconfig::dispatchValue;

constexpr quint32 v1Value(const VnHidCmdV1Head& h)
{
    return VnHidReply::keyV1Of(h);
}

// Hex dump of a packet. The payload of a network-family message (Wi-Fi names and
// passwords) is never written: only its eight header bytes are.
QString rawText(const QByteArray& bytes, qsizetype length)
{
    const qsizetype n = std::min(length, bytes.size());
    const QByteArray shown = bytes.left(n);
    if (n > 8 && quint8(shown[0]) == 9 && (quint8(shown[1]) & 0x1F) == LIB_FUNC_TYPE_NETWORK)
        return QString::fromLatin1(shown.left(8).toHex(' ')) + QStringLiteral(" <%1 bytes not logged>").arg(n - 8);
    return QString::fromLatin1(shown.toHex(' '));
}

// Byte i of a reply when it arrived, else 0.
quint8 byteAt(const QByteArray& bytes, quint16 length, int i)
{
    return (i < length && i < bytes.size()) ? quint8(bytes[i]) : 0;
}

}  // namespace

qint64 HidConfigReplies::monotonicUs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1000;
}

void HidConfigReplies::onHidReport(const VnHidReport& report)
{
    const qint64 slotBeginUs = monotonicUs();
    const quint16 vid = report.vid, pid = report.pid;
    const QString& sn = report.sn;
    const QByteArray& pData = report.data;
    const size_t length = report.length;
    const bool tracking = report.reply.isFamily(VnHidCmdHelper::CMD_GET_OBJECT_TRACK);
    qInfo().noquote() << "[HID][Recv] vid=" << Qt::hex << vid << "pid=" << pid << Qt::dec << "sn=" << sn
                      << "length=" << length << "raw=" << rawText(pData, qsizetype(std::min<size_t>(length, 0xFFFF)));
    if (length < 8 || pData.isEmpty()) {
        qWarning().noquote() << "[HID][Recv] drop invalid packet length=" << length;
        return;
    }
    const qint64 lookupBeginUs = monotonicUs();
    const QList<VnUsbDevice> devices = context_.usbDevices();
    const qint64 lookupDoneUs = monotonicUs();
    quint16 realProductId = 0;
    for (const VnUsbDevice& d : devices) {
        if (d.vendorId == vid && d.productId == pid && QString::fromStdString(d.serialNumber) == sn) {
            realProductId = d.realProductId;
            break;
        }
    }
    const QString deviceKey = HidConfigManage::keyOf(vid, pid, sn, realProductId);
    const qint64 resolveDoneUs = monotonicUs();
    if (tracking) {
        qInfo().noquote().nospace() << "[VizaLatency] stage=hid.device.resolve wallMs="
                                    << QDateTime::currentMSecsSinceEpoch() << " slotBeginUs=" << slotBeginUs
                                    << " lookupBeginUs=" << lookupBeginUs << " lookupDoneUs=" << lookupDoneUs
                                    << " resolveDoneUs=" << resolveDoneUs
                                    << " lookupUs=" << (lookupDoneUs - lookupBeginUs)
                                    << " resolveUs=" << (resolveDoneUs - lookupDoneUs)
                                    << " preLookupUs=" << (lookupBeginUs - slotBeginUs)
                                    << " thread=" << static_cast<void*>(QThread::currentThread())
                                    << " deviceKey=" << deviceKey;
    }
    qInfo().noquote() << "[HID][Recv] resolved deviceKey=" << deviceKey << "realProductId=" << realProductId;
    const qint64 parseBeginUs = monotonicUs();
    // The whole reply goes on: a length cut to 8 bits would lose long lists.
    parseReply(deviceKey, QString(), pData, report.reply);
    const qint64 parseDoneUs = monotonicUs();
    if (tracking) {
        qInfo().noquote().nospace() << "[VizaLatency] stage=hid.slot.done wallMs="
                                    << QDateTime::currentMSecsSinceEpoch() << " slotBeginUs=" << slotBeginUs
                                    << " parseBeginUs=" << parseBeginUs << " parseDoneUs=" << parseDoneUs
                                    << " parseUs=" << (parseDoneUs - parseBeginUs)
                                    << " slotUs=" << (parseDoneUs - slotBeginUs)
                                    << " thread=" << static_cast<void*>(QThread::currentThread());
    }
}

void HidConfigReplies::handleHidResponse(const QString& deviceKey, const QString& extraParam, RetType ret,
                                         const quint8* data, quint16 length)
{
    qInfo().noquote() << "[HID][SyncResult] deviceKey=" << deviceKey << "extraParam=" << extraParam
                      << "result=" << int(ret) << "length=" << length;
    switch (ret) {
    case RetType::Success:
        parseHidResponse(deviceKey, extraParam,
                         data ? QByteArray(reinterpret_cast<const char*>(data), length) : QByteArray(),
                         data ? length : 0);
        break;
    case RetType::SendFail:
        qInfo().noquote() << "HID SendFail"
                          << "deviceKey:" << deviceKey << "extraParam:" << extraParam;
        break;
    case RetType::WaitTimeout:
        qInfo().noquote() << "HID WaitTimeout"
                          << "deviceKey:" << deviceKey << "extraParam:" << extraParam;
        break;
    default: break;
    }
}

void HidConfigReplies::parseHidResponse(const QString& deviceKey, const QString& extraParam, QByteArray bytes,
                                        quint16 length)
{
    parseReply(deviceKey, extraParam, bytes, vnHidDecodeReply(bytes, length));
}

void HidConfigReplies::parseReply(const QString& deviceKey, const QString& extraParam, const QByteArray& bytes,
                                  const VnHidReply& reply)
{
    // Never read past the bytes that arrived, whatever the length claims.
    parseEntryUs_ = monotonicUs();
    const auto length = quint16(std::min<size_t>(reply.size, 0xFFFF));
    qInfo().noquote() << "[HID][Parse] begin deviceKey=" << deviceKey << "length=" << length
                      << "raw=" << rawText(bytes, length);
    const std::shared_ptr<UsbHidCtrl> ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl) {
        qWarning().noquote() << "[HID][Parse] drop controller not found deviceKey=" << deviceKey;
        return;
    }
    const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
    if (!device) {
        qWarning().noquote() << "[HID][Parse] drop video device not found deviceKey=" << deviceKey;
        return;
    }
    const DeviceType type = device->deviceType();
    const auto usb = context_.hid().getUsbDeviceByDeviceKey(deviceKey);
    const quint16 version = usb ? SupportDeviceConfig::getHidProtocolVer(usb->vendorId, usb->productId) : 2;
    if (version == 1 && parseReplyV1(deviceKey, bytes, reply)) {
        qInfo().noquote() << "[HID][Parse] handled by protocol V1 deviceKey=" << deviceKey;
        return;
    }
    // A V2 device's HID status belongs to the ready handshake.
    if (version == 2 && length >= 8 && !bytes.isEmpty() &&
        context_.hid().handleHidReadyResponse(deviceKey, bytes, reply))
        return;
    if (bytes.isEmpty() || length < 8) {
        qWarning().noquote() << "[HID][Parse] drop invalid V2 packet deviceKey=" << deviceKey << "length=" << length;
        return;
    }
    const quint32 value = reply.key();
    qInfo().noquote() << "[HID][Parse] V2 head deviceKey=" << deviceKey << "report=" << Qt::hex << reply.head[0]
                      << "type=" << reply.head[1] << "subType=" << reply.head[2] << "cmd=" << reply.head[3];
    if (value == dispatchValue(HIDOldCmdHelper::CMD_SET_WBADJUST_STA_OLD))
        handleWbCalibrateReply(deviceKey, bytes, length);
    if (ImageSourceLoader::checkIsOldHIDProtocol(type)) {
        handleLegacyReply(deviceKey, value, bytes, length);
        return;
    }
    dispatch_(deviceKey, extraParam, value, bytes, length, ctrl, *device);
}

bool HidConfigReplies::parseReplyV1(const QString& deviceKey, const QByteArray& bytes, const VnHidReply& reply)
{
    const auto length = quint16(std::min<size_t>(reply.size, 0xFFFF));
    if (length < 7 || bytes.isEmpty())
        return false;
    const auto* b = dataOf(bytes);
    const quint32 value = reply.keyV1();
    using V1 = VnHidCmdV1Helper;
    // v by reference: the parse that fills it is an argument of the same call.
    auto lockLine = [&](const char* label, const char* field, int parsed, const quint8& v) {
        qInfo().noquote() << label << "deviceKey:" << deviceKey << field << v << "| ret:" << parsed;
        return parsed >= 0;
    };
    quint8 v = 0;
    switch (value) {
    case v1Value(V1::CMD_GET_VER): {
        QList<quint32> versions;
        const int ret = V1::hidCmdParseGetVer(b, length, versions);
        if (ret >= 0 && !versions.isEmpty()) {
            const quint32 first = versions.first();
            const quint32 major = (first >> 16) & 0xFF, minor = (first >> 8) & 0xFF, patch = first & 0xFF;
            const QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
            qInfo().noquote() << "VnHidCmdV1Helper::CMD_GET_VER_VAL deviceKey:" << deviceKey << "| ver:" << text;
            // The dotted text is stored as it is: a 16-bit word cannot hold fields above 15.
            context_.hid().setFirmwareVersionText(deviceKey, FirmwareModule(0), text);
        }
        return ret >= 0;
    }
    case v1Value(V1::CMD_GET_SN): {
        QString sn;
        const int ret = V1::hidCmdParseGetSn(b, length, sn);
        qInfo().noquote() << "VnHidCmdV1Helper::CMD_GET_SN_VAL deviceKey:" << deviceKey << "| packageSn:" << sn
                          << "| ret:" << ret;
        if (ret >= 0)
            context_.control()->setSnConfig(deviceKey, sn, SnType(0));
        return ret >= 0;
    }
    case v1Value(V1::CMD_SET_FACTORY_RESET): {
        const int ret = V1::hidCmdParseSetFactoryReset(b, length, v);
        qInfo().noquote() << "VnHidCmdV1Helper::CMD_SET_FACTORY_RESET_VAL deviceKey:" << deviceKey << "| code:" << v
                          << "| ret:" << ret;
        // Reported either way: a reply that does not parse is a failed reset.
        context_.control()->setResetFactoryResult(deviceKey, ret >= 0, false);
        return ret >= 0;
    }
    case v1Value(V1::CMD_GET_WB_LOCK_STA):
        return lockLine("VnHidCmdV1Helper::CMD_GET_WB_LOCK_STA_VAL",
                        "| sta:", V1::hidCmdParseGetWbLockSta(b, length, v), v);
    case v1Value(V1::CMD_SET_WB_LOCK_STA):
        return lockLine("VnHidCmdV1Helper::CMD_SET_WB_LOCK_STA_VAL",
                        "| code:", V1::hidCmdParseSetWbLockSta(b, length, v), v);
    case v1Value(V1::CMD_GET_EV_LOCK_STA):
        return lockLine("VnHidCmdV1Helper::CMD_GET_EV_LOCK_STA_VAL",
                        "| sta:", V1::hidCmdParseGetEvLockSta(b, length, v), v);
    case v1Value(V1::CMD_SET_EV_LOCK_STA):
        return lockLine("VnHidCmdV1Helper::CMD_SET_EV_LOCK_STA_VAL",
                        "| code:", V1::hidCmdParseSetEvLockSta(b, length, v), v);
    case v1Value(V1::CMD_GET_FOCUS_LOCK_STA):
        return lockLine("VnHidCmdV1Helper::CMD_GET_FOCUS_LOCK_STA_VAL",
                        "| sta:", V1::hidCmdParseGetFocusLockSta(b, length, v), v);
    case v1Value(V1::CMD_SET_FOCUS_LOCK_STA):
        return lockLine("VnHidCmdV1Helper::CMD_SET_FOCUS_LOCK_STA_VAL",
                        "| code:", V1::hidCmdParseSetFocusLockSta(b, length, v), v);
    default: return false;
    }
}

void HidConfigReplies::handleWbCalibrateReply(const QString& deviceKey, const QByteArray& bytes, quint16 length)
{
    // Bytes past the end of a short report count as 0.
    const int before = (byteAt(bytes, length, 9) << 8) | byteAt(bytes, length, 8);
    const int afterVal = (byteAt(bytes, length, 11) << 8) | byteAt(bytes, length, 10);
    qInfo().noquote() << "VnHidCmdHelper::CMD_SET_WBADJUST_STA_OLD_VAL success.beforeVal:" << before
                      << "| afterVal:" << afterVal;
    context_.tell(&HidConfigManage::sigWBCalibrateOver, deviceKey, FilterParamKey::WhiteBalance,
                  byteAt(bytes, length, 7) == 0x20);
}

bool HidConfigReplies::handleLegacyReply(const QString& deviceKey, quint32 value, const QByteArray& bytes,
                                         quint16 length)
{
    using O = HIDOldCmdHelper;
    const quint8 state = byteAt(bytes, length, 7);
    switch (value) {
    case dispatchValue(O::CMD_GET_HORIZONTAL_STA_OLD):
        qInfo().noquote() << "HIDOldCmdHelper::CMD_GET_HORIZONTAL_STA_OLD_VAL success";
        context_.control()->setReverseStaConfig(deviceKey, ReverseType::Horizontal, state);
        return true;
    case dispatchValue(O::CMD_SET_HORIZONTAL_STA_OLD):
        qInfo().noquote() << "HIDOldCmdHelper::CMD_SET_HORIZONTAL_STA_OLD_VAL success";
        context_.hid().sendGetReverseSta(deviceKey, ReverseType::Horizontal);
        return true;
    case dispatchValue(O::CMD_GET_VERTICAL_STA_OLD):
        qInfo().noquote() << "HIDOldCmdHelper::CMD_GET_VERTICAL_STA_OLD_VAL success";
        context_.control()->setReverseStaConfig(deviceKey, ReverseType::Vertical, state);
        return true;
    case dispatchValue(O::CMD_SET_VERTICAL_STA_OLD):
        qInfo().noquote() << "HIDOldCmdHelper::CMD_SET_VERTICAL_STA_OLD_VAL success";
        context_.hid().sendGetReverseSta(deviceKey, ReverseType::Vertical);
        return true;
    default: return false;
    }
}
