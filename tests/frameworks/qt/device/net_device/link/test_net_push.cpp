// RIST and vntp push, re-verification and time sync against a simulated camera on
// loopback; the blocking calls run on a second thread as they do in the program.

#include "NetDeviceVntp.h"
#include "NetLinkTestSupport.h"
#include "VnChildProcess.h"
#include "VnNetCmdHelper.h"
#include "VnNtpServer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUdpSocket>

#include <atomic>
#include <thread>

using namespace vn::test;

namespace {

// Runs f on another thread while this one processes the camera's events.
template <class F> int offThread(F f)
{
    std::atomic<bool> done{false};
    // rc is a plain int: the worker writes it before the store to done, and this thread reads it
    // only after join, so the two never touch it at once.
    int rc = 99;
    std::thread t([&] {
        rc = f();
        done = true;
    });
    // Waiting comes before join because the call in f can only get its reply while this thread
    // processes events; joining first would starve it until its own timeout. After 15 s the
    // expectation fails, but the join still waits for f, whose captures live on the callers'
    // stacks.
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 15000));
    t.join();
    return rc;
}

// Copies a captured request into the wire struct T. A request of another size fails the test and
// yields an all-zero record, so later field checks read defined values.
template <class T> T record(const vn::sim::Bytes& bytes)
{
    T r{};
    EXPECT_EQ(bytes.size(), sizeof r);
    if (bytes.size() == sizeof r)
        std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

// Binding to port 0 lets the system pick a free port; the socket closes on return, so a datagram
// sent there finds no listener.
quint16 closedUdpPort()
{
    QUdpSocket s;
    EXPECT_TRUE(s.bind(QHostAddress::LocalHost, 0));
    return s.localPort();
}

// Bytes that are not a JSON object, such as an array or broken text, give an empty object, so a
// comparison with the expected keys fails.
QJsonObject jsonOf(const vn::sim::Bytes& bytes)
{
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())).object();
}

}  // namespace

// Brings a simulated camera to the state a test needs: verified (state 6), or verified with its
// clock synced, which startRistPush demands.
class NetPush : public NetLinkTest {
protected:
    // Starts the sim itself, so callers pass one not yet started. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value; a failed step is reported and the
    // test goes on.
    std::shared_ptr<VnNetDevice> verified(vn::sim::DevSim& sim, const char* id)
    {
        EXPECT_TRUE(sim.start());
        auto d = addCamera(id, sim.controlPort());
        d->setIpFrom("127.0.0.1");
        d->connectManually();
        EXPECT_TRUE(waitState(d, 6));
        return d;
    }

    // Sends the manager's own time sync request and waits until the camera's answer has marked the
    // device as synced.
    std::shared_ptr<VnNetDevice> synced(vn::sim::DevSim& sim, const char* id)
    {
        auto d = verified(sim, id);
        mgr_->setNtpInfo(d->index());
        EXPECT_TRUE(waitUntil([&] { return d->isNtpSynced(); }));
        return d;
    }
};

// Each refusal has its own code: -6 for a verified camera whose clock is not synced, -1 for an
// unknown index, -2 for a camera not yet verified.
TEST_F(NetPush, RistStartRefusalsSendNothing)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verified(sim, "refuse");
    LogCapture log;
    EXPECT_EQ(offThread([&] { return mgr_->startRistPush(d->index(), 30, 1280, 720, 2000, 200); }), -6);
    EXPECT_TRUE(log.contains("NetDevice ntp not synced."));
    // Device indices have the top bit set and count up from 1, so 0x80000000 | 4711 has the form
    // of a network camera's index but belongs to none here.
    EXPECT_EQ(offThread([&] { return mgr_->startRistPush(0x80000000u | 4711, 30, 1280, 720, 2000, 200); }), -1);
    EXPECT_TRUE(log.contains("NetDevice is null."));

    // This camera takes the connection but never answers the verify, so it stays in state 5. It is
    // not synced either: getting -2 and not -6 shows that the state is checked before the clock.
    auto cfg = simConfig();
    cfg.verify = vn::sim::DevSimConfig::Verify::Missing;
    cfg.id = "SIM-0002";
    vn::sim::DevSim mute(cfg);
    ASSERT_TRUE(mute.start());
    auto v = addCamera("verifying", mute.controlPort());
    v->connectManually();
    ASSERT_TRUE(waitState(v, 5));
    EXPECT_EQ(offThread([&] { return mgr_->startRistPush(v->index(), 30, 1280, 720, 2000, 200); }), -2);
    EXPECT_EQ(mgr_->stopRistPush(v->index()), -2);
    EXPECT_EQ(mgr_->stopRistPush(0x80000000u | 4711), -1);

    // a command sent after the refusals arrives; no start came before it
    mgr_->setNtpInfo(d->index());
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_ntp_time_sync_start_set) == 1; }));
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_rist_push_start_set), 0);
}

