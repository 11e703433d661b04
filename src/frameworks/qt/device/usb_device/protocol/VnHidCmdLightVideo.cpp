// Interaction and light, video and image, tracking and gesture families.
#include "VnHidCmdCodec.h"

using namespace vn::hidcodec;
using H = VnHidCmdHelper;

namespace {
// P1 of a short reply reads 0 when the message ends after P0.
quint8 at(const quint8* msg, quint16 len, quint16 i)
{
    return i < len ? msg[i] : 0;
}
std::vector<quint8> hsl(const HidHslColor& c)
{
    return {quint8(c.h), quint8(c.h >> 8), c.s, c.l};
}
int idCode(const quint8* m, quint16 l, quint16 minLen, const VnHidCmdV2Head& h, quint8& id, quint8& r)
{
    if (!exact(m, l, minLen, h))
        return -1;
    id = at(m, l, 9);
    r = m[8];
    return 0;
}
int idValue(const quint8* m, quint16 l, const VnHidCmdV2Head& h, quint8& id, quint8& v)
{
    if (!exact(m, l, 10, h))
        return -1;
    id = m[8];
    v = m[9];
    return 0;
}
int posture(const quint8* m, quint16 l, const VnHidCmdV2Head& h, DevicePostureMode& mode)
{
    if (!masked(m, l, 9, h) || m[8] > 5)
        return -1;
    mode = DevicePostureMode(m[8]);
    return 0;
}
}  // namespace

// ---- interaction and light ----

int H::hidCmdSendSetPrivacyTriggerTime(UsbHidCtrl* c, quint32 s, SEND_ARGS)
{
    std::vector<quint8> p;
    put32(p, s);
    return send(c, CMD_SET_PRIVACY_TRIGGER_TIME, p, PASS);
}
int H::hidCmdSendSetLightRgbSwitch(UsbHidCtrl* c, quint8 led, quint8 r, quint8 g, quint8 b, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_RGB_SWITCH, {led, r, g, b}, PASS);
}
int H::hidCmdSendSetLightRgbColor(UsbHidCtrl* c, quint8 led, quint8 r, quint8 g, quint8 b, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_RGB_COLOR, {led, r, g, b}, PASS);
}
int H::hidCmdSendSetLightRgbBrightness(UsbHidCtrl* c, quint8 led, quint8 v, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_RGB_BRIGHTNESS, {led, v}, PASS);
}
int H::hidCmdSendSetLightMode(UsbHidCtrl* c, quint8 led, RepairLightMode m, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_MODE, {led, quint8(m)}, PASS);
}
int H::hidCmdSendSetLightLimitBrightness(UsbHidCtrl* c, quint8 led, quint8 v, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_LIMIT_BRIGHTNESS, {led, v}, PASS);
}
int H::hidCmdSendSetLightPaletteColor(UsbHidCtrl* c, const HidHslColor& col, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_PALETTE_COLOR, hsl(col), PASS);
}
int H::hidCmdSendSetLightFavoriteColorSave(UsbHidCtrl* c, const HidHslColor& col, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_FAVORITE_COLOR_SAVE, hsl(col), PASS);
}
int H::hidCmdSendSetLightFavoriteColorDel(UsbHidCtrl* c, const HidHslColor& col, SEND_ARGS)
{
    return send(c, CMD_SET_LIGHT_FAVORITE_COLOR_DEL, hsl(col), PASS);
}
int H::hidCmdSendSetKeyShortFunc(UsbHidCtrl* c, quint8 key, quint8 func, SEND_ARGS)
{
    return send(c, CMD_SET_KEY_SHORT_FUNC, {key, func}, PASS);
}

