// Interaction and light, video and image, tracking and gesture families.
#include "FamilyTable.h"

// Turns a helper call into a Sender; the lambda captures nothing, so arguments must be literals,
// statics or constants like T.
#define S(call) [](UsbHidCtrl* c, HidCmdCallback cb) { return H::call; }
// Turns statements over message m and length l into a parse function. The variadic form lets the
// statements contain bare commas.
#define P(...) [](const quint8* m, quint16 l) -> std::string { __VA_ARGS__ }

namespace {
// Joins byte pieces in the order given. It lives in the unnamed namespace, so a helper of the same
// name in another test source does not clash at link time.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// struct.pack('<f', ...)
const Bytes f025 = {0x00, 0x00, 0x80, 0x3E}, f05 = {0x00, 0x00, 0x00, 0x3F}, f1 = {0x00, 0x00, 0x80, 0x3F};
}  // namespace

TEST(HidFamilyLight, Sends)
{
    // Static so that the captureless lambdas made by S can name it; as an ordinary local it would
    // have to be captured.
    static const HidHslColor violet{300, 80, 50};
    // LED commands put the LED number first, then the value bytes; a colour is LED, red, green,
    // blue. An HSL colour takes four bytes, with the hue as 16 bits low byte first: 300 = 0x012C
    // gives 2C 01, then 80 = 0x50 and 50 = 0x32. Setting the palette, saving a favourite and
    // deleting one share that layout and differ only in the last head byte. The privacy time is 32
    // bits wide: 1800 = 0x0708 gives 08 07 00 00.
    runSend({
        {"posture", S(hidCmdSendGetDevicePostureMode(c, true, cb, T)), {9, 2, 0, 0}, {}},
        {"get privacy", S(hidCmdSendGetPrivacyTriggerTime(c, true, cb, T)), {9, 2, 1, 1}, {}},
        {"privacy 1800", S(hidCmdSendSetPrivacyTriggerTime(c, 1800, true, cb, T)), {9, 2, 1, 0}, {0x08, 0x07, 0, 0}},
        {"rgb switch", S(hidCmdSendSetLightRgbSwitch(c, 3, 2, 2, 2, true, cb, T)), {9, 2, 2, 0}, {3, 2, 2, 2}},
        {"get rgb switch", S(hidCmdSendGetLightRgbSwitch(c, 3, true, cb, T)), {9, 2, 2, 1}, {3}},
        {"rgb color", S(hidCmdSendSetLightRgbColor(c, 3, 10, 20, 30, true, cb, T)), {9, 2, 2, 2}, {3, 10, 20, 30}},
        {"get rgb color", S(hidCmdSendGetLightRgbColor(c, 3, true, cb, T)), {9, 2, 2, 3}, {3}},
        {"brightness", S(hidCmdSendSetLightRgbBrightness(c, 3, 77, true, cb, T)), {9, 2, 2, 4}, {3, 77}},
        {"get brightness", S(hidCmdSendGetLightRgbBrightness(c, 1, true, cb, T)), {9, 2, 2, 5}, {1}},
        {"mode", S(hidCmdSendSetLightMode(c, 3, RepairLightMode::Blue, true, cb, T)), {9, 2, 2, 6}, {3, 5}},
        {"get mode", S(hidCmdSendGetLightMode(c, 3, true, cb, T)), {9, 2, 2, 7}, {3}},
        {"adjust", S(hidCmdSendGetLightAdjustAllowSta(c, true, cb, T)), {9, 2, 2, 8}, {}},
        {"limit", S(hidCmdSendSetLightLimitBrightness(c, 3, 90, true, cb, T)), {9, 2, 2, 11}, {3, 90}},
        {"get limit", S(hidCmdSendGetLightLimitBrightness(c, 3, true, cb, T)), {9, 2, 2, 12}, {3}},
        {"palette", S(hidCmdSendSetLightPaletteColor(c, violet, true, cb, T)), {9, 2, 2, 13}, {0x2C, 0x01, 0x50, 0x32}},
        {"get palette", S(hidCmdSendGetLightPaletteColor(c, true, cb, T)), {9, 2, 2, 14}, {}},
        {"color type", S(hidCmdSendSetLightColorType(c, LightColorType(2), true, cb, T)), {9, 2, 2, 15}, {2}},
        {"get color type", S(hidCmdSendGetLightColorType(c, true, cb, T)), {9, 2, 2, 16}, {}},
        {"favourites", S(hidCmdSendGetLightFavoriteColor(c, true, cb, T)), {9, 2, 2, 17}, {}},
        {"save", S(hidCmdSendSetLightFavoriteColorSave(c, violet, true, cb, T)), {9, 2, 2, 18}, {0x2C, 0x01, 0x50, 0x32}},
        {"del", S(hidCmdSendSetLightFavoriteColorDel(c, violet, true, cb, T)), {9, 2, 2, 19}, {0x2C, 0x01, 0x50, 0x32}},
        {"key", S(hidCmdSendSetKeyShortFunc(c, 0, 2, true, cb, T)), {9, 2, 4, 0}, {0, 2}},
        {"get key", S(hidCmdSendGetKeyShortFunc(c, 0, true, cb, T)), {9, 2, 4, 1}, {0}},
    });
}

