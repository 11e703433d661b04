// SD card and network families.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

// ---- SD card ----

int H::hidCmdSendSetSdRecordInfo(UsbHidCtrl* ctrl, quint8 cardId, const SdRecordInfo& info, SEND_ARGS)
{
    std::vector<quint8> p{cardId, info.audioFormat, info.audioChannels};
    put32(p, info.audioBitrate);
    put16(p, info.width);
    put16(p, info.height);
    put32(p, info.videoBitrate);
    put8(p, info.fps);
    put8(p, info.videoFormat);
    return send(ctrl, CMD_SET_SD_RECORD_INFO, p, PASS);
}
int H::hidCmdSendSetSdRecordMaxDuration(UsbHidCtrl* ctrl, quint8 cardId, quint16 seconds, SEND_ARGS)
{
    return send(ctrl, CMD_SET_SD_RECORD_MAX_DURATION, {cardId, quint8(seconds), quint8(seconds >> 8)}, PASS);
}

int H::hidCmdParseGetSdInfo(const quint8* msg, quint16 len, quint8& result, SdInfo& info)
{
    if (!exactResult(msg, len, 27, CMD_GET_SD_INFO, result))
        return -1;
    info.mounted = msg[9];
    info.spare = msg[10];
    info.total = rd64(msg + 11);
    info.used = rd64(msg + 19);
    return 0;
}
int H::hidCmdParseGetSdRecordInfo(const quint8* msg, quint16 len, quint8& result, SdRecordInfo& info)
{
    if (!exactResult(msg, len, 25, CMD_GET_SD_RECORD_INFO, result))
        return -1;
    const quint8* p = msg + 9;
    info.audioFormat = p[0];
    info.audioChannels = p[1];
    info.audioBitrate = rd32(p + 2);
    info.width = rd16(p + 6);
    info.height = rd16(p + 8);
    info.videoBitrate = rd32(p + 10);
    info.fps = p[14];
    info.videoFormat = p[15];
    return 0;
}
int H::hidCmdParseGetSdRecordSta(const quint8* msg, quint16 len, quint8& result, bool& recording)
{
    if (!exactResult(msg, len, 10, CMD_GET_SD_RECORD_STA, result))
        return -1;
    recording = msg[9] != 0;
    return 0;
}
int H::hidCmdParseGetSdRecordErr(const quint8* msg, quint16 len, quint8& result, SdRecordErrType& err)
{
    if (!exactResult(msg, len, 10, CMD_GET_SD_RECORD_ERR_INFO, result))
        return -1;
    err = SdRecordErrType(msg[9]);
    return 0;
}
int H::hidCmdParseGetSdRecordRunDuration(const quint8* msg, quint16 len, quint8& result, quint32& duration)
{
    if (!exactResult(msg, len, 13, CMD_GET_SD_RECORD_RUN_DURATION, result))
        return -1;
    duration = rd32(msg + 9);
    return 0;
}
int H::hidCmdParseGetSdRecordMaxDuration(const quint8* msg, quint16 len, quint8& result, quint16& seconds)
{
    if (!exactResult(msg, len, 11, CMD_GET_SD_RECORD_MAX_DURATION, result))
        return -1;
    seconds = rd16(msg + 9);
    return 0;
}
int H::hidCmdParseGetSdRecordSupportVideoParam(const quint8* msg, quint16 len, quint8& result, quint8& count,
                                                QList<SupportVideoParam>& list)
{
    if (!exactResult(msg, len, 10, CMD_GET_SD_RECORD_SUPPORT_VIDEO_PARAM, result))
        return -1;
    count = msg[9];
    const quint32 n = count;
    if (n == 0)
        return 0;
    if (len != 10 + 9 * n)
        return -1;
    for (quint32 i = 0; i < n; ++i) {
        const quint8* e = msg + 10 + 9 * i;
        SupportVideoParam v;
        readSize(e, v);
        v.fps = e[4];
        v.bitrate = rd32(e + 5);
        v.format = 0;
        list.append(v);
    }
    return 0;
}

// ---- network ----

int H::hidCmdSendSetConnWifi(UsbHidCtrl* ctrl, const quint8* address, quint8 ssidLen, quint8 keyLen,
                             const quint8* ssid, const quint8* key, SEND_ARGS)
{
    if (!ctrl || !ssid || ssidLen == 0 || !key)
        return -1;
    std::vector<quint8> p(6, 0);
    if (address)
        std::memcpy(p.data(), address, 6);
    p.push_back(ssidLen);
    p.push_back(keyLen);
    p.insert(p.end(), ssid, ssid + ssidLen);
    p.insert(p.end(), key, key + keyLen);
    return send(ctrl, CMD_SET_CONN_WIFI, p, PASS);
}
static std::vector<quint8> pushRecord(const StartStreamPushInfo& i)
{
    std::vector<quint8> p{i.pushField1, i.pushField2};
    put32(p, i.pushField3);
    put16(p, i.pushField4);
    put16(p, i.pushField5);
    put8(p, i.pushField6);
    put8(p, i.pushField7);
    put32(p, i.pushField8);
    put8(p, i.pushField9);
    put32(p, i.pushField10);
    return p;
}
int H::hidCmdSendSetStartRtmpPush(UsbHidCtrl* ctrl, const StartStreamPushInfo& info, SEND_ARGS)
{
    if (!ctrl || info.url.isEmpty())
        return -1;
    const QByteArray u = info.url.toUtf8();
    if (u.size() > 255)  // the length travels in one byte
        return -1;
    std::vector<quint8> p = pushRecord(info);
    p.push_back(quint8(u.size()));
    p.insert(p.end(), u.begin(), u.end());
    return send(ctrl, CMD_SET_START_RTMP_PUSH, p, PASS);
}
int H::hidCmdSendSetStartRtspPush(UsbHidCtrl* ctrl, const StartStreamPushInfo& info, SEND_ARGS)
{
    if (!ctrl || info.url.isEmpty())
        return -1;
    return send(ctrl, CMD_SET_START_RTSP_PUSH, pushRecord(info), PASS);
}

