// System, power and clock, and upgrade-control families.
#include "FamilyTable.h"
#include "VnHidCmdV1Helper.h"

#include <QDateTime>
#include <QRegularExpression>

// Wraps one sender call in a capture-free lambda of the shape the send tables take. The argument
// is pasted after H::, so it must begin with the sender's name, and it can use c, cb and names
// from outside the test, but not an ordinary local variable of the test body.
#define S(call) [](UsbHidCtrl* c, HidCmdCallback cb) { return H::call; }
// Wraps statements as a parser lambda: m points at the message, l is its length, and the body must
// return the text to compare. It is variadic so that a comma outside parentheses stays part of the
// body instead of splitting it into extra arguments.
#define P(...) [](const quint8* m, quint16 l) -> std::string { __VA_ARGS__ }

TEST(HidFamilySystem, Sends)
{
    // A row holds a name, the call, the four head bytes expected and the payload expected after
    // them. The second head byte has the device type in its top three bits above a five-bit
    // function type: type 2 with function 1 gives 2 << 5 | 1 = 0x41, type 3 with function 9 gives
    // 0x69. The shutdown value goes low byte first, so 30 is 0x1E, 0. The alias is counted in
    // UTF-8 bytes, so its three characters travel as a 4 and four bytes, while the version and
    // clock texts carry no length.
    runSend({
        {"sn type 2", S(hidCmdSendGetSn(c, LibDeviceType_e(2), true, cb, T)), {9, 0x41, 0, 3}, {}},
        {"ver type 1", S(hidCmdSendGetVer(c, LibDeviceType_e(1), true, cb, T)), {9, 0x21, 0, 4}, {}},
        {"factory reset", S(hidCmdSendSetFactoryReset(c, 1, true, cb, T)), {9, 1, 0, 5}, {1}},
        {"func sta", S(hidCmdSendGetFuncSta(c, true, cb, T)), {9, 1, 0, 8}, {}},
        {"hid status", S(hidCmdSendGetHidStatus(c, true, cb, T)), {9, 1, 0, 0x11}, {}},
        {"device ver", S(hidCmdSendSetDeviceVer(c, QStringLiteral("1.0.0"), true, cb, T)), {9, 1, 0, 13},
         {'1', '.', '0', '.', '0'}},
        {"get device ver", S(hidCmdSendGetDeviceVer(c, true, cb, T)), {9, 1, 0, 14}, {}},
        {"alias", S(hidCmdSendSetDeviceAlias(c, QStringLiteral("Ab\u00e9"), true, cb, T)), {9, 1, 0, 15},
         {4, 'A', 'b', 0xC3, 0xA9}},
        {"get alias", S(hidCmdSendGetDeviceAlias(c, true, cb, T)), {9, 1, 0, 16}, {}},
        {"mode", S(hidCmdSendSetDeviceMode(c, DeviceMode::Privacy, true, cb, T)), {9, 1, 1, 0}, {2}},
        {"get mode", S(hidCmdSendGetDeviceMode(c, true, cb, T)), {9, 1, 1, 1}, {}},
        {"reboot", S(hidCmdSendSetReboot(c, true, cb, T)), {9, 0, 0, 0}, {}},
        {"battery", S(hidCmdSendGetBatteryLevel(c, true, cb, T)), {9, 0, 0, 1}, {}},
        {"shutdown on 30", S(hidCmdSendSetAutoShutdown(c, true, 30, true, cb, T)), {9, 0, 0, 2}, {1, 0x1E, 0}},
        {"shutdown off 15", S(hidCmdSendSetAutoShutdown(c, false, 15, true, cb, T)), {9, 0, 0, 2}, {0, 0x0F, 0}},
        {"get shutdown", S(hidCmdSendGetAutoShutdown(c, true, cb, T)), {9, 0, 0, 3}, {}},
        {"charge", S(hidCmdSendGetChargeSta(c, true, cb, T)), {9, 0, 0, 5}, {}},
        {"power on", S(hidCmdSendSetAutoPowerOn(c, 1, true, cb, T)), {9, 0, 0, 6}, {1}},
        {"get power on", S(hidCmdSendGetAutoPowerOn(c, true, cb, T)), {9, 0, 0, 7}, {}},
        {"power mode", S(hidCmdSendSetPowerMngMode(c, PowerMngMode(4), true, cb, T)), {9, 0, 0, 8}, {4}},
        {"get power mode", S(hidCmdSendGetPowerMngMode(c, true, cb, T)), {9, 0, 0, 9}, {}},
        {"rtc", S(hidCmdSendSetRtcTime(c, QStringLiteral("2024-01-05 09:03:07"), true, cb, T)), {9, 8, 1, 6},
         Bytes{'2', '0', '2', '4', '-', '0', '1', '-', '0', '5', ' ', '0', '9', ':', '0', '3', ':', '0', '7'}},
        {"get rtc", S(hidCmdSendGetRtcTime(c, true, cb, T)), {9, 8, 1, 7}, {}},
        {"start upg device", S(hidCmdSendSetStartUpgDevice(c, true, cb, T)), {9, 9, 0, 0}, {}},
        {"start upg master 2", S(hidCmdSendSetStartUpgMaster(c, LibDeviceType_e(2), true, cb, T)), {9, 0x49, 0, 1}, {}},
        {"start upg master 0", S(hidCmdSendSetStartUpgMaster(c, LibDeviceType_e(0), true, cb, T)), {9, 0x09, 0, 1}, {}},
        {"end upg master 3", S(hidCmdSendSetEndUpgMaster(c, LibDeviceType_e(3), true, cb, T)), {9, 0x69, 0, 4}, {}},
        {"end upg device", S(hidCmdSendSetEndUpgDevice(c, true, cb, T)), {9, 9, 0, 5}, {}},
        {"upg sta", S(hidCmdSendGetDeviceUpgSta(c, true, cb, T)), {9, 9, 0, 6}, {}},
    });
    // These rows hold no expected bytes because the calls are to be turned down for their
    // arguments. An alias has to fit the one-byte length in front of it, so 255 bytes is the
    // longest and 256 is one too many. The clock text must match its form to the character:
    // two-digit fields, a space between date and time, and nothing after the seconds.
    runRefused({
        {"device ver 3 chars", S(hidCmdSendSetDeviceVer(c, QStringLiteral("1.0"), true, cb, T))},
        {"alias 256 bytes", S(hidCmdSendSetDeviceAlias(c, QString(256, QLatin1Char('a')), true, cb, T))},
        {"rtc one-digit month", S(hidCmdSendSetRtcTime(c, QStringLiteral("2024-1-05 09:03:07"), true, cb, T))},
        {"rtc with T", S(hidCmdSendSetRtcTime(c, QStringLiteral("2024-01-05T09:03:07"), true, cb, T))},
        {"rtc trailing space", S(hidCmdSendSetRtcTime(c, QStringLiteral("2024-01-05 09:03:07 "), true, cb, T))},
    });
}