TEST(HidFamilyLight, Parses)
{
#define POSTURE P(DevicePostureMode x{}; int r = H::hidCmdParseGetDevicePostureMode(m, l, x); return F(r, x);)
// The list starts with one marker colour, so a parser that fails without touching it prints size 1
// and 1 1 1. QList::value returns a default entry for a missing index, which lets the same macro
// print short and empty lists.
#define FAV P(QList<HidHslColor> v{HidHslColor{1, 1, 1}}; int r = H::hidCmdParseGetLightFavoriteColor(m, l, v); \
              return F(r, v.size(), v.value(0).h, v.value(0).s, v.value(0).l, v.value(2).h);)
    // A count byte of 3, then three four-byte colours with hues 0x012C = 300, 0x10 = 16 and 0x20 =
    // 32; the macro prints the first colour and the third hue.
    const Bytes three = {3, 0x2C, 0x01, 0x50, 0x32, 0x10, 0, 1, 2, 0x20, 0, 3, 4};
    // Posture 5 is accepted and 6 refused; its device type bits are not checked. The order inside
    // set replies differs by command: from {3, 32} the light mode parser reads LED 3 and code 32,
    // the colour parser code 3 and LED 32. A switch reply holding only a code yields LED 0. The
    // switch getter fills missing channels with 0, but the colour getter needs all 12 bytes. A
    // favourites list cut by one byte still succeeds with its two whole entries, and a count of 0
    // empties the list.
    runParse({
        {"posture 5", M({9, 2, 0, 0}, {5}), POSTURE, "0 5"},
        {"posture 6", M({9, 2, 0, 0}, {6}), POSTURE, "-1 0"},
        {"posture device type 2", M({9, 0x42, 0, 0}, {3}), POSTURE, "0 3"},
        {"sync posture", M({9, 2, 0, 2}, {4}),
         P(DevicePostureMode x{}; int r = H::hidCmdParseSyncDevicePostureMode(m, l, x); return F(r, x);), "0 4"},
        {"privacy", M({9, 2, 1, 1}, {0x08, 0x07, 0, 0}),
         P(quint32 s = 0; int r = H::hidCmdParseGetPrivacyTriggerTime(m, l, s); return F(r, s);), "0 1800"},
        {"light mode set: LED first", M({9, 2, 2, 6}, {3, 32}),
         P(quint8 id = 0, c = 0; int r = H::hidCmdParseSetLightMode(m, l, id, c); return F(r, id, c);), "0 3 32"},
        {"rgb color set: code first", M({9, 2, 2, 2}, {3, 32}),
         P(quint8 id = 0, c = 0; int r = H::hidCmdParseSetLightRgbColor(m, l, id, c); return F(r, id, c);), "0 32 3"},
        {"rgb set 9 bytes", M({9, 2, 2, 0}, {0x20}),
         P(quint8 id = 9, c = 0; int r = H::hidCmdParseSetLightRgbSwitch(m, l, id, c); return F(r, id, c);), "0 0 32"},
        {"rgb switch 10 bytes", M({9, 2, 2, 1}, {3, 2}),
         P(quint8 id = 0, r = 0, g = 9, b = 9; int x = H::hidCmdParseGetLightRgbSwitch(m, l, id, r, g, b);
           return F(x, id, r, g, b);),
         "0 3 2 0 0"},
        {"rgb color 11 bytes", M({9, 2, 2, 3}, {3, 1, 2}),
         P(quint8 id = 0, r = 0, g = 0, b = 0; int x = H::hidCmdParseGetLightRgbColor(m, l, id, r, g, b); return F(x);),
         "-1"},
        {"brightness", M({9, 2, 2, 5}, {5, 60}),
         P(quint8 id = 0, v = 0; int r = H::hidCmdParseGetLightRgbBrightness(m, l, id, v); return F(r, id, v);), "0 5 60"},
        {"mode", M({9, 2, 2, 7}, {3, 1}),
         P(quint8 id = 0; RepairLightMode v{}; int r = H::hidCmdParseGetLightMode(m, l, id, v); return F(r, id, v);),
         "0 3 1"},
        {"adjust set check", M({9, 0x22, 2, 8}, {1}),
         P(quint8 s = 0; int r = H::hidCmdParseGetLightAdjustAllowSta(m, l, s); return F(r, s);), "0 1"},
        {"palette", M({9, 2, 2, 14}, {0x2C, 0x01, 0x50, 0x32}),
         P(HidHslColor c; int r = H::hidCmdParseGetLightPaletteColor(m, l, c); return F(r, c.h, c.s, c.l);), "0 300 80 50"},
        {"favourites 3", M({9, 2, 2, 17}, three), FAV, "0 3 300 80 50 32"},
        {"favourites truncated", M({9, 2, 2, 17}, Bytes(three.begin(), three.end() - 1)), FAV, "0 2 300 80 50 0"},
        {"favourites none", M({9, 2, 2, 17}, {0}), FAV, "0 0 0 0 0 0"},
        {"favourites other head", M({9, 2, 2, 16}, three), FAV, "-1 1 1 1 1 0"},
        {"key set", M({9, 2, 4, 0}, {32, 0}),
         P(quint8 k = 9, c = 0; int r = H::hidCmdParseSetKeyShortFunc(m, l, k, c); return F(r, k, c);), "0 0 32"},
        {"key get", M({9, 2, 4, 1}, {0, 2}),
         P(quint8 k = 9, f = 0; int r = H::hidCmdParseGetKeyShortFunc(m, l, k, f); return F(r, k, f);), "0 0 2"},
    });
}