int H::hidCmdParseGetDevicePostureMode(const quint8* m, quint16 l, DevicePostureMode& o)
{
    return posture(m, l, CMD_GET_DEVICE_POSTURE_MODE, o);
}
int H::hidCmdParseSyncDevicePostureMode(const quint8* m, quint16 l, DevicePostureMode& o)
{
    return posture(m, l, CMD_SYNC_DEVICE_POSTURE_MODE, o);
}
int H::hidCmdParseGetPrivacyTriggerTime(const quint8* m, quint16 l, quint32& s)
{
    if (!exact(m, l, 12, CMD_GET_PRIVACY_TRIGGER_TIME))
        return -1;
    s = rd32(m + 8);
    return 0;
}
int H::hidCmdParseSetLightRgbSwitch(const quint8* m, quint16 l, quint8& led, quint8& r)
{
    return idCode(m, l, 9, CMD_SET_LIGHT_RGB_SWITCH, led, r);
}
// LED and three colour bytes; those past the end of a short reply read 0.
static int ledRgb(const quint8* m, quint16 l, quint16 minLen, const VnHidCmdV2Head& h, quint8& led, quint8& r,
                  quint8& g, quint8& b)
{
    if (!exact(m, l, minLen, h))
        return -1;
    led = m[8];
    r = m[9];
    g = at(m, l, 10);
    b = at(m, l, 11);
    return 0;
}
int H::hidCmdParseGetLightRgbSwitch(const quint8* m, quint16 l, quint8& led, quint8& r, quint8& g, quint8& b)
{
    return ledRgb(m, l, 10, CMD_GET_LIGHT_RGB_SWITCH, led, r, g, b);
}
int H::hidCmdParseSetLightRgbColor(const quint8* m, quint16 l, quint8& led, quint8& r)
{
    return idCode(m, l, 9, CMD_SET_LIGHT_RGB_COLOR, led, r);
}
int H::hidCmdParseGetLightRgbColor(const quint8* m, quint16 l, quint8& led, quint8& r, quint8& g, quint8& b)
{
    return ledRgb(m, l, 12, CMD_GET_LIGHT_RGB_COLOR, led, r, g, b);
}
int H::hidCmdParseSetLightRgbBrightness(const quint8* m, quint16 l, quint8& led, quint8& r)
{
    return idCode(m, l, 9, CMD_SET_LIGHT_RGB_BRIGHTNESS, led, r);
}
int H::hidCmdParseGetLightRgbBrightness(const quint8* m, quint16 l, quint8& led, quint8& v)
{
    return idValue(m, l, CMD_GET_LIGHT_RGB_BRIGHTNESS, led, v);
}
int H::hidCmdParseSetLightMode(const quint8* m, quint16 l, quint8& led, quint8& r)
{
    // This reply carries the LED in P0 and the code in P1.
    if (!exact(m, l, 9, CMD_SET_LIGHT_MODE))
        return -1;
    led = m[8];
    r = at(m, l, 9);
    return 0;
}
int H::hidCmdParseGetLightMode(const quint8* m, quint16 l, quint8& led, RepairLightMode& mode)
{
    if (!exact(m, l, 10, CMD_GET_LIGHT_MODE))
        return -1;
    led = m[8];
    mode = RepairLightMode(m[9]);
    return 0;
}
int H::hidCmdParseSetLightLimitBrightness(const quint8* m, quint16 l, quint8& led, quint8& r)
{
    return idCode(m, l, 9, CMD_SET_LIGHT_LIMIT_BRIGHTNESS, led, r);
}
int H::hidCmdParseGetLightLimitBrightness(const quint8* m, quint16 l, quint8& led, quint8& v)
{
    return idValue(m, l, CMD_GET_LIGHT_LIMIT_BRIGHTNESS, led, v);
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
int H::hidCmdParseSetKeyShortFunc(const quint8* m, quint16 l, quint8& key, quint8& r)
{
    return idCode(m, l, 10, CMD_SET_KEY_SHORT_FUNC, key, r);
}
int H::hidCmdParseGetKeyShortFunc(const quint8* m, quint16 l, quint8& key, quint8& func)
{
    return idValue(m, l, CMD_GET_KEY_SHORT_FUNC, key, func);
}

// ---- video and image ----

static std::vector<quint8> modeSquare(FocusMode mode, const SquareInfo& s)
{
    return {quint8(mode), s.x, s.y, s.w, s.h};
}
int H::hidCmdSendSetFocusMode(UsbHidCtrl* c, FocusMode m, const SquareInfo& s, SEND_ARGS)
{
    return send(c, CMD_SET_FOCUS_MODE, modeSquare(m, s), PASS);
}
int H::hidCmdSendSetMeterMode(UsbHidCtrl* c, FocusMode m, const SquareInfo& s, SEND_ARGS)
{
    return send(c, CMD_SET_METER_MODE, modeSquare(m, s), PASS);
}
int H::hidCmdSendSetReverseSta(UsbHidCtrl* c, ReverseType t, quint8 s, SEND_ARGS)
{
    return send(c, CMD_SET_REVERSE_STA, {quint8(t), s}, PASS);
}
int H::hidCmdSendSetEvLockSta(UsbHidCtrl* c, quint8 s, quint32 v, SEND_ARGS)
{
    std::vector<quint8> p{s};
    put32(p, v);
    return send(c, CMD_SET_EV_LOCK_STA, p, PASS);
}

static int parseModeSquare(const quint8* m, quint16 l, const VnHidCmdV2Head& h, FocusMode& mode, SquareInfo& s)
{
    if (!exact(m, l, 13, h))
        return -1;
    mode = FocusMode(m[8]);
    if (m[8] == 2)
        s = SquareInfo{m[9], m[10], m[11], m[12]};
    return 0;
}
int H::hidCmdParseGetFocusMode(const quint8* m, quint16 l, FocusMode& mode, SquareInfo& s)
{
    return parseModeSquare(m, l, CMD_GET_FOCUS_MODE, mode, s);
}
int H::hidCmdParseGetMeterMode(const quint8* m, quint16 l, FocusMode& mode, SquareInfo& s)
{
    return parseModeSquare(m, l, CMD_GET_METER_MODE, mode, s);
}
int H::hidCmdParseGetReverseSta(const quint8* m, quint16 l, ReverseType& t, quint8& s)
{
    if (!exact(m, l, 10, CMD_GET_REVERSE_STA))
        return -1;
    t = ReverseType(m[8]);
    s = m[9];
    return 0;
}
int H::hidCmdParseSetReverseSta(const quint8* m, quint16 l, ReverseType& t, quint8& r)
{
    if (!exact(m, l, 9, CMD_SET_REVERSE_STA))
        return -1;
    t = ReverseType(m[8]);
    r = at(m, l, 9);
    return 0;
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
int H::hidCmdSendSetGestureRecogSta(UsbHidCtrl* c, GestureType g, quint8 s, SEND_ARGS)
{
    return send(c, CMD_SET_GESTURE_RECOG_STA, {quint8(g), s}, PASS);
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
    if (m[8] == 0) {
        f1 = f2 = f3 = 0.0f;
        return 0;
    }
    if (l < 21)
        return -1;
    rdFloats(m + 9, f1, f2, f3);
    return 0;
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
int H::hidCmdParseGetGestureRecogSta(const quint8* m, quint16 l, GestureType& g, quint8& s)
{
    if (!exact(m, l, 10, CMD_GET_GESTURE_RECOG_STA))
        return -1;
    g = GestureType(m[8]);
    s = m[9];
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
int H::hidCmdParseSetGestureRecogSta(const quint8* m, quint16 l, GestureType& g, quint8& r)
{
    if (!exact(m, l, 10, CMD_SET_GESTURE_RECOG_STA))
        return -1;
    g = GestureType(m[8]);
    r = m[9];
    return 0;
}
