// SD card and network families.
#include "FamilyTable.h"

#define S(call) [](UsbHidCtrl* c, HidCmdCallback cb) { return H::call; }
#define P(...) [](const quint8* m, quint16 l) -> std::string { __VA_ARGS__ }

namespace {
const quint8 kSsid[] = {'A', 'B'};
const quint8 kKey[] = {'k', 'e', 'y', '1', '2', '3', '4', '5'};
const quint8 kZero[6] = {};

StartStreamPushInfo pushInfo(const QString& url)
{
    StartStreamPushInfo i;
    i.pushField1 = 1;
    i.pushField2 = 2;
    i.pushField3 = 0x03040506;
    i.pushField4 = 0x0708;
    i.pushField5 = 0x090A;
    i.pushField6 = 0x0B;
    i.pushField7 = 0x0C;
    i.pushField8 = 0x0D0E0F10;
    i.pushField9 = 0x11;
    i.pushField10 = 0x12131415;
    i.url = url;
    return i;
}
const Bytes kPushRecord = {1, 2, 6, 5, 4, 3, 8, 7, 0x0A, 9, 0x0B, 0x0C, 0x10, 0x0F, 0x0E, 0x0D, 0x11, 0x15, 0x14, 0x13, 0x12};

Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(HidFamilySd, Sends)
{
    static SdRecordInfo rec;
    rec = {1, 2, 128000, 1920, 1080, 8000000, 30, 2};
    runSend({
        {"info", S(hidCmdSendGetSdInfo(c, 0, true, cb, T)), {9, 10, 0, 0}, {0}},
        {"format", S(hidCmdSendSetSdFormat(c, 1, true, cb, T)), {9, 10, 0, 1}, {1}},
        {"record info", S(hidCmdSendSetSdRecordInfo(c, 0, rec, true, cb, T)), {9, 10, 0, 2},
         {0x00, 0x01, 0x02, 0x00, 0xF4, 0x01, 0x00, 0x80, 0x07, 0x38, 0x04, 0x00, 0x12, 0x7A, 0x00, 0x1E, 0x02}},
        {"get record info", S(hidCmdSendGetSdRecordInfo(c, 0, true, cb, T)), {9, 10, 0, 3}, {0}},
        {"start", S(hidCmdSendSetSdRecordSta(c, 0, true, true, cb, T)), {9, 10, 0, 4}, {0, 1}},
        {"stop", S(hidCmdSendSetSdRecordSta(c, 0, false, true, cb, T)), {9, 10, 0, 4}, {0, 0}},
        {"sta", S(hidCmdSendGetSdRecordSta(c, 0, true, cb, T)), {9, 10, 0, 5}, {0}},
        {"err", S(hidCmdSendGetSdRecordErr(c, 0, true, cb, T)), {9, 10, 0, 6}, {0}},
        {"run", S(hidCmdSendGetSdRecordRunDuration(c, 0, true, cb, T)), {9, 10, 0, 7}, {0}},
        {"max", S(hidCmdSendSetSdRecordMaxDuration(c, 0, 3600, true, cb, T)), {9, 10, 0, 8}, {0, 0x10, 0x0E}},
        {"get max", S(hidCmdSendGetSdRecordMaxDuration(c, 0, true, cb, T)), {9, 10, 0, 9}, {0}},
        {"support", S(hidCmdSendGetSdRecordSupportVideoParam(c, 0, true, cb, T)), {9, 10, 0, 10}, {0}},
    });
}

TEST(HidFamilySd, Parses)
{
    const Bytes info = {0x20, 1, 0, 0, 0, 0, 0x80, 7, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0};
    const Bytes two = {0x20, 2, 0x80, 7, 0x38, 4, 30, 0, 0x12, 0x7A, 0, 0, 0xF, 0x70, 8, 60, 1, 2, 3, 4};
    runParse({
        {"info", M({9, 10, 0, 0}, info),
         P(quint8 c = 0; SdInfo i; int r = H::hidCmdParseGetSdInfo(m, l, c, i);
           return F(r, c, i.mounted, i.total, i.used);),
         "0 32 1 32212254720 1073741824"},
        {"info 26 bytes", M({9, 10, 0, 0}, Bytes(info.begin(), info.end() - 1)),
         P(quint8 c = 0; SdInfo i; int r = H::hidCmdParseGetSdInfo(m, l, c, i); return F(r, c, i.total);), "-1 0 0"},
        {"info device type", M({9, 0x2A, 0, 0}, info),
         P(quint8 c = 0; SdInfo i; int r = H::hidCmdParseGetSdInfo(m, l, c, i); return F(r, c);), "-1 0"},
        {"format", M({9, 10, 0, 1}, {0x20, 0}),
         P(quint8 id = 9, c = 0; int r = H::hidCmdParseSetSdFormat(m, l, id, c); return F(r, id, c);), "0 0 32"},
        {"record info", M({9, 10, 0, 3}, {0x20, 1, 2, 0, 0xF4, 1, 0, 0x80, 7, 0x38, 4, 0, 0x12, 0x7A, 0, 0x1E, 2}),
         P(quint8 c = 0; SdRecordInfo i; int r = H::hidCmdParseGetSdRecordInfo(m, l, c, i);
           return F(r, c, i.audioFormat, i.audioChannels, i.audioBitrate, i.width, i.height, i.videoBitrate, i.fps,
                    i.videoFormat);),
         "0 32 1 2 128000 1920 1080 8000000 30 2"},
        {"recording 2 reads on", M({9, 10, 0, 5}, {0x20, 2}),
         P(quint8 c = 0; bool on = false; int r = H::hidCmdParseGetSdRecordSta(m, l, c, on); return F(r, c, on);),
         "0 32 true"},
        {"err", M({9, 10, 0, 6}, {0x20, 1}),
         P(quint8 c = 0; SdRecordErrType e{}; int r = H::hidCmdParseGetSdRecordErr(m, l, c, e); return F(r, c, e);),
         "0 32 1"},
        {"run", M({9, 10, 0, 7}, {0x20, 0x10, 0x0E, 0, 0}),
         P(quint8 c = 0; quint32 d = 0; int r = H::hidCmdParseGetSdRecordRunDuration(m, l, c, d); return F(r, c, d);),
         "0 32 3600"},
        {"max", M({9, 10, 0, 9}, {0x20, 0x20, 0x1C}),
         P(quint8 c = 0; quint16 d = 0; int r = H::hidCmdParseGetSdRecordMaxDuration(m, l, c, d); return F(r, c, d);),
         "0 32 7200"},
        {"support two", M({9, 10, 0, 10}, two),
         P(quint8 c = 0, n = 0; QList<SupportVideoParam> v; int r = H::hidCmdParseGetSdRecordSupportVideoParam(m, l, c, n, v);
           return F(r, c, n, v.size(), v.value(0).width, v.value(0).fps, v.value(0).bitrate, v.value(1).width,
                    v.value(1).fps, v.value(1).bitrate, v.value(1).format);),
         "0 32 2 2 1920 30 8000000 3840 60 67305985 0"},
        {"support 27 bytes", M({9, 10, 0, 10}, Bytes(two.begin(), two.end() - 1)),
         P(quint8 c = 0, n = 0; QList<SupportVideoParam> v; int r = H::hidCmdParseGetSdRecordSupportVideoParam(m, l, c, n, v);
           return F(r, c, n, v.size());),
         "-1 32 2 0"},
        {"support 29 bytes", M({9, 10, 0, 10}, cat(two, {0})),
         P(quint8 c = 0, n = 0; QList<SupportVideoParam> v; int r = H::hidCmdParseGetSdRecordSupportVideoParam(m, l, c, n, v);
           return F(r, c, n, v.size());),
         "-1 32 2 0"},
        {"support none", M({9, 10, 0, 10}, {0x20, 0}),
         P(quint8 c = 0, n = 9; QList<SupportVideoParam> v; int r = H::hidCmdParseGetSdRecordSupportVideoParam(m, l, c, n, v);
           return F(r, c, n, v.size());),
         "0 32 0 0"},
    });
}

TEST(HidFamilySd, LongSupportListSpansReports)
{
    auto model = vn::sim::simModelPtzV2();
    model.sdFormats.clear();
    for (quint16 i = 0; i < 40; ++i)  // 370-byte message: beyond an 8-bit length
        model.sdFormats.push_back({quint16(640 + i), 480, 30, 1000000u + i});
    HidRig rig(model);
    CallbackLog log;
    H::hidCmdSendGetSdRecordSupportVideoParam(rig.ctrl.get(), 0, true, log.callback(), 200);
    ASSERT_EQ(log.count(), 1u);
    const Bytes& m = log.calls[0].second;
    ASSERT_EQ(m.size(), 10u + 9 * 40);
    quint8 code = 0, count = 0;
    QList<SupportVideoParam> list;
    ASSERT_EQ(H::hidCmdParseGetSdRecordSupportVideoParam(m.data(), quint16(m.size()), code, count, list), 0);
    ASSERT_EQ(list.size(), 40);
    EXPECT_EQ(list[39].width, 679);
    EXPECT_EQ(list[39].bitrate, 1000039u);
}

TEST(HidFamilyNetwork, Sends)
{
    static const QString url30 = QStringLiteral("rtmp://example.org/live/abcdef");
    runSend({
        {"has passwd", S(hidCmdSendGetHasPasswd(c, true, cb, T)), {9, 6, 0, 0}, {}},
        {"conn", S(hidCmdSendSetConnWifi(c, kZero, 2, 8, kSsid, kKey, true, cb, T)), {9, 6, 1, 1},
         {0, 0, 0, 0, 0, 0, 2, 8, 'A', 'B', 'k', 'e', 'y', '1', '2', '3', '4', '5'}},
        {"conn no key", S(hidCmdSendSetConnWifi(c, kZero, 2, 0, kSsid, kKey, true, cb, T)), {9, 6, 1, 1},
         {0, 0, 0, 0, 0, 0, 2, 0, 'A', 'B'}},
        {"dbm", S(hidCmdSendGetCurWifiDbm(c, true, cb, T)), {9, 6, 1, 2}, {}},
        {"del", S(hidCmdSendSetDelCurWifi(c, 2, kSsid, true, cb, T)), {9, 6, 1, 3}, {2, 'A', 'B'}},
        {"disconn", S(hidCmdSendSetDisconnCurWifi(c, 2, kSsid, true, cb, T)), {9, 6, 1, 4}, {2, 'A', 'B'}},
        {"ap sta", S(hidCmdSendGetApSta(c, true, cb, T)), {9, 6, 1, 7}, {}},
        {"set ap sta", S(hidCmdSendSetApSta(c, 1, true, cb, T)), {9, 6, 1, 8}, {1}},
        {"history", S(hidCmdSendGetSsidHistory(c, 2, kSsid, true, cb, T)), {9, 6, 1, 9}, {2, 'A', 'B'}},
        {"sta info", S(hidCmdSendGetStaInfo(c, true, cb, T)), {9, 6, 1, 10}, {}},
        {"rtmp", S(hidCmdSendSetStartRtmpPush(c, pushInfo(url30), true, cb, T)), {9, 6, 2, 0},
         [] { Bytes b = kPushRecord; b.push_back(30); const QByteArray u = url30.toUtf8(); b.insert(b.end(), u.begin(), u.end()); return b; }()},
        {"rtsp", S(hidCmdSendSetStartRtspPush(c, pushInfo(QStringLiteral("rtsp://x")), true, cb, T)), {9, 6, 2, 1},
         kPushRecord},
        {"push off", S(hidCmdSendSetStreamPushOff(c, 1, 2, true, cb, T)), {9, 6, 2, 2}, {1, 2}},
        {"push sta", S(hidCmdSendGetStreamPushSta(c, 1, 2, true, cb, T)), {9, 6, 2, 3}, {1, 2}},
        {"push url", S(hidCmdSendGetStreamPushUrl(c, 1, 2, true, cb, T)), {9, 6, 2, 4}, {1, 2}},
        {"push info", S(hidCmdSendGetStreamPushInfo(c, 1, 2, true, cb, T)), {9, 6, 2, 5}, {1, 2}},
    });
    runRefused({
        {"conn no ssid", S(hidCmdSendSetConnWifi(c, kZero, 0, 8, kSsid, kKey, true, cb, T))},
        {"conn null key", S(hidCmdSendSetConnWifi(c, kZero, 2, 0, kSsid, nullptr, true, cb, T))},
        {"del empty", S(hidCmdSendSetDelCurWifi(c, 0, kSsid, true, cb, T))},
        {"history null", S(hidCmdSendGetSsidHistory(c, 2, nullptr, true, cb, T))},
        {"rtmp no url", S(hidCmdSendSetStartRtmpPush(c, pushInfo(QString()), true, cb, T))},
        {"rtmp url too long", S(hidCmdSendSetStartRtmpPush(c, pushInfo(QString(256, QLatin1Char('u'))), true, cb, T))},
        {"rtsp no url", S(hidCmdSendSetStartRtspPush(c, pushInfo(QString()), true, cb, T))},
    });
}

TEST(HidFamilyNetwork, RtmpRequestSpansThreeReports)
{
    HidRig rig(vn::sim::simModelPtzV2());
    CallbackLog log;
    EXPECT_EQ(H::hidCmdSendSetStartRtmpPush(rig.ctrl.get(), pushInfo(QString(30, QLatin1Char('r'))), true,
                                            log.callback(), T),
              96);
    EXPECT_EQ(rig.lastPayload().size(), 52u);
}

TEST(HidFamilyNetwork, Parses)
{
    auto scan = [](quint8 l, size_t ssidBytes) {
        Bytes p = {0, 0, 200, 1, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, l};
        for (size_t i = 0; i < ssidBytes; ++i)
            p.push_back(quint8('a' + i % 26));
        return M({9, 6, 1, 0}, p);
    };
    auto sta = [](quint8 l, size_t ssidBytes) {
        Bytes p(47, 0);
        p[0] = 1;
        p[1] = 180;
        for (int i = 0; i < 6; ++i)
            p[size_t(40 + i)] = quint8(0x10 + i);
        p[46] = l;
        for (size_t i = 0; i < ssidBytes; ++i)
            p.push_back('s');
        return M({9, 6, 1, 10}, p);
    };
    auto hist = [](Bytes p) { return M({9, 6, 1, 9}, p); };
#define SCAN P(ScanWifiInfo w; int r = H::hidCmdParseGetWifiList(m, l, w); \
               return F(r, w.rssi, w.encrypt, w.bssid[0], w.bssid[5], w.ssidLen, QString::fromUtf8(reinterpret_cast<const char*>(w.ssid), w.ssidLen));)
#define HIST P(quint8 c = 9, n = 32; quint8 key[33] = {}; int r = H::hidCmdParseGetSsidHistory(m, l, c, n, key); \
               return F(r, c, n, QString::fromLatin1(reinterpret_cast<const char*>(key)));)
    runParse({
        {"scan", scan(3, 3), SCAN, "0 200 1 170 255 3 \"abc\""},
        {"scan 32", scan(32, 32), SCAN, "0 200 1 170 255 32 \"abcdefghijklmnopqrstuvwxyzabcdef\""},
        {"scan 33", scan(33, 33), SCAN, "-1 0 0 0 0 0 \"\""},
        {"scan ends early", scan(5, 4), SCAN, "-1 0 0 0 0 0 \"\""},
        {"conn", M({9, 6, 1, 1}, {0}),
         P(WifiConnType t = WifiConnType(9); int r = H::hidCmdParseSetConnWifi(m, l, t); return F(r, t);), "0 0"},
        {"del set check", M({9, 0x26, 1, 3}, {0x20}),
         P(quint8 c = 0; int r = H::hidCmdParseSetDelCurWifi(m, l, c); return F(r, c);), "0 32"},
        {"history key", hist({1, 3, 'p', 'w', 'd'}), HIST, "0 1 3 \"pwd\""},
        {"history too long for buffer", hist({1, 40}), HIST, "-2 1 32 \"\""},
        {"history key beyond message", hist({1, 5, 'p'}), HIST, "-1 1 32 \"\""},
        {"history none", hist({0}), HIST, "0 0 32 \"\""},
        {"sta", sta(4, 4),
         P(NetStaInfo s; int r = H::hidCmdParseGetStaInfo(m, l, s);
           return F(r, s.state, s.rssi, s.mac[0], s.mac[5], s.ssidLen, QString::fromUtf8(reinterpret_cast<const char*>(s.ssid), s.ssidLen));),
         "0 1 180 16 21 4 \"ssss\""},
        {"sta short", sta(4, 3), P(NetStaInfo s; return F(H::hidCmdParseGetStaInfo(m, l, s), s.state);), "-1 0"},
        {"sta 33", sta(33, 33), P(NetStaInfo s; return F(H::hidCmdParseGetStaInfo(m, l, s), s.state);), "-1 0"},
        {"rtmp", M({9, 6, 2, 0}, {0x20, 5}),
         P(quint8 a = 0, c = 0; int r = H::hidCmdParseSetStartRtmpPush(m, l, a, c); return F(r, a, c);), "0 5 32"},
        {"rtsp 9", M({9, 6, 2, 1}, cat({0x20, 1, 9}, Bytes(9, 'u'))),
         P(quint8 a = 0, c = 0; QString u; int r = H::hidCmdParseSetStartRtspPush(m, l, a, u, c); return F(r, a, u, c);),
         "-1 0 \"\" 0"},
        {"rtsp 10", M({9, 6, 2, 1}, cat({0x20, 1, 10}, Bytes(10, 'u'))),
         P(quint8 a = 0, c = 0; QString u; int r = H::hidCmdParseSetStartRtspPush(m, l, a, u, c); return F(r, a, u, c);),
         "0 1 \"uuuuuuuuuu\" 32"},
        {"push off", M({9, 6, 2, 2}, {0x20, 1, 2}),
         P(quint8 a = 0, b = 0, c = 0; int r = H::hidCmdParseSetStreamPushOff(m, l, a, b, c); return F(r, a, b, c);),
         "0 1 2 32"},
        {"push sta", M({9, 6, 2, 3}, {3, 1, 2}),
         P(quint8 a = 0, b = 0, c = 0; int r = H::hidCmdParseGetStreamPushSta(m, l, a, b, c); return F(r, a, b, c);),
         "0 3 1 2"},
        {"url", M({9, 6, 2, 4}, {0x20, 1, 2, 5, 'r', 't', 'm', 'p', ':'}),
         P(quint8 a = 0, b = 0, c = 0; QString u = "old"; int r = H::hidCmdParseGetStreamPushUrl(m, l, a, b, c, u);
           return F(r, a, b, c, u);),
         "0 1 2 32 \"rtmp:\""},
        {"url 16 bytes", M({9, 6, 2, 4}, {0x20, 1, 2, 5, 'r', 't', 'm', 'p'}),
         P(quint8 a = 0, b = 0, c = 0; QString u = "old"; int r = H::hidCmdParseGetStreamPushUrl(m, l, a, b, c, u);
           return F(r, a, b, c, u);),
         "-1 0 0 32 \"old\""},
        {"url failed code", M({9, 6, 2, 4}, {0x21, 1, 2}),
         P(quint8 a = 0, b = 0, c = 0; QString u = "old"; int r = H::hidCmdParseGetStreamPushUrl(m, l, a, b, c, u);
           return F(r, a, b, c, u);),
         "0 1 2 33 \"old\""},
        {"info", M({9, 6, 2, 5}, cat({0x20, 1, 2}, kPushRecord)),
         P(quint8 a = 0, b = 0, c = 0; StartStreamPushInfo i; int r = H::hidCmdParseGetStreamPushInfo(m, l, a, b, c, i);
           return F(r, a, b, c, i.pushField3, i.pushField4, i.pushField8, i.pushField10, i == pushInfo(QString()));),
         "0 1 2 32 50595078 1800 219025168 303240213 true"},
        {"info 31 bytes", M({9, 6, 2, 5}, cat({0x20, 1, 2}, Bytes(kPushRecord.begin(), kPushRecord.end() - 1))),
         P(quint8 a = 0, b = 0, c = 0; StartStreamPushInfo i; int r = H::hidCmdParseGetStreamPushInfo(m, l, a, b, c, i);
           return F(r, a, b, c);),
         "-1 0 0 32"},
        {"info failed code", M({9, 6, 2, 5}, {0x21, 1, 2}),
         P(quint8 a = 0, b = 0, c = 0; StartStreamPushInfo i; int r = H::hidCmdParseGetStreamPushInfo(m, l, a, b, c, i);
           return F(r, a, b, c, i.pushField1);),
         "0 1 2 33 0"},
    });
}