TEST_F(NetPush, RistStartAckedOnTheSecondRequest)
{
    vn::sim::DevSim sim(simConfig());
    auto d = synced(sim, "second");
    // Stream id 7 is a marker: it must turn up in ristStreamId() and again in the stop request.
    lib_vlink_rist_push_start_resp_info_s ack{};
    ack.rist_stream_id = 7;
    std::strcpy(ack.rist_url, "rist://127.0.0.1:1");
    sim.setReply(LIB_VLINK_CMD_rist_push_start_set, &ack, sizeof ack);
    // The first request is received and counted but left unanswered, which forces the second
    // attempt.
    sim.setSilentCount(LIB_VLINK_CMD_rist_push_start_set, 1);
    LogCapture log;
    // Each attempt waits 2 s: the first runs out unanswered, the second's answer must come
    // within it even on a loaded machine.
    EXPECT_EQ(offThread([&] { return mgr_->startRistPush(d->index(), 30, 1280, 720, 2500, 2000); }), 0);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_rist_push_start_set), 2);
    EXPECT_EQ(log.count("startRistPush NetDevice not ack, attempt 1 of 2", QtWarningMsg), 1);
    EXPECT_TRUE(log.contains("startRistPush acked on attempt 2"));
    EXPECT_TRUE(log.contains("startRistPush ok"));
    EXPECT_EQ(d->ristStreamId(), 7);
    EXPECT_GT(d->ristPushStartMs(), 0);

    const auto req = record<lib_vlink_rist_push_start_info_s>(sim.lastRequest(LIB_VLINK_CMD_rist_push_start_set));
    const QString url = QString::fromUtf8(req.rist_url);
    EXPECT_TRUE(url.startsWith("rist://127.0.0.1:")) << url.toStdString();
    // The play URL has "@" before the host, the listening form; the push URL lacks it. Otherwise
    // both must be equal, or the camera would push to a port nobody listens on.
    EXPECT_EQ(url, d->getRistPlayUrl().replace("rist://@", "rist://"));
    EXPECT_EQ(req.lens_id, 0);
    EXPECT_EQ(req.video_format, 0);
    EXPECT_EQ(req.video_bitrate, 2500);
    EXPECT_EQ(req.video_width, 1280);
    EXPECT_EQ(req.video_height, 720);
    EXPECT_EQ(req.video_fps, 30);
    // The audio values, like lens_id and video_format, are no arguments of startRistPush; the
    // program fills them in itself.
    EXPECT_EQ(req.audio_format, 0);
    EXPECT_EQ(req.audio_bitrate, 128);
    EXPECT_EQ(req.audio_channel, 2);
    EXPECT_EQ(req.audio_sample_rate, 48000);

    // the stop names the acknowledged stream
    EXPECT_EQ(mgr_->stopRistPush(d->index()), 0);
    // stopRistPush was called on this thread, which handles the camera's events, so its 0 does not
    // mean the request has arrived; that has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) == 1; }));
    EXPECT_EQ(record<int32_t>(sim.lastRequest(LIB_VLINK_CMD_rist_push_stop_set)), 7);
    ASSERT_TRUE(waitUntil([&] { return d->ristStreamId() == -1; }));
}