// Carries a reply that spans many reports through the channel, to show that message lengths stay
// 16 bits wide from the camera to the parser.
TEST(HidFamilyLight, LongFavouriteListFromTheCamera)
{
    auto model = vn::sim::simModelPtzV2();
    // The size is 8 header bytes + 1 count + 70 * 4 = 289; cut to 8 bits it would be 33. Each
    // entry starts with i and 0, so its little-endian hue equals its index.
    for (quint8 i = 0; i < 70; ++i)  // 289-byte message: more than an 8-bit length holds
        model.favourites.push_back({i, 0, 50, 60});
    HidRig rig(model);
    CallbackLog log;
    H::hidCmdSendGetLightFavoriteColor(rig.ctrl.get(), true, log.callback(), 100);
    ASSERT_EQ(log.count(), 1u);
    QList<HidHslColor> colors;
    const Bytes& m = log.calls[0].second;
    ASSERT_EQ(H::hidCmdParseGetLightFavoriteColor(m.data(), quint16(m.size()), colors), 0);
    ASSERT_EQ(colors.size(), 70);
    // Checking the last entry shows that the tail of the message arrived, and in order.
    EXPECT_EQ(colors[69].h, 69);
}

TEST(HidFamilyVideo, Sends)
{
    // Focus and metering share one layout: mode, then x, y, width and height in one byte each, so
    // {10, 20, 100, 50} becomes 0A 14 64 32. The square is sent even when the mode is not Custom,
    // as the zeros in the metering row show. The exposure lock sends its state and then a 32-bit
    // value, 300 = 2C 01 00 00. Asking for a reverse state needs the reverse type as payload,
    // unlike the other getters in this table.
    runSend({
        {"focus", S(hidCmdSendSetFocusMode(c, FocusMode::Custom, SquareInfo{10, 20, 100, 50}, true, cb, T)),
         {9, 4, 0, 1}, {0x02, 0x0A, 0x14, 0x64, 0x32}},
        {"get focus", S(hidCmdSendGetFocusMode(c, true, cb, T)), {9, 4, 0, 2}, {}},
        {"meter", S(hidCmdSendSetMeterMode(c, FocusMode::Spot, SquareInfo{}, true, cb, T)), {9, 4, 0, 3},
         {4, 0, 0, 0, 0}},
        {"get meter", S(hidCmdSendGetMeterMode(c, true, cb, T)), {9, 4, 0, 4}, {}},
        {"osd", S(hidCmdSendSetOsdSta(c, 1, true, cb, T)), {9, 4, 0, 5}, {1}},
        {"get osd", S(hidCmdSendGetOsdSta(c, true, cb, T)), {9, 4, 0, 6}, {}},
        {"get reverse", S(hidCmdSendGetReverseSta(c, ReverseType::Vertical, true, cb, T)), {9, 4, 0, 7}, {2}},
        {"reverse", S(hidCmdSendSetReverseSta(c, ReverseType::ReversePtz, 1, true, cb, T)), {9, 4, 0, 8}, {4, 1}},
        {"wb lock", S(hidCmdSendSetWbLockSta(c, 1, true, cb, T)), {9, 4, 0, 9}, {1}},
        {"get wb lock", S(hidCmdSendGetWbLockSta(c, true, cb, T)), {9, 4, 0, 10}, {}},
        {"ev lock", S(hidCmdSendSetEvLockSta(c, 1, 300, true, cb, T)), {9, 4, 0, 11}, {0x01, 0x2C, 0x01, 0x00, 0x00}},
        {"get ev lock", S(hidCmdSendGetEvLockSta(c, true, cb, T)), {9, 4, 0, 12}, {}},
        {"focus lock", S(hidCmdSendSetFocusLockSta(c, 1, true, cb, T)), {9, 4, 0, 13}, {1}},
        {"get focus lock", S(hidCmdSendGetFocusLockSta(c, true, cb, T)), {9, 4, 0, 14}, {}},
        {"hdr", S(hidCmdSendSetHdrSta(c, 1, true, cb, T)), {9, 4, 0, 18}, {1}},
        {"get hdr", S(hidCmdSendGetHdrSta(c, true, cb, T)), {9, 4, 0, 19}, {}},
        {"low light", S(hidCmdSendSetLowLightSta(c, 1, true, cb, T)), {9, 4, 0, 53}, {1}},
        {"get low light", S(hidCmdSendGetLowLightSta(c, true, cb, T)), {9, 4, 0, 54}, {}},
        {"lut", S(hidCmdSendSetLut3dMode(c, 3, true, cb, T)), {9, 4, 0, 39}, {3}},
        {"get lut", S(hidCmdSendGetLut3dMode(c, true, cb, T)), {9, 4, 0, 40}, {}},
        {"zoom", S(hidCmdSendGetUvcSupportZoomParam(c, true, cb, T)), {9, 4, 0, 41}, {}},
        {"hdmi dir", S(hidCmdSendSetHdmiVideoDir(c, 3, true, cb, T)), {9, 4, 0, 42}, {3}},
        {"get hdmi dir", S(hidCmdSendGetHdmiVideoDir(c, true, cb, T)), {9, 4, 0, 43}, {}},
        {"hdmi conn", S(hidCmdSendGetHdmiConnectStatus(c, true, cb, T)), {9, 4, 0, 44}, {}},
        {"spectral", S(hidCmdSendSetMultiSpectral(c, 1, true, cb, T)), {9, 4, 0, 25}, {1}},
        {"get spectral", S(hidCmdSendGetMultiSpectral(c, true, cb, T)), {9, 4, 0, 26}, {}},
        {"spectral func", S(hidCmdSendSetMultiSpectralFunc(c, 1, true, cb, T)), {9, 4, 0, 27}, {1}},
        {"get spectral func", S(hidCmdSendGetMultiSpectralFunc(c, true, cb, T)), {9, 4, 0, 28}, {}},
        {"wb fine", S(hidCmdSendSetWbFineTune(c, 60, true, cb, T)), {9, 4, 0, 49}, {60}},
        {"get wb fine", S(hidCmdSendGetWbFineTune(c, true, cb, T)), {9, 4, 0, 50}, {}},
        {"filter", S(hidCmdSendSetVideoFilterIntensity(c, 70, true, cb, T)), {9, 4, 0, 51}, {70}},
        {"get filter", S(hidCmdSendGetVideoFilterIntensity(c, true, cb, T)), {9, 4, 0, 52}, {}},
        {"uvc dir", S(hidCmdSendSetUvcVideoDir(c, 1, true, cb, T)), {9, 4, 0, 29}, {1}},
        {"get uvc dir", S(hidCmdSendGetUvcVideoDir(c, true, cb, T)), {9, 4, 0, 30}, {}},
        {"power line", S(hidCmdSendSetPowerLineMode(c, 1, true, cb, T)), {9, 4, 0, 33}, {1}},
        {"get power line", S(hidCmdSendGetPowerLineMode(c, true, cb, T)), {9, 4, 0, 34}, {}},
        {"video params", S(hidCmdSendGetUvcSupportVideoParam(c, true, cb, T)), {9, 4, 0, 24}, {}},
    });
}