TEST(HidFamilySystem, LongAliasTravelsWhole)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    const QString alias(255, QLatin1Char('x'));
    // The result counts whole reports, padding included. The payload is one length byte plus 255
    // characters, 256 in total, and a 32-byte report has room for 24 after its eight header bytes,
    // so 256 / 24 rounds up to 11 reports, or 352 bytes.
    EXPECT_EQ(H::hidCmdSendSetDeviceAlias(rig.ctrl.get(), alias, true, log.callback(), T), 11 * 32);
    const Bytes p = rig.lastPayload();
    ASSERT_EQ(p.size(), 256u);
    EXPECT_EQ(p[0], 0xFF);
    // The camera keeps it; the reply of the query is longer than 255 bytes.
    CallbackLog get;
    H::hidCmdSendGetDeviceAlias(rig.ctrl.get(), true, get.callback(), 100);
    ASSERT_EQ(get.count(), 1u);
    const Bytes& m = get.calls[0].second;
    // Eight header bytes, one result code and 255 characters make 264. Cut to eight bits that
    // length would read 8, a bare header, which is why the parser is handed a quint16.
    EXPECT_EQ(m.size(), 8u + 1 + 255);
    quint8 code = 0;
    QString got;
    ASSERT_EQ(H::hidCmdParseGetDeviceAlias(m.data(), quint16(m.size()), code, got), 0);
    EXPECT_EQ(got, alias);
}