// A refusal ends the call after one request, while silence is tried a second time.
TEST_F(NetPush, RistStartRefusedOrSilent)
{
    vn::sim::DevSim sim(simConfig());
    auto d = synced(sim, "refused");
    sim.setResult(LIB_VLINK_CMD_rist_push_start_set, -1);  // answered with 64
    LogCapture log;
    EXPECT_EQ(offThread([&] { return mgr_->startRistPush(d->index(), 30, 1280, 720, 2000, 2000); }), -5);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_rist_push_start_set), 1);
    EXPECT_TRUE(log.contains("startRistPush NetDevice ack err"));

    // A hundred silent replies are more than this test can use up, so both attempts go unanswered.
    sim.setSilentCount(LIB_VLINK_CMD_rist_push_start_set, 100);
    // With a timeout of 0 both attempts run out at once, yet both requests are still sent: 1 from
    // the refused start plus 2 here make the 3 awaited below.
    EXPECT_EQ(offThread([&] { return mgr_->startRistPush(d->index(), 30, 1280, 720, 2000, 0); }), -3);
    EXPECT_TRUE(log.contains("startRistPush NetDevice not ack."));
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_rist_push_start_set) == 3; }));
}

// A stop needs neither a synced clock nor a running stream: with no id acknowledged yet it is sent
// with -1 and not refused.
TEST_F(NetPush, StopBeforeAnyStartNamesStreamMinusOne)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verified(sim, "stop");
    EXPECT_EQ(mgr_->stopRistPush(d->index()), 0);
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) == 1; }));
    EXPECT_EQ(record<int32_t>(sim.lastRequest(LIB_VLINK_CMD_rist_push_stop_set)), -1);
}

TEST_F(NetPush, TimeSyncNamesTheDiscoveringInterface)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("ntp", sim.controlPort());
    d->setIpFrom("127.0.0.5");  // the camera itself answers on 127.0.0.1
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    mgr_->setNtpInfo(0x80000000u | 4711);  // unknown: nothing
    mgr_->setNtpInfo(d->index());
    ASSERT_TRUE(waitUntil([&] { return d->isNtpSynced(); }));
    // Exactly one request: the call with the unknown index sent none.
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_ntp_time_sync_start_set), 1);
    auto req = record<lib_vlink_ntp_time_sync_info_s>(sim.lastRequest(LIB_VLINK_CMD_ntp_time_sync_start_set));
    EXPECT_STREQ(req.ntp_server_ip, "127.0.0.5");
    EXPECT_EQ(req.ntp_server_port, mgr_->ntpPort());

    VnNetCmdHelper::setNtpTimeSyncStart(d, "123.123.123.123:77", 1234);
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_ntp_time_sync_start_set) == 2; }));
    req = record<lib_vlink_ntp_time_sync_info_s>(sim.lastRequest(LIB_VLINK_CMD_ntp_time_sync_start_set));
    EXPECT_STREQ(req.ntp_server_ip, "123.123.123.123");
    EXPECT_EQ(req.ntp_server_port, 1234);
}

