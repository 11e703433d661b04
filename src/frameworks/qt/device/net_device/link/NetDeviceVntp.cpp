#include "NetDeviceVntp.h"

#include "NetDeviceManager.h"
#include "NetDeviceRepDispatcher.h"
#include "NetDeviceState.h"
#include "VnNetDevice.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

constexpr quint8 kSubcmdStart = 17;
constexpr quint8 kSubcmdStop = 18;

// Sends the request from the camera's queue and waits for its reply code.
int vnSendAndWait(const std::shared_ptr<VnNetDevice>& device, quint8 subcmd, const QByteArray& payload,
                  NetDeviceResp ack, quint32 timeoutMs)
{
    if (!device || device->getState() != NetDeviceState::Verified)
        return -2;
    // One push call per camera at a time: they would share the one waiter of their code.
    vn::LockGuard<vn::Mutex> serial(device->pushCallMutex());
    device->armAck(ack);
    VnNetDevice* target = device.get();
    target->enqueueTask([device, subcmd, payload] {
        if (device->getState() != NetDeviceState::Verified)
            return;
        lib_vlink_t* inst = device->vlinkInstance();
        if (!inst)
            return;
        lib_vlink_packet_info_s info{};
        lib_vlink_high_speed_send_ctrl_packet(inst, &info, LIB_VLINK_DATA_TYPE_ENCRYPT_JSON, 6, 4, subcmd,
                                              reinterpret_cast<const uint8_t*>(payload.constData()),
                                              static_cast<uint32_t>(payload.size()));
    });
    const QByteArray reply = device->awaitAck(ack, timeoutMs);
    if (reply.isNull())
        return -3;
    return vnVntpReplyResult(reply, subcmd);
}

}  // namespace

bool vnVntpStartArgsOk(const QString& url, quint32 fps, quint32 width, quint32 height, quint32 bitrate)
{
    // QUrl folds the scheme to lower case: the text itself must say "vntp".
    if (!url.startsWith(QLatin1String("vntp:")))
        return false;
    const QUrl parsed(url, QUrl::TolerantMode);
    if (parsed.scheme() != QLatin1String("vntp"))
        return false;
    QHostAddress host;
    if (!host.setAddress(parsed.host(QUrl::FullyDecoded)) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    if (host == QHostAddress(QHostAddress::AnyIPv4))
        return false;
    if (parsed.port() <= 0)
        return false;
    return fps != 0 && width != 0 && height != 0 && bitrate != 0;
}

QByteArray vnVntpStartPayload(const QString& url, quint32 fps, quint32 width, quint32 height, quint32 bitrate)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("vntp_url"), url);
    obj.insert(QStringLiteral("lens_id"), 0);
    obj.insert(QStringLiteral("video_format"), 0);
    obj.insert(QStringLiteral("video_bitrate"), qint64(bitrate));
    obj.insert(QStringLiteral("video_fps"), qint64(fps));
    obj.insert(QStringLiteral("video_width"), qint64(width));
    obj.insert(QStringLiteral("video_height"), qint64(height));
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

int vnVntpReplyResult(const QByteArray& reply, quint8 subcmd)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return -4;
    const int status = doc.object().value(QStringLiteral("status_code")).toInt(-1);
    if (status != LIB_VLINK_STATUS_SUCCESS) {
        qWarning() << "[VNTP] Device rejected command" << subcmd << "status" << status;
        return -5;
    }
    return 0;
}

int vnParseVntpResponse(lib_vlink_t* instance, const lib_vlink_high_speed_complete_ctrl_packet_s* packet)
{
    if (!instance || !packet)
        return -1;
    if (((packet->check >> 4) & 1u) == 0)
        return -1;
    const unsigned dataType = (packet->flags >> 5) & 7u;
    if ((dataType & 3u) != LIB_VLINK_DATA_TYPE_JSON)
        return -1;
    if (packet->length < LIB_VLINK_HS_CTRL_HEAD_LEN ||
        packet->length > LIB_VLINK_HS_CTRL_HEAD_LEN + LIB_VLINK_MESSAGE_MAX)
        return -1;
    const NetDeviceResp resp =
        packet->subcmd == kSubcmdStart ? NetDeviceResp::SetVntpPushStart : NetDeviceResp::SetVntpPushStop;
    const auto* bytes = reinterpret_cast<const char*>(packet->payload);
    NetDeviceRepDispatcher::onCmdResp(lib_vlink_get_init_info(instance)->user_id, resp,
                                      QByteArray(bytes, packet->length - LIB_VLINK_HS_CTRL_HEAD_LEN));
    return 0;
}

int NetDeviceManager::startVntpPush(quint32 index, const QString& url, quint32 fps, quint32 width, quint32 height,
                                    quint32 bitrate, quint32 timeoutMs)
{
    if (!vnVntpStartArgsOk(url, fps, width, height, bitrate))
        return -1;
    const QByteArray payload = vnVntpStartPayload(url, fps, width, height, bitrate);
    qInfo() << "[VNTP] Starting device" << index << url << width << height << fps << bitrate;
    return vnSendAndWait(getNetDevice(index), kSubcmdStart, payload, NetDeviceResp::SetVntpPushStart, timeoutMs);
}

int NetDeviceManager::stopVntpPush(quint32 index, quint32 timeoutMs)
{
    return vnSendAndWait(getNetDevice(index), kSubcmdStop, QByteArray(), NetDeviceResp::SetVntpPushStop, timeoutMs);
}