TEST(HidFamilySystem, Parses)
{
    // F prints the result and then the outputs, which start from marks such as "old" so that an
    // unwanted write shows. A refused message may still set what was read before the failing
    // check: a serial number claiming 6 bytes but holding 5 gives type 2 and keeps "old", while a
    // foreign head leaves the type at 0. Version bytes 0x34, 0x12 read as 0x1234 = 4660. In the
    // function mask a nonzero payload byte i sets bit i, so 1, 0, 0, 1 gives 9, byte 31 gives
    // 2147483648 and later bytes are ignored.
    runParse({
        {"sn", M({9, 0x41, 0, 3}, {'A', 'B', 'C', 'D', 'E'}),
         P(LibDeviceType_e d{}; QString s = "old"; int r = H::hidCmdParseGetSn(m, l, d, s); return F(r, d, s);),
         "0 2 \"ABCDE\""},
        {"sn longer than message", M({9, 0x41, 0, 3}, {'A', 'B', 'C', 'D', 'E'}, 6),
         P(LibDeviceType_e d{}; QString s = "old"; int r = H::hidCmdParseGetSn(m, l, d, s); return F(r, d, s);),
         "-1 2 \"old\""},
        {"sn other head", M({9, 0x41, 0, 4}, {'A'}),
         P(LibDeviceType_e d{}; QString s = "old"; int r = H::hidCmdParseGetSn(m, l, d, s); return F(r, d, s);),
         "-1 0 \"old\""},
        {"ver", M({9, 0x21, 0, 4}, {0x34, 0x12}),
         P(LibDeviceType_e d{}; quint16 v = 0; int r = H::hidCmdParseGetVer(m, l, d, v); return F(r, d, v);),
         "0 1 4660"},
        {"ver 9 bytes", M({9, 1, 0, 4}, {0x34}),
         P(LibDeviceType_e d{}; quint16 v = 7; int r = H::hidCmdParseGetVer(m, l, d, v); return F(r, d, v);),
         "-1 0 7"},
        {"factory reset any device type", M({9, 0x21, 0, 5}, {0x20}),
         P(quint8 c = 0; int r = H::hidCmdParseSetFactoryReset(m, l, c); return F(r, c);), "0 32"},
        {"func mask", M({9, 1, 0, 8}, {1, 0, 0, 1}),
         P(quint32 k = 0; int r = H::hidCmdParseGetFuncSta(m, l, k); return F(r, k);), "0 9"},
        {"func mask 2", M({9, 1, 0, 8}, {0, 2}),
         P(quint32 k = 0; int r = H::hidCmdParseGetFuncSta(m, l, k); return F(r, k);), "0 2"},
        {"func mask beyond 32 bytes", M({9, 1, 0, 8}, [] { Bytes b(40, 0); b[31] = 1; b[39] = 1; return b; }()),
         P(quint32 k = 0; int r = H::hidCmdParseGetFuncSta(m, l, k); return F(r, k);), "0 2147483648"},
        {"hid status", Bytes{9, 1, 0, 0x11, 0, 1, 0, 1, 1},
         P(quint8 s = 0; int r = H::hidCmdParseGetHidStatus(m, l, s); return F(r, s);), "0 1"},
        {"hid status first length 2", Bytes{9, 1, 0, 0x11, 0, 1, 0, 2, 1},
         P(quint8 s = 0; int r = H::hidCmdParseGetHidStatus(m, l, s); return F(r, s);), "-1 0"},
        {"hid status type 0x21", Bytes{9, 0x21, 0, 0x11, 0, 1, 0, 1, 1},
         P(quint8 s = 0; int r = H::hidCmdParseGetHidStatus(m, l, s); return F(r, s);), "-1 0"},
        {"device ver ok", M({9, 1, 0, 14}, {0x20, '1', '.', '2', '.', '3'}),
         P(quint8 c = 0; QString v = "old"; int r = H::hidCmdParseGetDeviceVer(m, l, c, v); return F(r, c, v);),
         "0 32 \"1.2.3\""},
        {"device ver too short", M({9, 1, 0, 14}, {0x20, '1', '.', '2'}),
         P(quint8 c = 0; QString v = "old"; int r = H::hidCmdParseGetDeviceVer(m, l, c, v); return F(r, c, v);),
         "-1 32 \"old\""},
        {"device ver failed code keeps the text", M({9, 1, 0, 14}, {0}),
         P(quint8 c = 9; QString v = "old"; int r = H::hidCmdParseGetDeviceVer(m, l, c, v); return F(r, c, v);),
         "-1 0 \"old\""},
        {"alias empty", M({9, 1, 0, 16}, {0x20}),
         P(quint8 c = 0; QString a = "old"; int r = H::hidCmdParseGetDeviceAlias(m, l, c, a); return F(r, c, a);),
         "0 32 \"\""},
        {"alias bad code", M({9, 1, 0, 16}, {0x21, 'x'}),
         P(quint8 c = 0; QString a = "old"; int r = H::hidCmdParseGetDeviceAlias(m, l, c, a); return F(r, c, a);),
         "-1 33 \"old\""},
        {"mode", M({9, 1, 1, 1}, {1}),
         P(DeviceMode d{}; int r = H::hidCmdParseGetDeviceMode(m, l, d); return F(r, d);), "0 1"},
        {"mode device type", M({9, 0x21, 1, 1}, {1}),
         P(DeviceMode d{}; int r = H::hidCmdParseGetDeviceMode(m, l, d); return F(r, d);), "-1 0"},
        {"header only", M({9, 1, 1, 1}, {}),
         P(DeviceMode d{}; int r = H::hidCmdParseGetDeviceMode(m, l, d); return F(r, d);), "-1 0"},
        {"null", {}, P((void)m; (void)l; quint8 c = 0; return F(H::hidCmdParseSetDeviceMode(nullptr, 20, c));), "-1"},
    });
}