TEST(HidFamilyVideo, Parses)
{
// Mode starts at 9 and the square at all ones, so the rows can tell a skipped square from one that
// was read.
#define FOCUS P(FocusMode f = FocusMode(9); SquareInfo s{1, 1, 1, 1}; int r = H::hidCmdParseGetFocusMode(m, l, f, s); \
                return F(r, f, s.x, s.y, s.w, s.h);)
// Prints the reported count beside the real list size, and the frame rate of a second item,
// because one entry on the wire may unfold into several list items.
#define ZOOM P(quint8 n = 9; QList<SupportZoomParam> v; int r = H::hidCmdParseGetUvcSupportZoomParam(m, l, n, v); \
               return F(r, n, v.size(), v.value(0).width, v.value(0).fps, v.value(0).extra, v.value(0).minZoom, \
                        v.value(0).maxZoom, v.value(0).zoomKind, v.value(1).fps);)
    // One entry is 17 bytes, low byte first: width 0x0780 = 1920, height 0x0438 = 1080, 32-bit
    // rate flags 3, extra 0x12345678 = 305419896, minimum zoom 100, maximum 0x0190 = 400, and the
    // kind.
    const Bytes zoomEntry = {0x80, 7, 0x38, 4, 3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 100, 0, 0x90, 1, 1};
    Bytes zoom4 = zoomEntry;
    // Index 4 is the low byte of the rate flags; the value 4 sets neither of the two bits that
    // stand for 30 and 60.
    zoom4[4] = 4;
    // Focus mode 1 leaves the square alone and mode 2 fills it; 12 bytes are one too few. For HDR,
    // device type 1 fails the getter but passes the set reply. Rate flag bit 0 yields an item with
    // 30 and bit 1 one with 60, so flags 3 turn one zoom entry into two items and a count of 2,
    // while flags 4 give success with none. A stray byte after the entry, 27 instead of 26, is an
    // error that resets the count to 0. The video list also rejects a wrong length: one entry
    // needs 8 + 1 + 12 = 21 bytes.
    runParse({
        {"focus mode 1 keeps square", M({9, 4, 0, 2}, {1, 9, 9, 9, 9}), FOCUS, "0 1 1 1 1 1"},
        {"focus mode 2", M({9, 4, 0, 2}, {2, 10, 20, 100, 50}), FOCUS, "0 2 10 20 100 50"},
        {"focus 12 bytes", M({9, 4, 0, 2}, {0, 0, 0, 0}), FOCUS, "-1 9 1 1 1 1"},
        {"meter", M({9, 4, 0, 4}, {2, 1, 2, 3, 4}),
         P(FocusMode f{}; SquareInfo s; int r = H::hidCmdParseGetMeterMode(m, l, f, s); return F(r, f, s.w);), "0 2 3"},
        {"set reverse 9 bytes", M({9, 4, 0, 8}, {1}),
         P(ReverseType t{}; quint8 c = 9; int r = H::hidCmdParseSetReverseSta(m, l, t, c); return F(r, t, c);), "0 1 0"},
        {"set reverse 10 bytes", M({9, 4, 0, 8}, {1, 32}),
         P(ReverseType t{}; quint8 c = 9; int r = H::hidCmdParseSetReverseSta(m, l, t, c); return F(r, t, c);), "0 1 32"},
        {"get reverse", M({9, 4, 0, 7}, {2, 1}),
         P(ReverseType t{}; quint8 s = 0; int r = H::hidCmdParseGetReverseSta(m, l, t, s); return F(r, t, s);), "0 2 1"},
        {"ev lock", M({9, 4, 0, 12}, {1, 0x2C, 1, 0, 0}),
         P(quint8 s = 0; quint32 v = 0; int r = H::hidCmdParseGetEvLockSta(m, l, s, v); return F(r, s, v);), "0 1 300"},
        {"get with device type 1", M({9, 0x24, 0, 19}, {1}),
         P(quint8 s = 0; int r = H::hidCmdParseGetHdrSta(m, l, s); return F(r, s);), "-1 0"},
        {"set with device type 1", M({9, 0x24, 0, 18}, {32}),
         P(quint8 c = 0; int r = H::hidCmdParseSetHdrSta(m, l, c); return F(r, c);), "0 32"},
        {"wb fine", M({9, 4, 0, 50}, {100}), P(quint8 v = 0; int r = H::hidCmdParseGetWbFineTune(m, l, v); return F(r, v);),
         "0 100"},
        {"uvc dir 2 handed out", M({9, 4, 0, 30}, {2}),
         P(quint8 v = 0; int r = H::hidCmdParseGetUvcVideoDir(m, l, v); return F(r, v);), "0 2"},
        {"zoom flags 3", M({9, 4, 0, 41}, cat({{1}, zoomEntry})), ZOOM, "0 2 2 1920 30 305419896 100 400 1 60"},
        {"zoom 27 bytes", M({9, 4, 0, 41}, cat({{1}, zoomEntry, {0}})), ZOOM, "-1 0 0 0 0 0 0 0 0 0"},
        {"zoom none", M({9, 4, 0, 41}, {0, 1, 2, 3}), ZOOM, "0 0 0 0 0 0 0 0 0 0"},
        {"zoom flags 4", M({9, 4, 0, 41}, cat({{1}, zoom4})), ZOOM, "0 0 0 0 0 0 0 0 0 0"},
        {"video params", M({9, 4, 0, 24}, {1, 0x80, 7, 0x38, 4, 2, 0, 0, 0, 7, 0, 0, 0}),
         P(quint8 n = 0; QList<SupportVideoParam> v; int r = H::hidCmdParseGetUvcSupportVideoParam(m, l, n, v);
           return F(r, n, v.size(), v.value(0).width, v.value(0).height, v.value(0).fps, v.value(0).format,
                    v.value(0).bitrate);),
         "0 1 1 1920 1080 60 7 0"},
        {"video params wrong length", M({9, 4, 0, 24}, {1, 0x80, 7, 0x38, 4, 2, 0, 0, 0, 7, 0, 0}),
         P(quint8 n = 9; QList<SupportVideoParam> v; int r = H::hidCmdParseGetUvcSupportVideoParam(m, l, n, v);
           return F(r, n, v.size());),
         "-1 0 0"},
    });
}