TEST(HidFamilyNetwork, ConnectThenHistoryWithTheCamera)
{
    auto model = vn::sim::simModelPtzV2();
    model.stationMac = {0x0a, 0x5e, 0x00, 0x00, 0x00, 0x10};
    HidRig rig(std::move(model));
    const QByteArray ssid = "SimNet", key = "passw0rd!";
    CallbackLog log;
    H::hidCmdSendSetConnWifi(rig.ctrl.get(), kZero, quint8(ssid.size()), quint8(key.size()),
                             reinterpret_cast<const quint8*>(ssid.data()), reinterpret_cast<const quint8*>(key.data()),
                             true, log.callback(), 100);
    H::hidCmdSendGetSsidHistory(rig.ctrl.get(), quint8(ssid.size()), reinterpret_cast<const quint8*>(ssid.data()), true,
                                log.callback(), 100);
    H::hidCmdSendGetStaInfo(rig.ctrl.get(), true, log.callback(), 100);
    ASSERT_EQ(log.count(), 3u);
    WifiConnType conn{};
    ASSERT_EQ(H::hidCmdParseSetConnWifi(log.calls[0].second.data(), quint16(log.calls[0].second.size()), conn), 0);
    EXPECT_EQ(conn, WifiConnType::Connected);
    quint8 before = 0, keyLen = 32, buf[32] = {};
    ASSERT_EQ(H::hidCmdParseGetSsidHistory(log.calls[1].second.data(), quint16(log.calls[1].second.size()), before,
                                           keyLen, buf),
              0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), keyLen), key);
    NetStaInfo sta;
    ASSERT_EQ(H::hidCmdParseGetStaInfo(log.calls[2].second.data(), quint16(log.calls[2].second.size()), sta), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sta.ssid), sta.ssidLen), ssid);
    // The station's own MAC, not its access point's.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sta.mac), 6), QByteArray::fromHex("0a5e00000010"));
}