TEST_F(NetPush, RetryVerify)
{
    EXPECT_EQ(mgr_->retryVerify(0x80000000u | 4711), -1);

    vn::sim::DevSim ok(simConfig());
    auto d = verified(ok, "fine");
    // The count after the first verify; it must be the same at the end, since retrying a camera
    // already in state 6 returns 0 without asking it again.
    const int verifies = ok.requestCount(LIB_VLINK_CMD_identity_verify_set);
    EXPECT_EQ(offThread([&] { return mgr_->retryVerify(d->index()); }), 0);
    EXPECT_EQ(d->getState(), 6);

    // A camera that refuses the verify ends in state 7, from which a retry has to start over.
    auto cfg = simConfig();
    cfg.verify = vn::sim::DevSimConfig::Verify::Refuse;
    cfg.id = "SIM-0003";
    vn::sim::DevSim refusing(cfg);
    ASSERT_TRUE(refusing.start());
    auto f = addCamera("refused", refusing.controlPort());
    f->connectManually();
    ASSERT_TRUE(waitState(f, 7));
    // the camera now accepts: the retry reconnects and verifies
    refusing.setResult(LIB_VLINK_CMD_identity_verify_set, 0);
    LogCapture log;
    EXPECT_EQ(offThread([&] { return mgr_->retryVerify(f->index()); }), 0);
    EXPECT_TRUE(log.contains("retryVerify: state= 7"));
    ASSERT_TRUE(waitState(f, 6));
    EXPECT_EQ(ok.requestCount(LIB_VLINK_CMD_identity_verify_set), verifies);
}

TEST_F(NetPush, VntpStartSendsTheSevenKeys)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verified(sim, "vntp");
    const QString url = "vntp://192.168.1.20:5000";
    EXPECT_EQ(offThread([&] { return mgr_->startVntpPush(d->index(), url, 30, 1920, 1080, 4000000, 3000); }), 0);
    const QJsonObject sent = jsonOf(sim.lastRequest(LIB_VLINK_CMD_vntp_push_start));
    const QJsonObject want{{"vntp_url", url}, {"lens_id", 0},        {"video_format", 0},   {"video_bitrate", 4000000},
                           {"video_fps", 30}, {"video_width", 1920}, {"video_height", 1080}};
    // Whole objects are compared, so a missing key and an additional one both fail; the timeout of
    // 3000 must not appear among them.
    EXPECT_EQ(sent, want);
    EXPECT_EQ(offThread([&] { return mgr_->stopVntpPush(d->index(), 3000); }), 0);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_vntp_push_stop), 1);
}

TEST_F(NetPush, VntpArgumentsRefused)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verified(sim, "args");
    struct Case {
        const char* url;
        quint32 bitrate;
    };
    // Each row breaks one thing: upper-case scheme, host name, unspecified address, no port, zero
    // bitrate, IPv6 address, empty host.
    const Case cases[] = {{"VNTP://192.168.1.20:5000", 1000},
                          {"vntp://camera.vantrel.invalid:5000", 1000},
                          {"vntp://0.0.0.0:5000", 1000},
                          {"vntp://192.168.1.20", 1000},
                          {"vntp://192.168.1.20:5000", 0},
                          {"vntp://[::1]:5000", 1000},
                          {"vntp://:5000", 1000}};
    // These calls run on this thread without offThread because a refused argument returns before
    // any wait for a reply.
    for (const auto& c : cases)
        EXPECT_EQ(mgr_->startVntpPush(d->index(), c.url, 30, 1920, 1080, c.bitrate, 100), -1) << c.url;
    // The order is fps, width, height, with one of them zero in each row.
    for (const auto& dims : {std::array<quint32, 3>{0, 1920, 1080}, {30, 0, 1080}, {30, 1920, 0}})
        EXPECT_EQ(mgr_->startVntpPush(d->index(), "vntp://10.0.0.2:9", dims[0], dims[1], dims[2], 1, 100), -1);
    // The arguments are valid here, so the unknown index is what gets refused, with -2 where
    // startRistPush gives -1.
    EXPECT_EQ(mgr_->startVntpPush(0x80000000u | 4711, "vntp://10.0.0.2:9", 30, 1920, 1080, 1, 100), -2);
    // nothing of the refusals reached the camera
    EXPECT_EQ(offThread([&] { return mgr_->stopVntpPush(d->index(), 3000); }), 0);
    // The stop made a full round trip first, so a start queued earlier would have been counted by
    // now.
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_vntp_push_start), 0);
}