TEST(HidFamilyVideo, LongZoomListFromTheCamera)
{
    auto model = vn::sim::simModelPtzV2();
    // The model's own entries go first, because the count below must come from the loop alone.
    model.zooms.clear();
    // The size is 8 + 1 + 20 * 17 = 349 bytes; 14 entries would make 247 and 15 already 264. Flags
    // 3 give each entry two frame rates.
    for (quint16 i = 0; i < 20; ++i)  // 349 bytes: beyond the 14 entries an 8-bit length allows
        model.zooms.push_back({quint16(640 + i), 480, 3, i, 100, 200, 0});
    HidRig rig(model);
    CallbackLog log;
    H::hidCmdSendGetUvcSupportZoomParam(rig.ctrl.get(), true, log.callback(), 100);
    ASSERT_EQ(log.count(), 1u);
    quint8 count = 0;
    QList<SupportZoomParam> list;
    const Bytes& m = log.calls[0].second;
    ASSERT_EQ(H::hidCmdParseGetUvcSupportZoomParam(m.data(), quint16(m.size()), count, list), 0);
    // Twenty entries with two rates each make 40 items, and the last width is 640 + 19 = 659.
    EXPECT_EQ(count, 40);
    EXPECT_EQ(list.back().width, 659);
}

TEST(HidFamilyTrack, SendsAndParses)
{
    // Target tracking sends a mode and three floats; object tracking sends mode, id and five
    // floats, 2 + 5 * 4 = 22 bytes. The availability variant of the gesture command uses the same
    // head as the plain one and only appends a third byte, so payload length is what separates
    // them.
    runSend({
        {"get target", S(hidCmdSendGetTargetTrack(c, true, cb, T)), {9, 4, 1, 1}, {}},
        {"target", S(hidCmdSendSetTargetTrack(c, TargetTrackMode(1), 0.25f, 0.5f, 1.f, true, cb, T)), {9, 4, 1, 0},
         cat({{1}, f025, f05, f1})},
        {"get object", S(hidCmdSendGetObjectTrack(c, true, cb, T)), {9, 4, 1, 3}, {}},
        {"object", S(hidCmdSendSetObjectTrack(c, ObjectTrackMode::Box, 7, 0.25f, 0.5f, 0.25f, 0.25f, 1.f, true, cb, T)),
         {9, 4, 1, 2},
         {0x01, 0x07, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3E,
          0x00, 0x00, 0x80, 0x3F}},
        {"get report", S(hidCmdSendGetObjectTrackReport(c, true, cb, T)), {9, 4, 1, 5}, {}},
        {"report", S(hidCmdSendSetObjectTrackReport(c, 1, true, cb, T)), {9, 4, 1, 4}, {1}},
        {"get gesture", S(hidCmdSendGetGestureRecogSta(c, GestureType::Palm, true, cb, T)), {9, 4, 2, 1}, {2}},
        {"gesture", S(hidCmdSendSetGestureRecogSta(c, GestureType::Yes, 1, true, cb, T)), {9, 4, 2, 0}, {3, 1}},
        {"gesture availability", S(hidCmdSendSetGestureRecogStaWithAvailability(c, GestureType::Palm, 1, true, cb, T)),
         {9, 4, 2, 0}, {2, 1, 1}},
    });
    // Gesture 4 and switch value 2 are out of range for the availability variant. Each must return
    // -1 with no write and no callback.
    runRefused({
        {"availability gesture 4", S(hidCmdSendSetGestureRecogStaWithAvailability(c, GestureType(4), 1, true, cb, T))},
        {"availability switch 2", S(hidCmdSendSetGestureRecogStaWithAvailability(c, GestureType(2), 2, true, cb, T))},
    });
// Mode and id start at 9 and the floats at 7, so an untouched output differs from one the parser
// cleared to 0.
#define OBJ P(ObjectTrackMode md = ObjectTrackMode(9); quint8 id = 9; float x = 7, y = 7, w = 7, h = 7, c = 7; \
              int r = H::hidCmdParseGetObjectTrack(m, l, md, id, x, y, w, h, c); return F(r, md, id, x, y, w, h, c);)