int H::hidCmdParseGetWifiList(const quint8* msg, quint16 len, ScanWifiInfo& info)
{
    if (!exact(msg, len, 22, CMD_GET_WIFI_LIST))
        return -1;
    const quint8* p = msg + 8;
    const quint8 l = p[13];
    if (l > 32 || len < 22u + l)
        return -1;
    std::memcpy(info.reserved0, p, 2);
    info.rssi = p[2];
    info.encrypt = p[3];
    std::memcpy(info.reserved1, p + 4, 3);
    std::memcpy(info.bssid, p + 7, 6);
    info.ssidLen = l;
    std::memset(info.ssid, 0, sizeof info.ssid);
    std::memcpy(info.ssid, p + 14, l);
    return 0;
}
int H::hidCmdParseGetSsidHistory(const quint8* msg, quint16 len, quint8& connected, quint8& keyLen, quint8* key)
{
    if (!msg || len < 9 || !key || keyLen == 0)
        return -1;
    if (!exactHead(msg, CMD_GET_SSID_HISTORY))
        return -1;
    connected = msg[8];
    if (connected == 0)
        return 0;
    if (len < 10)
        return -1;
    const quint8 l = msg[9];
    if (l > keyLen)
        return -2;
    if (len < 10u + l)
        return -1;
    std::memcpy(key, msg + 10, l);
    keyLen = l;
    return 0;
}
int H::hidCmdParseGetStaInfo(const quint8* msg, quint16 len, NetStaInfo& info)
{
    if (!exact(msg, len, 55, CMD_GET_STA_INFO))
        return -1;
    const quint8* p = msg + 8;
    const quint8 l = p[46];
    if (l > 32 || len < 55u + l)
        return -1;
    info.state = p[0];
    info.rssi = p[1];
    std::memcpy(info.reserved, p + 2, 2);
    std::memcpy(info.mac, p + 40, 6);
    info.ssidLen = l;
    std::memset(info.ssid, 0, sizeof info.ssid);
    std::memcpy(info.ssid, p + 47, l);
    return 0;
}
int H::hidCmdParseSetStartRtspPush(const quint8* msg, quint16 len, quint8& p1, QString& url, quint8& result)
{
    if (!exact(msg, len, 12, CMD_SET_START_RTSP_PUSH))
        return -1;
    const quint8 l = msg[10];
    if (l < 10 || l > 128 || len < 11u + l)
        return -1;
    result = msg[8];
    p1 = msg[9];
    url = utf8(msg + 11, l);
    return 0;
}
int H::hidCmdParseSetStreamPushOff(const quint8* msg, quint16 len, quint8& p1, quint8& p2, quint8& result)
{
    if (!exact(msg, len, 11, CMD_SET_STREAM_PUSH_OFF))
        return -1;
    p1 = msg[9];
    p2 = msg[10];
    result = msg[8];
    return 0;
}
int H::hidCmdParseGetStreamPushSta(const quint8* msg, quint16 len, quint8& p0, quint8& p1, quint8& p2)
{
    if (!exact(msg, len, 11, CMD_GET_STREAM_PUSH_STA))
        return -1;
    p0 = msg[8];
    p1 = msg[9];
    p2 = msg[10];
    return 0;
}
int H::hidCmdParseGetStreamPushUrl(const quint8* msg, quint16 len, quint8& p1, quint8& p2, quint8& result,
                                   QString& url)
{
    if (!exactResult(msg, len, 11, CMD_GET_STREAM_PUSH_URL, result))
        return -1;
    const bool ok = msg[8] == 0x20;
    if (ok && (len < 12 || len < 12u + msg[11]))
        return -1;
    p1 = msg[9];
    p2 = msg[10];
    if (!ok)
        return 0;
    url = utf8(msg + 12, msg[11]);
    return 0;
}
int H::hidCmdParseGetStreamPushInfo(const quint8* msg, quint16 len, quint8& p1, quint8& p2, quint8& result,
                                    StartStreamPushInfo& info)
{
    if (!exactResult(msg, len, 11, CMD_GET_STREAM_PUSH_INFO, result))
        return -1;
    const bool ok = msg[8] == 0x20;
    if (ok && len < 32)
        return -1;
    p1 = msg[9];
    p2 = msg[10];
    if (ok) {
        const quint8* r = msg + 11;
        info.pushField1 = r[0];
        info.pushField2 = r[1];
        info.pushField3 = rd32(r + 2);
        info.pushField4 = rd16(r + 6);
        info.pushField5 = rd16(r + 8);
        info.pushField6 = r[10];
        info.pushField7 = r[11];
        info.pushField8 = rd32(r + 12);
        info.pushField9 = r[16];
        info.pushField10 = rd32(r + 17);
    }
    return 0;
}
