// Interaction and light, video and image, tracking and gesture families.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

// ---- interaction and light ----

int H::hidCmdSendSetPrivacyTriggerTime(UsbHidCtrl* c, quint32 s, SEND_ARGS)
{
    std::vector<quint8> p;
    put32(p, s);
    return send(c, CMD_SET_PRIVACY_TRIGGER_TIME, p, PASS);
}

int H::hidCmdParseGetPrivacyTriggerTime(const quint8* m, quint16 l, quint32& s)
{
    if (!exact(m, l, 12, CMD_GET_PRIVACY_TRIGGER_TIME))
        return -1;
    s = rd32(m + 8);
    return 0;
}
int H::hidCmdParseGetLightPaletteColor(const quint8* m, quint16 l, HidHslColor& c)
{
    if (!exact(m, l, 12, CMD_GET_LIGHT_PALETTE_COLOR))
        return -1;
    c.h = rd16(m + 8);
    c.s = m[10];
    c.l = m[11];
    return 0;
}
int H::hidCmdParseGetLightFavoriteColor(const quint8* m, quint16 l, QList<HidHslColor>& colors)
{
    if (!exact(m, l, 9, CMD_GET_LIGHT_FAVORITE_COLOR))
        return -1;
    colors.clear();
    const quint8 n = m[8];
    for (quint32 k = 0; k < n; ++k) {
        const quint32 first = 9 + 4 * k;
        if (first + 4 > l)
            break;
        colors.append(HidHslColor{rd16(m + first), m[first + 2], m[first + 3]});
    }
    return 0;
}

// ---- video and image ----

int H::hidCmdSendSetEvLockSta(UsbHidCtrl* c, quint8 s, quint32 v, SEND_ARGS)
{
    std::vector<quint8> p{s};
    put32(p, v);
    return send(c, CMD_SET_EV_LOCK_STA, p, PASS);
}

int H::hidCmdParseGetEvLockSta(const quint8* m, quint16 l, quint8& s, quint32& v)
{
    if (!exact(m, l, 13, CMD_GET_EV_LOCK_STA))
        return -1;
    s = m[8];
    v = rd32(m + 9);
    return 0;
}
// P0 counts entries of stride bytes, each with a frame-rate mask at +4: one element per
// rate set (bit 0 30 fps, bit 1 60 fps), appended to list; count is the elements added.
template <typename T, typename Fill>
static int parseRateList(const quint8* m, quint16 l, const VnHidCmdV2Head& h, quint32 stride, quint8& count,
                         QList<T>& list, Fill fill)
{
    if (!exact(m, l, 9, h))
        return -1;
    count = 0;
    const quint32 n = m[8];
    if (n == 0)
        return 0;
    if (l != 9 + stride * n)
        return -1;
    for (quint32 i = 0; i < n; ++i) {
        const quint8* e = m + 9 + stride * i;
        const quint32 flags = rd32(e + 4);
        T v;
        fill(e, v);
        static constexpr quint8 kFps[] = {30, 60};
        for (quint32 b = 0; b < 2; ++b) {
            if (flags & (1u << b)) {
                v.fps = kFps[b];
                list.append(v);
                ++count;
            }
        }
    }
    return 0;
}
int H::hidCmdParseGetUvcSupportZoomParam(const quint8* m, quint16 l, quint8& count, QList<SupportZoomParam>& list)
{
    return parseRateList(m, l, CMD_GET_UVC_SUPPORT_ZOOM_PARAM, 17, count, list,
                         [](const quint8* e, SupportZoomParam& z) {
                             readSize(e, z);
                             z.extra = rd32(e + 8);
                             z.minZoom = rd16(e + 12);
                             z.maxZoom = rd16(e + 14);
                             z.zoomKind = e[16];
                         });
}
int H::hidCmdParseGetUvcSupportVideoParam(const quint8* m, quint16 l, quint8& count, QList<SupportVideoParam>& list)
{
    return parseRateList(m, l, CMD_GET_UVC_SUPPORT_VIDEO_PARAM, 12, count, list,
                         [](const quint8* e, SupportVideoParam& v) {
                             readSize(e, v);
                             v.format = rd32(e + 8);
                             v.bitrate = 0;
                         });
}

// ---- tracking and gesture ----

int H::hidCmdSendSetTargetTrack(UsbHidCtrl* c, TargetTrackMode mode, float f1, float f2, float f3, SEND_ARGS)
{
    std::vector<quint8> p{quint8(mode)};
    putFloats(p, {f1, f2, f3});
    return send(c, CMD_SET_TARGET_TRACK, p, PASS);
}
int H::hidCmdSendSetObjectTrack(UsbHidCtrl* c, ObjectTrackMode mode, quint8 id, float x, float y, float w, float h,
                                float conf, SEND_ARGS)
{
    std::vector<quint8> p{quint8(mode), id};
    putFloats(p, {x, y, w, h, conf});
    return send(c, CMD_SET_OBJECT_TRACK, p, PASS);
}
int H::hidCmdSendSetGestureRecogStaWithAvailability(UsbHidCtrl* c, GestureType g, quint8 s, SEND_ARGS)
{
    if (!c || quint8(g) > 3 || s > 1)
        return -1;
    return send(c, CMD_SET_GESTURE_RECOG_STA, {quint8(g), s, 1}, PASS);
}

int H::hidCmdParseGetTargetTrack(const quint8* m, quint16 l, TargetTrackMode& mode, float& f1, float& f2, float& f3)
{
    if (!exact(m, l, 9, CMD_GET_TARGET_TRACK))
        return -1;
    mode = TargetTrackMode(m[8]);
    return floatsIf(m, l, m[8] != 0, f1, f2, f3);
}
int H::hidCmdParseGetObjectTrack(const quint8* m, quint16 l, ObjectTrackMode& mode, quint8& id, float& x, float& y,
                                 float& w, float& h, float& conf)
{
    if (!exact(m, l, 9, CMD_GET_OBJECT_TRACK))
        return -1;
    if (m[8] > 3 || (m[8] != 0 && l < 30))
        return -1;
    mode = ObjectTrackMode(m[8]);
    if (m[8] == 0) {
        id = 0;
        x = y = w = h = conf = 0.0f;
        return 0;
    }
    id = m[9];
    x = rdFloat(m + 10);
    y = rdFloat(m + 14);
    w = rdFloat(m + 18);
    h = rdFloat(m + 22);
    conf = rdFloat(m + 26);
    return 0;
}
int H::hidCmdParseGetGestureRecogSta(const quint8* m, quint16 l, GestureType& g, quint8& s, quint8& available)
{
    if (!m || l < 11 || m[8] > 3 || m[9] > 1 || m[10] > 1)
        return -1;
    if (!exactHead(m, CMD_GET_GESTURE_RECOG_STA))
        return -1;
    g = GestureType(m[8]);
    s = m[9];
    available = m[10];
    return 0;
}