TEST_F(NetPush, VntpReplies)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verified(sim, "replies");
    const QString url = "vntp://127.0.0.1:5000";
    auto start = [&](quint32 timeoutMs) {
        return offThread([&] { return mgr_->startVntpPush(d->index(), url, 30, 640, 480, 1000, timeoutMs); });
    };
    struct Case {
        const char* reply;
        int rc;
    };
    LogCapture log;
    // Only the number 32 is success. Another status gives -5, and so does "32" as a string, which
    // is not converted; a reply that is no JSON object gives -4.
    for (const Case& c : {Case{"{\"status_code\": 64}", -5}, Case{"{\"status_code\": \"32\"}", -5},
                          Case{"not json", -4}, Case{"[32]", -4}, Case{"{\"status_code\":32}", 0}}) {
        sim.setRawReply(LIB_VLINK_CMD_vntp_push_start, c.reply);
        EXPECT_EQ(start(3000), c.rc) << c.reply;
    }
    EXPECT_EQ(log.count("[VNTP] Device rejected command 17 status 64", QtWarningMsg), 1);
    // The string "32" is reported as status -1.
    EXPECT_EQ(log.count("[VNTP] Device rejected command 17 status -1", QtWarningMsg), 1);

    // an empty stop reply arrives as code 89 with no bytes
    sim.setRawReply(LIB_VLINK_CMD_vntp_push_stop, "");
    EXPECT_EQ(offThread([&] { return mgr_->stopVntpPush(d->index(), 3000); }), -4);

    // timeout 0: the request is still queued and sent
    const int before = sim.requestCount(LIB_VLINK_CMD_vntp_push_start);
    // The call gives up at once with -3, so the arrival of its request is awaited separately.
    EXPECT_EQ(start(0), -3);
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_vntp_push_start) == before + 1; }));
}

TEST_F(NetPush, ConcurrentVntpCallsEachGetTheirReply)
{
    vn::sim::DevSim sim(simConfig());
    auto d = verified(sim, "pair");
    // 99 is not a result of the call, so it marks a thread still running. Plain threads are used
    // because offThread returns only when its call has ended, which would run the two one after
    // the other.
    std::atomic<int> a{99}, b{99};
    std::thread t1([&] { a = mgr_->startVntpPush(d->index(), "vntp://127.0.0.1:5000", 30, 640, 480, 1, 5000); });
    std::thread t2([&] { b = mgr_->startVntpPush(d->index(), "vntp://127.0.0.1:5001", 30, 640, 480, 1, 5000); });
    // 15 s covers both 5 s timeouts even if the calls were handled in turn.
    EXPECT_TRUE(waitUntil([&] { return a != 99 && b != 99; }, 15000));
    t1.join();
    t2.join();
    EXPECT_EQ(a.load(), 0);
    EXPECT_EQ(b.load(), 0);
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_vntp_push_start), 2);
}

TEST_F(NetPush, VntpPacketsRefusedByTheParser)
{
    lib_vlink_init_info info{};
    info.user_id = 0x80000000u | 4711;
    lib_vlink_t* inst = lib_vlink_create(&info);
    ASSERT_NE(inst, nullptr);
    auto packet = std::make_unique<lib_vlink_high_speed_complete_ctrl_packet_s>();
    // Refills the one shared packet and returns it, so each result is good only until the next
    // call. The data type sits in the top three bits of flags: type 5 gives 0xA0. Bit 0x10 of
    // check marks a response.
    auto set = [&](uint16_t length, uint8_t dataType, bool response) {
        std::memset(packet.get(), 0, sizeof *packet);
        packet->length = length;
        packet->flags = static_cast<uint8_t>(dataType << 5);
        packet->type = 6;
        packet->cmd = 4;
        packet->subcmd = 17;
        packet->check = response ? 0x10 : 0;
        return packet.get();
    };
    // Each refused case differs from an acceptable packet in one respect: no instance, no packet,
    // not a response, data type 0 or 4, or a length outside 10 to 13830. The limits themselves are
    // accepted further down.
    EXPECT_EQ(vnParseVntpResponse(nullptr, set(12, 1, true)), -1);
    EXPECT_EQ(vnParseVntpResponse(inst, nullptr), -1);
    EXPECT_EQ(vnParseVntpResponse(inst, set(12, 1, false)), -1);
    EXPECT_EQ(vnParseVntpResponse(inst, set(12, 0, true)), -1);
    EXPECT_EQ(vnParseVntpResponse(inst, set(12, 4, true)), -1);
    EXPECT_EQ(vnParseVntpResponse(inst, set(9, 1, true)), -1);
    EXPECT_EQ(vnParseVntpResponse(inst, set(13831, 5, true)), -1);
    // accepted: an unknown index is dropped by the dispatcher
    EXPECT_EQ(vnParseVntpResponse(inst, set(10, 5, true)), 0);
    EXPECT_EQ(vnParseVntpResponse(inst, set(13830, 1, true)), 0);
    lib_vlink_exit(inst);
}