TEST(HidFamilySystem, V1Parses)
{
    using V1 = VnHidCmdV1Helper;
    // Builds a complete V1 message from a three-byte head: index 0, the total with its high byte
    // first, then the length carried by the first report, which is at most 25 because seven of its
    // 32 bytes are header. Nothing is padded, so an empty payload gives exactly the seven bytes
    // that the short-message rows need.
    auto m1 = [](Bytes head, Bytes p) {
        Bytes b = head;
        b.push_back(0);
        b.push_back(quint8(p.size() >> 8));
        b.push_back(quint8(p.size()));
        b.push_back(quint8(std::min<size_t>(25, p.size())));
        b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    // Versions are groups of three bytes, high byte first: 1, 2, 3 is 0x010203 = 66051 and 4, 5, 6
    // is 0x040506 = 263430. A refusal empties the list, even for a null message, so it starts with
    // one entry and must end with size 0. The lock and set parsers do the opposite and leave the
    // caller's 9 in place. QList::value returns a default for a missing index, so a short list
    // shows up as a text mismatch and not as a bad read.
    runParse({
        {"versions", m1({7, 2, 9}, {1, 2, 3, 4, 5, 6}),
         P(QList<quint32> v; int r = V1::hidCmdParseGetVer(m, l, v); return F(r, v.size(), v.value(0), v.value(1));),
         "0 2 66051 263430"},
        {"versions not a multiple of 3", m1({7, 2, 9}, {1, 2, 3, 4}),
         P(QList<quint32> v{1}; int r = V1::hidCmdParseGetVer(m, l, v); return F(r, v.size());), "-1 0"},
        {"versions empty", m1({7, 2, 9}, {}),
         P(QList<quint32> v{1}; int r = V1::hidCmdParseGetVer(m, l, v); return F(r, v.size());), "-1 0"},
        {"versions null", {}, P((void)m; (void)l; QList<quint32> v{1}; int r = V1::hidCmdParseGetVer(nullptr, 10, v);
                                return F(r, v.size());), "-1 0"},
        {"sn", m1({7, 2, 18}, {'S', 'N', '1'}),
         P(QString s; int r = V1::hidCmdParseGetSn(m, l, s); return F(r, s);), "0 \"SN1\""},
        {"lock locked", m1({7, 6, 110}, {1}),
         P(quint8 s = 0; int r = V1::hidCmdParseGetWbLockSta(m, l, s); return F(r, s);), "0 1"},
        {"lock 7 bytes", m1({7, 6, 112}, {}),
         P(quint8 s = 9; int r = V1::hidCmdParseGetEvLockSta(m, l, s); return F(r, s);), "-1 9"},
        {"lock other protocol id", Bytes{8, 6, 114, 0, 0, 1, 1, 1},
         P(quint8 s = 9; int r = V1::hidCmdParseGetFocusLockSta(m, l, s); return F(r, s);), "-1 9"},
        {"set 7 bytes", m1({7, 6, 111}, {}),
         P(quint8 c = 9; int r = V1::hidCmdParseSetWbLockSta(m, l, c); return F(r, c);), "-1 9"},
        {"set", m1({7, 2, 20}, {0x20}),
         P(quint8 c = 9; int r = V1::hidCmdParseSetFactoryReset(m, l, c); return F(r, c);), "0 32"},
    });
}

TEST(HidFamilyPower, Parses)
{
    // The shutdown flag is true for a nonzero byte, here 5, and 0x3C, 0 after it is 60; with the
    // high byte missing neither output is touched. Clock replies use code 0 for success, not 0x20.
    // One that holds only code 1 still parses with result 0 and leaves the text alone, so callers
    // must look at the code as well. After code 0 there must be 19 characters: 8 header bytes, the
    // code and 18 characters make 27, one short, and give -1 with the code already stored.
    runParse({
        {"battery", M({9, 0, 0, 1}, {77}), P(quint8 b = 0; int r = H::hidCmdParseGetBatteryLevel(m, l, b); return F(r, b);),
         "0 77"},
        {"shutdown", M({9, 0, 0, 3}, {5, 0x3C, 0}),
         P(bool e = false; quint16 n = 0; int r = H::hidCmdParseGetAutoShutdown(m, l, e, n); return F(r, e, n);),
         "0 true 60"},
        {"shutdown 10 bytes", M({9, 0, 0, 3}, {5, 0x3C}),
         P(bool e = false; quint16 n = 0; int r = H::hidCmdParseGetAutoShutdown(m, l, e, n); return F(r, e, n);),
         "-1 false 0"},
        {"charge 2", M({9, 0, 0, 5}, {2}), P(ChargeSta s{}; int r = H::hidCmdParseGetChargeSta(m, l, s); return F(r, s);),
         "0 2"},
        {"charge 3", M({9, 0, 0, 5}, {3}), P(ChargeSta s{}; int r = H::hidCmdParseGetChargeSta(m, l, s); return F(r, s);),
         "0 3"},
        {"power on", M({9, 0, 0, 7}, {1}), P(quint8 s = 0; int r = H::hidCmdParseGetAutoPowerOn(m, l, s); return F(r, s);),
         "0 1"},
        {"power mode", M({9, 0, 0, 9}, {4}),
         P(PowerMngMode s{}; int r = H::hidCmdParseGePowerMngMode(m, l, s); return F(r, s);), "0 4"},
        {"reboot set", M({9, 0x20, 0, 0}, {0x20}), P(quint8 c = 0; int r = H::hidCmdParseSetReboot(m, l, c); return F(r, c);),
         "0 32"},
        {"rtc", M({9, 8, 1, 7}, [] { Bytes b{0}; for (char ch : std::string("2024-01-05 09:03:07")) b.push_back(quint8(ch)); return b; }()),
         P(quint8 c = 9; QString t = "old"; int r = H::hidCmdParseGetRtcTime(m, l, c, t); return F(r, c, t);),
         "0 0 \"2024-01-05 09:03:07\""},
        {"rtc failed code", M({9, 8, 1, 7}, {1}),
         P(quint8 c = 9; QString t = "old"; int r = H::hidCmdParseGetRtcTime(m, l, c, t); return F(r, c, t);),
         "0 1 \"old\""},
        {"rtc 27 bytes", M({9, 8, 1, 7}, [] { Bytes b(19, '1'); b[0] = 0; return b; }()),
         P(quint8 c = 9; QString t = "old"; int r = H::hidCmdParseGetRtcTime(m, l, c, t); return F(r, c, t);),
         "-1 0 \"old\""},
        {"rtc set uses 0", M({9, 8, 1, 6}, {0}), P(quint8 c = 9; int r = H::hidCmdParseSetRtcTime(m, l, c); return F(r, c);),
         "0 0"},
    });
    const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    const QString local = H::getSysTimeString();
    const QString utc = H::getUtcTimeString();
    EXPECT_TRUE(form.match(local).hasMatch()) << local.toStdString();
    EXPECT_TRUE(form.match(utc).hasMatch()) << utc.toStdString();
    const QDateTime a = QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QDateTime b = QDateTime::fromString(utc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // fromString takes the text as local time. This relabels the same digits as UTC without
    // converting them; left out, the two instants would differ by the zone offset, for example
    // 7200 seconds at UTC+2.
    b.setTimeSpec(Qt::UTC);
    // The two strings come from separate calls, so a second may tick over between them; a gap of 2
    // allows for that and still exposes a wrong zone.
    EXPECT_LE(std::abs(a.toSecsSinceEpoch() - b.toSecsSinceEpoch()), 2);
}

TEST(HidFamilyUpgrade, Parses)
{
    // The set replies are accepted with 0x29, device type 1 over function 9, even for the device
    // command that is sent with a plain 9. The status query insists on the exact type byte, so
    // 0x29 is refused and 9 parses. The 8-byte end reply is a bare header and fails before either
    // output is written, so type 7 and code 5 survive.
    runParse({
        {"start master", M({9, 0x29, 0, 1}, {0x20}),
         P(LibDeviceType_e d{}; quint8 c = 0; int r = H::hidCmdParseSetStartUpgMaster(m, l, d, c); return F(r, d, c);),
         "0 1 32"},
        {"end master 8 bytes", M({9, 0x29, 0, 4}, {}),
         P(LibDeviceType_e d = LibDeviceType_e(7); quint8 c = 5; int r = H::hidCmdParseSetEndUpgMaster(m, l, d, c);
           return F(r, d, c);),
         "-1 7 5"},
        {"start device set check", M({9, 0x29, 0, 0}, {0x20}),
         P(quint8 c = 0; int r = H::hidCmdParseSetStartUpgDevice(m, l, c); return F(r, c);), "0 32"},
        {"upg sta exact", M({9, 0x29, 0, 6}, {1}),
         P(DeviceUpgSta s{}; int r = H::hidCmdParseGetDeviceUpgSta(m, l, s); return F(r, s);), "-1 0"},
        {"upg sta", M({9, 9, 0, 6}, {1}),
         P(DeviceUpgSta s{}; int r = H::hidCmdParseGetDeviceUpgSta(m, l, s); return F(r, s);), "0 1"},
    });
}

TEST(HidFamilySystem, RoundTripWithTheCamera)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    // The five calls share one log and the checks below find a reply by its position, so the order
    // matters: 0 is the serial number, 1 and 2 set and read the mode, 3 and 4 set and read the
    // shutdown.
    H::hidCmdSendGetSn(rig.ctrl.get(), LibDeviceType_e(1), true, log.callback(), 100);
    H::hidCmdSendSetDeviceMode(rig.ctrl.get(), DeviceMode::Tracking, true, log.callback(), 100);
    H::hidCmdSendGetDeviceMode(rig.ctrl.get(), true, log.callback(), 100);
    H::hidCmdSendSetAutoShutdown(rig.ctrl.get(), true, 45, true, log.callback(), 100);
    H::hidCmdSendGetAutoShutdown(rig.ctrl.get(), true, log.callback(), 100);
    ASSERT_EQ(log.count(), 5u);
    for (const auto& c : log.calls)
        ASSERT_EQ(c.first, RetType::Success);
    // Gives the pointer and length of reply i. The pointer refers into the log's own storage, so
    // nothing may be added to the log while it is in use.
    auto msg = [&](int i) { return std::make_pair(log.calls[size_t(i)].second.data(), quint16(log.calls[size_t(i)].second.size())); };
    LibDeviceType_e d{};
    QString sn;
    ASSERT_EQ(H::hidCmdParseGetSn(msg(0).first, msg(0).second, d, sn), 0);
    EXPECT_EQ(sn, QStringLiteral("VNPTZM000001"));
    quint8 code = 0;
    EXPECT_EQ(H::hidCmdParseSetDeviceMode(msg(1).first, msg(1).second, code), 0);
    EXPECT_EQ(code, 0x20);
    DeviceMode mode{};
    EXPECT_EQ(H::hidCmdParseGetDeviceMode(msg(2).first, msg(2).second, mode), 0);
    EXPECT_EQ(mode, DeviceMode::Tracking);
    bool on = false;
    quint16 minutes = 0;
    // Reply 3, the shutdown setter's own answer, is not parsed; reading 45 back here shows that
    // the setting took effect.
    EXPECT_EQ(H::hidCmdParseGetAutoShutdown(msg(4).first, msg(4).second, on, minutes), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(minutes, 45);
}