#define TGT P(TargetTrackMode md = TargetTrackMode(9); float a = 7, b = 7, c = 7; \
              int r = H::hidCmdParseGetTargetTrack(m, l, md, a, b, c); return F(r, md, a, b, c);)
// The extra output argument selects the overload that also reads availability; the plain rows call
// the one without it.
#define GEXT P(GestureType g = GestureType(9); quint8 s = 9, a = 9; int r = H::hidCmdParseGetGestureRecogSta(m, l, g, s, a); \
               return F(r, g, s, a);)
    const Bytes object = cat({{1, 7}, f025, f05, f025, f025, f1});
    // Object mode 0 succeeds from a single byte and clears every output. With any other mode a
    // message one byte short, or mode 4, fails before anything is written. The target parser
    // differs: it has stored mode 5 by the time the short length fails, hence "-1 5 7 7 7". The
    // extended gesture parser insists on its third byte and refuses availability 2, leaving all
    // outputs at 9. Among the set replies, the gesture one refuses device type 1 while the object
    // one accepts it.
    runParse({
        {"object", M({9, 4, 1, 3}, object), OBJ, "0 1 7 0.25 0.5 0.25 0.25 1"},
        {"object mode 0 clears", M({9, 4, 1, 3}, {0}), OBJ, "0 0 0 0 0 0 0 0"},
        {"object mode 2 short", M({9, 4, 1, 3}, Bytes(object.begin(), object.end() - 1)), OBJ, "-1 9 9 7 7 7 7 7"},
        {"object mode 4", M({9, 4, 1, 3}, cat({{4}, Bytes(object.begin() + 1, object.end())})), OBJ, "-1 9 9 7 7 7 7 7"},
        {"target mode 5 short", M({9, 4, 1, 1}, cat({{5}, f025, f05, {0, 0, 0}})), TGT, "-1 5 7 7 7"},
        {"target mode 0", M({9, 4, 1, 1}, {0}), TGT, "0 0 0 0 0"},
        {"target", M({9, 4, 1, 1}, cat({{1}, f025, f05, f1})), TGT, "0 1 0.25 0.5 1"},
        {"gesture plain 10 bytes", M({9, 4, 2, 1}, {2, 1}),
         P(GestureType g{}; quint8 s = 0; int r = H::hidCmdParseGetGestureRecogSta(m, l, g, s); return F(r, g, s);),
         "0 2 1"},
        {"gesture extended 10 bytes", M({9, 4, 2, 1}, {2, 1}), GEXT, "-1 9 9 9"},
        {"gesture extended", M({9, 4, 2, 1}, {2, 1, 1}), GEXT, "0 2 1 1"},
        {"gesture extended availability 2", M({9, 4, 2, 1}, {2, 1, 2}), GEXT, "-1 9 9 9"},
        {"set gesture exact head", M({9, 0x24, 2, 0}, {2, 32}),
         P(GestureType g{}; quint8 c = 0; int r = H::hidCmdParseSetGestureRecogSta(m, l, g, c); return F(r, g, c);),
         "-1 0 0"},
        {"set gesture", M({9, 4, 2, 0}, {2, 32}),
         P(GestureType g{}; quint8 c = 0; int r = H::hidCmdParseSetGestureRecogSta(m, l, g, c); return F(r, g, c);),
         "0 2 32"},
        {"set object track", M({9, 0x24, 1, 2}, {32}),
         P(quint8 c = 0; int r = H::hidCmdParseSetObjectTrack(m, l, c); return F(r, c);), "0 32"},
        {"report", M({9, 4, 1, 5}, {1}),
         P(quint8 s = 0; int r = H::hidCmdParseGetObjectTrackReport(m, l, s); return F(r, s);), "0 1"},
    });
}