// FFmpeg listening on the play URL receives what the camera pushes to the push URL.
TEST_F(NetPush, RistPushReachesAnFfmpegListener)
{
    auto cfg = simConfig();
    // The simulated camera runs this program to push a real stream once it has acknowledged the
    // start.
    cfg.pushProgram = "ffmpeg";
    vn::sim::DevSim sim(cfg);
    auto d = synced(sim, "rist");
    ASSERT_EQ(offThread([&] { return mgr_->startRistPush(d->index(), 15, 320, 240, 500, 3000); }), 0);
    const QString play = d->getRistPlayUrl();
    ASSERT_TRUE(play.startsWith("rist://@127.0.0.1:")) << play.toStdString();
    ChildProcess listener;
    // ffmpeg ends by itself after ten video frames and writes no file; with only errors logged,
    // its error output explains a failed exit code.
    ASSERT_TRUE(listener.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", play, "-frames:v",
                                          "10", "-f", "null", "-"}));
    const bool finished = waitUntil([&] { return !listener.running(); }, 30000);
    // A listener still waiting after 30 s is killed before the checks, so that waitForFinished can
    // return and no process is left behind.
    if (!finished)
        listener.kill();
    EXPECT_TRUE(finished);
    ASSERT_TRUE(listener.waitForFinished());
    EXPECT_TRUE(listener.exitedNormally());
    EXPECT_EQ(listener.exitCode(), 0) << listener.readAllStandardError().toStdString();
    EXPECT_EQ(mgr_->stopRistPush(d->index()), 0);
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_rist_push_stop_set) == 1; }));
}

// The camera sets its clock from the program's time server; without an answer it refuses.
TEST_F(NetPush, TimeSyncIsAnExchangeWithTheTimeServer)
{
    VnNtpServer server;
    ASSERT_GT(server.localPort_, 0);
    // The camera is reached on loopback, the interface that faces it.
    server.setCameraAddresses([] { return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}; });
    auto cfg = simConfig();
    cfg.ntpExchange = true;
    vn::sim::DevSim sim(cfg);
    auto d = verified(sim, "clock");
    LogCapture log;
    // The helper is called directly because setNtpInfo would name the manager's own time server;
    // here the port has to be one that does not answer.
    VnNetCmdHelper::setNtpTimeSyncStart(d, "127.0.0.1", closedUdpPort());
    ASSERT_TRUE(log.waitFor("ntp sync failed(ignored)"));
    EXPECT_FALSE(d->isNtpSynced());

    VnNetCmdHelper::setNtpTimeSyncStart(d, "127.0.0.1", server.localPort_);
    ASSERT_TRUE(waitUntil([&] { return d->isNtpSynced(); }));
    // The failed exchange counts as well: one with the closed port, one with the server.
    EXPECT_EQ(sim.ntpExchanges(), 2);
    // the server counts local time as UTC: the camera's offset is the local UTC offset
    const qint64 utcOffsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    // At UTC+2, for example, the offset expected is 7,200,000 ms; the 2 s of tolerance cover the
    // time the exchange and the check take.
    EXPECT_NEAR(double(sim.clockOffsetMs()), double(utcOffsetMs), 2000.0);
}
