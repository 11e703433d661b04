// The connection state machine of a network camera against a simulated camera on
// loopback, with the registry's supply tick on a manual clock.

#include "NetDeviceDto.h"
#include "NetLinkTestSupport.h"
#include "VnNetJson.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <future>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vn::test;
using Pairs = QList<std::pair<int, int>>;

namespace {

// A loopback port that nobody listens on.
quint16 closedPort()
{
    QTcpServer s;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

}  // namespace

// The state numbers in these tests: 0 Init, 1 Connecting, 4 connect timed out, 5 Verifying, 6
// Verified, 7 verify refused, 8 verify timed out. Protocol time moves only through ticks() or the
// manual clock, while waitState() and waitUntil() wait in real time for sockets and threads, so a
// slow machine does not bring a protocol limit closer.
class NetLinkStates : public NetLinkTest {};

TEST_F(NetLinkStates, VerifiedThroughConnectingAndVerifying)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("id-1", sim.controlPort());
    EXPECT_EQ(d->getState(), 0);
    d->connectManually();
    d->connectManually();  // the second finds Connecting and is ignored
    ASSERT_TRUE(waitState(d, 6));
    // getState() reads the device directly while the pairs arrive by signal and may come later,
    // hence a second wait before comparing them.
    ASSERT_TRUE(waitUntil([&] { return pairsOf(d->index()).size() >= 3; }));
    EXPECT_EQ(pairsOf(d->index()), (Pairs{{0, 1}, {1, 5}, {5, 6}}));
    // Together with the list of pairs this shows that the second connectManually() opened no
    // connection of its own.
    EXPECT_EQ(sim.connections(), 1);
    EXPECT_TRUE(d->isTcpConnected());
    // The identity the camera sees.
    const auto req = sim.lastRequest(LIB_VLINK_CMD_identity_verify_set);
    // The size is checked before the copy below, which reads a whole record.
    ASSERT_EQ(req.size(), sizeof(lib_vlink_identity_verify_info_s));
    lib_vlink_identity_verify_info_s id;
    std::memcpy(&id, req.data(), sizeof id);
    EXPECT_STREQ(id.app_version, "0.0.1");
    EXPECT_STREQ(id.app_operating_system, "macOS");
}

TEST_F(NetLinkStates, NeverAcceptedTimesOutAfter2000msThenInit)
{
    auto d = addCamera("id-2", closedPort());
    d->connectManually();
    // The refused connection does not end this state by itself; the camera stays in Connecting
    // until the time limit.
    ASSERT_TRUE(waitState(d, 1));
    ticks(20);  // 2000 ms: not more than the limit
    EXPECT_EQ(d->getState(), 1);
    // The 21st tick brings the time to 2100 ms, the first value above the limit. State 4 lasts for
    // one tick, and the next one returns to Init.
    ticks(1);
    EXPECT_EQ(d->getState(), 4);
    ticks(1);
    EXPECT_EQ(d->getState(), 0);
    ASSERT_TRUE(waitUntil([&] { return pairsOf(d->index()).size() >= 3; }));
    EXPECT_EQ(pairsOf(d->index()), (Pairs{{0, 1}, {1, 4}, {4, 0}}));
    EXPECT_FALSE(d->isTcpConnected());
}

TEST_F(NetLinkStates, TimeoutAbortsAPendingConnect)
{
    // A listener whose accept queue is full drops the SYN: the connect stays pending.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // With a backlog of 0 Linux still holds one finished connection. The filler socket takes that
    // place, and since nobody calls accept() it stays taken.
    ASSERT_EQ(::listen(fd, 0), 0);
    // The socket was bound to port 0, so the port that the system chose has to be read back.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, ntohs(a.sin_port));
    ASSERT_TRUE(filler.waitForConnected(2000));
    auto d = addCamera("id-2b", ntohs(a.sin_port));
    d->connectManually();
    ASSERT_TRUE(waitState(d, 1));
    ticks(20);
    ASSERT_NE(d->tcpSocket(), nullptr);
    // Makes sure that the connect is still pending at exactly 2000 ms; otherwise the next tick
    // would have nothing to abort.
    ASSERT_EQ(d->tcpSocket()->state(), QAbstractSocket::ConnectingState);
    ticks(1);
    EXPECT_EQ(d->getState(), 4);
    // The timeout must end the attempt on the socket too, not just change the state, or a late
    // connect could still succeed.
    EXPECT_EQ(d->tcpSocket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(d->isTcpConnected());
    ::close(fd);
}

TEST_F(NetLinkStates, MissingVerifyAnswerTimesOutAfter1000ms)
{
    auto cfg = simConfig();
    cfg.verify = vn::sim::DevSimConfig::Verify::Missing;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    auto d = addCamera("id-3", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 5));
    // The clock is moved only once the camera has the request, so the timeout can only come from
    // the missing answer.
    ASSERT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_identity_verify_set) == 1; }));
    ticks(10);
    EXPECT_EQ(d->getState(), 5);
    // 1100 ms, the first tick past the limit.
    ticks(1);
    // The link is closed on the way, so the state comes back to Init.
    ASSERT_TRUE(waitState(d, 0));
    // Only the first three pairs are compared; the return to Init adds more after them.
    EXPECT_EQ(pairsOf(d->index()).mid(0, 3), (Pairs{{0, 1}, {1, 5}, {5, 8}}));
    EXPECT_FALSE(d->isTcpConnected());
    EXPECT_TRUE(waitUntil([&] { return !sim.clientConnected(); }));
}

// The answer is on the socket but this thread was too busy to read it before the
// 1000 ms limit passed: the limit's tick finds it first, accepted or refused.
TEST_F(NetLinkStates, AnswerWaitingUnreadAtTheLimitDecidesTheVerify)
{
    // Each case pairs the camera's answer with the state it must lead to. Neither may end in 8,
    // the verify timeout, although the limit has passed.
    const std::pair<vn::sim::DevSimConfig::Verify, int> cases[] = {{vn::sim::DevSimConfig::Verify::Accept, 6},
                                                                   {vn::sim::DevSimConfig::Verify::Refuse, 7}};
    int n = 0;
    for (const auto& [verify, state] : cases) {
        SCOPED_TRACE(state);
        auto cfg = simConfig();
        cfg.verify = verify;
        vn::sim::DevSim sim(cfg);
        ASSERT_TRUE(sim.start());
        // Each pass registers its camera under its own id, so the second pass does not meet the
        // device of the first.
        auto d = addCamera(++n == 1 ? "id-3b" : "id-3c", sim.controlPort());
        // Only the device's own queued work runs, and its socket is only used for the connect
        // and the request's write: the verify request goes out, its answer is never read.
        d->connectManually();
        // Runs just the calls queued for this one device. A full processEvents() would also serve
        // the socket and could read the answer too early.
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        ASSERT_NE(d->tcpSocket(), nullptr);
        ASSERT_TRUE(d->tcpSocket()->waitForConnected(5000));
        // Real-time limits are stretched for sanitizer builds, which run much slower.
        QDeadlineTimer sent(5000 * sanitizerSlowdown());
        while (sim.requestCount(LIB_VLINK_CMD_identity_verify_set) == 0 && !sent.hasExpired()) {
            QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
            d->tcpSocket()->flush();  // the write the event loop would make
            std::this_thread::yield();
        }
        ASSERT_EQ(sim.requestCount(LIB_VLINK_CMD_identity_verify_set), 1);
        ASSERT_EQ(d->getState(), 5);
        pollfd p{static_cast<int>(d->tcpSocket()->socketDescriptor()), POLLIN, 0};
        // poll() reports that the answer has reached the socket without taking it out, so it is
        // still unread when the clock moves.
        ASSERT_EQ(::poll(&p, 1, 5000 * sanitizerSlowdown()), 1);
        // Eleven steps make 1100 ms, past the limit, with no events run in between. The device
        // therefore gets no chance to read the answer before the limit has expired.
        for (int i = 0; i < 11; ++i)
            netClock().advance(100);
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitState(d, state));
        // The state has to hold afterwards as well; a timeout that was merely late would show up
        // in these ticks.
        ticks(5);
        EXPECT_EQ(d->getState(), state);
        ASSERT_TRUE(waitUntil([&] { return pairsOf(d->index()).size() >= 3; }));
        EXPECT_EQ(pairsOf(d->index()).mid(0, 3), (Pairs{{0, 1}, {1, 5}, {5, state}}));
    }
}

TEST_F(NetLinkStates, RefusedVerifyFailsAndDropsTheConnection)
{
    auto cfg = simConfig();
    cfg.verify = vn::sim::DevSimConfig::Verify::Refuse;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    // Capturing starts before the connect, so the line about the refusal cannot be missed.
    LogCapture log;
    auto d = addCamera("id-4", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 7));
    EXPECT_EQ(log.count("onVerifyResp false when Verifying"), 1);
    EXPECT_FALSE(d->isTcpConnected());
    EXPECT_TRUE(waitUntil([&] { return !sim.clientConnected(); }));
    // Three more seconds: unlike the two timeouts, a refusal stays in its state and does not go
    // back to Init.
    ticks(30);
    EXPECT_EQ(d->getState(), 7);
    ASSERT_TRUE(waitUntil([&] { return pairsOf(d->index()).size() >= 3; }));
    EXPECT_EQ(pairsOf(d->index()), (Pairs{{0, 1}, {1, 5}, {5, 7}}));
}

TEST_F(NetLinkStates, HeartbeatAboutEvery1100ms)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("id-5", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    ticks(10);  // 1000 ms: not more than the interval
    QCoreApplication::processEvents();
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_heart_beat_get), 0);
    ticks(100);  // 11 s in all
    // The interval has to be exceeded, so on 100 ms ticks a heartbeat falls on every eleventh one:
    // 1100, 2200 and so on up to 11000 ms, ten in all.
    EXPECT_TRUE(waitUntil([&] { return sim.requestCount(LIB_VLINK_CMD_heart_beat_get) == 10; }));
    QCoreApplication::processEvents();
    // Checked again after another round of events, because the wait above ends as soon as the
    // tenth arrives and would not see an eleventh.
    EXPECT_EQ(sim.requestCount(LIB_VLINK_CMD_heart_beat_get), 10);
    EXPECT_EQ(d->getState(), 6);
}

TEST_F(NetLinkStates, SilentAcksCloseOnceAfter60s)
{
    auto cfg = simConfig();
    // The camera still receives the heartbeats but does not answer them, so only the missing
    // replies can close the link.
    cfg.silentHeartbeat = true;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    auto d = addCamera("id-6", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    LogCapture log;
    ticks(600);  // 60 s: not more than the limit
    EXPECT_EQ(log.count("NetDevice no ack, index:"), 0);
    EXPECT_EQ(d->getState(), 6);
    // 60100 ms, the first tick past the limit.
    ticks(1);
    EXPECT_EQ(log.count("NetDevice no ack, index:"), 1);
    ASSERT_TRUE(waitState(d, 0));
    EXPECT_EQ(log.count("closeConn"), 1);
    ticks(10);
    // The ticks after the close must not report the same loss again.
    EXPECT_EQ(log.count("NetDevice no ack, index:"), 1);
    EXPECT_TRUE(waitUntil([&] { return !sim.clientConnected(); }));
    // One heartbeat per 1100 ms gives about 54 in 60 s; 50 leaves some slack. It shows that the
    // camera kept asking until the limit.
    EXPECT_GE(sim.requestCount(LIB_VLINK_CMD_heart_beat_get), 50);
}

TEST_F(NetLinkStates, BurstOfFourteenThousandBytesIsDispatchedWhole)
{
    auto cfg = simConfig();
    cfg.burstBytes = 14000;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    // The spy is attached before the connect, since the burst may arrive together with the change
    // to Verified.
    QSignalSpy replies(mgr_, &NetDeviceManager::cmdRespRecvSig);
    auto d = addCamera("id-7", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    // Confirms that the burst really went over the library's limit; without that the test would
    // prove nothing.
    ASSERT_GT(sim.lastBurstBytes(), static_cast<size_t>(LIB_VLINK_RECEIVE_MAX));
    ASSERT_GT(sim.burstReplies(), 0);
    EXPECT_TRUE(waitUntil([&] { return replies.size() >= sim.burstReplies(); }));
    QCoreApplication::processEvents();
    // Exact after the wait for at least that many, so neither a lost nor a doubled reply passes.
    ASSERT_EQ(replies.size(), sim.burstReplies());
    for (const auto& r : replies) {
        EXPECT_EQ(r.at(1).toInt(), static_cast<int>(NetDeviceResp::GetBasicInfo));
        ResBasicInfoDto info;
        ASSERT_EQ(jsonByteArrayToObj(r.at(2).toByteArray(), info), 0);
        // The alias is checked at its full 127 characters, so a reply damaged where the burst was
        // split does not go unnoticed.
        EXPECT_EQ(info.deviceAliasName_, QString(127, QLatin1Char('a')));
    }
}

TEST_F(NetLinkStates, WaitAckFromAnotherThreadGetsItsReply)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("id-8", sim.controlPort(), "Waiter");
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    // waitAck() blocks, so it runs on a thread of its own while this one keeps the events going
    // that bring the reply. The lambda holds its own shared_ptr, which keeps the device alive as
    // long as the waiter runs.
    auto waited = std::async(std::launch::async, [d] { return d->waitAck(NetDeviceResp::GetBasicInfo, 10000); });
    // A reply that comes before the waiter registered is not kept: ask until it has one.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The request is repeated on each pass of the wait, and the 20 ms pause on the future
            // spaces the passes out. The 8 s limit of the test is shorter than the waiter's 10 s,
            // so a missing reply fails here first.
            lib_vlink_send_device_basic_info_get_cmd(d->vlinkInstance(), LIB_VLINK_DATA_TYPE_ENCRYPT_JSON,
                                                     NetDeviceHelper::createReqPacketInfo());
            QCoreApplication::processEvents();
            return waited.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready;
        },
        8000));
    ResBasicInfoDto info;
    ASSERT_EQ(jsonByteArrayToObj(waited.get(), info), 0);
    EXPECT_EQ(info.deviceName_, "Sim Camera");
    // With a wait of 0 and no reply at hand the result is empty: the earlier replies were not
    // stored for later callers.
    EXPECT_EQ(d->waitAck(NetDeviceResp::GetBasicInfo, 0), QByteArray());
}

TEST_F(NetLinkStates, NoLogLineCarriesTheLinkKey)
{
    LogCapture log;
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("id-9", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    // Three seconds of ticks bring two heartbeats, so the lines checked cover more than the
    // connect and verify steps.
    ticks(30);
    // An empty log would pass the loop below without checking anything.
    ASSERT_GT(log.messages().size(), 5);
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(testLinkKey()))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("QORVA-STLUP-MAZ4"))) << line.toStdString();
    }
}

TEST_F(NetLinkStates, ControlSocketIsTiedToTheDiscoveringInterface)
{
    vn::sim::DevSim sim(simConfig());
    ASSERT_TRUE(sim.start());
    auto d = addCamera("id-10", sim.controlPort());
    // The local address has to be known before the connect, because the socket is bound while it
    // is being opened.
    d->setIpFrom("127.0.0.1");
    LogCapture log;
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    // The bind to the local address must succeed everywhere; only the tie to the interface below
    // may depend on the system.
    EXPECT_EQ(d->tcpSocket()->localAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(log.count("[T1] control socket bound to local ip"), 1);
    char name[IFNAMSIZ] = {};
    socklen_t len = sizeof name;
    const int fd = static_cast<int>(d->tcpSocket()->socketDescriptor());
    // Setting SO_BINDTODEVICE may be denied, so two outcomes are accepted: the kernel names the
    // loopback interface, or the failure was logged exactly once. An unbound socket reports a
    // length of 0.
    if (::getsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name, &len) == 0 && len > 0)
        EXPECT_STREQ(name, "lo");
    else
        EXPECT_EQ(log.count("[T1] setsockopt SO_BINDTODEVICE failed, errno ="), 1);
}

// A camera sending a steady stream of malformed frames: each is dropped, replies between
// them still arrive whole, and of each kind of library line only the first three of the
// window are logged; the rest come back as one count per kind, and lines plus counts add
// up to the frames the camera sent.
TEST_F(NetLinkStates, MalformedFramesAreDroppedAndTheirLinesCounted)
{
    VnNetDevice::logHeldBackLinkLines(NetDeviceHelper::getMsNow(), true);  // earlier tests' windows
    auto cfg = simConfig();
    cfg.malformedPerSecond = 1000;
    vn::sim::DevSim sim(cfg);
    ASSERT_TRUE(sim.start());
    QSignalSpy replies(mgr_, &NetDeviceManager::cmdRespRecvSig);
    LogCapture log;
    auto d = addCamera("id-10", sim.controlPort());
    d->connectManually();
    ASSERT_TRUE(waitState(d, 6));
    // The request below is made only when hundreds of bad frames have gone by, so its reply has to
    // be found in the middle of the stream.
    ASSERT_TRUE(waitUntil([&] { return sim.malformedSent() >= 600; }));
    // Replies are counted from here, so one that came earlier cannot satisfy the wait.
    const int before = replies.size();
    lib_vlink_send_device_basic_info_get_cmd(d->vlinkInstance(), LIB_VLINK_DATA_TYPE_ENCRYPT_JSON,
                                             NetDeviceHelper::createReqPacketInfo());
    ASSERT_TRUE(waitUntil([&] { return replies.size() > before; }));
    ASSERT_TRUE(waitUntil([&] { return sim.malformedSent() >= 1200; }));
    // The simulator is stopped first so that malformedSent() no longer grows, and the wait for the
    // disconnect gives the device time to read what was still on the way. Without both, the sum at
    // the end would not add up.
    sim.stop();
    ASSERT_TRUE(waitUntil([&] { return !d->isTcpConnected(); }));
    EXPECT_EQ(replies.last().at(1).toInt(), static_cast<int>(NetDeviceResp::GetBasicInfo));
    // Writes out the counts still held back, which would otherwise wait for the end of their
    // window.
    VnNetDevice::logHeldBackLinkLines(NetDeviceHelper::getMsNow(), true);

    // The library's own texts, numbers taken out, and the lines it writes for them.
    const QStringList kinds = {"decrypt failed, cipher_len: #",
                               "ctrl packet data xor8 fail, calc:0x#, obj:0x#",
                               "data packet head xor fail, calc:0x#, obj:0x#",
                               "second end code[0x#] != 0x#, fail",
                               "received clear packet on encrypted link, dropped",
                               "second start code[0x#] != 0x#, fail"};
    // Anchored at both ends, so a summary line that quotes one of these texts is not counted as a
    // line of its own. The kinds above are the same texts with # in place of the numbers.
    static const QRegularExpression malformed(QStringLiteral(
        "^vlinkLogCb: (decrypt failed, cipher_len: \\d+|ctrl packet data xor8 fail, calc:0x[0-9A-F]+, obj:0x[0-9A-F]+|"
        "data packet head xor fail, calc:0x[0-9A-F]+, obj:0x[0-9A-F]+|second end code\\[0x[0-9A-F]+\\] != 0x88, fail|"
        "received clear packet on encrypted link, dropped|second start code\\[0x[0-9A-F]+\\] != 0x66, fail)$"));
    static const QRegularExpression summary(QStringLiteral("^vlinkLogCb: (\\d+) more like \"(.*)\" in \\d+ s$"));
    long lines = 0;
    long held = 0;
    QStringList summarised;
    for (const QString& m : log.messages()) {
        // A summary adds its count to held and its quoted text to the list of kinds; a plain line
        // counts as one.
        const auto s = summary.match(m);
        if (s.hasMatch()) {
            held += s.captured(1).toLong();
            summarised << s.captured(2);
        } else if (malformed.match(m).hasMatch()) {
            ++lines;
        }
    }
    // The order in which the summaries are written is not part of the check, so both lists are
    // sorted. Comparing whole lists also demands exactly one summary per kind.
    summarised.sort();
    QStringList expected = kinds;
    expected.sort();
    EXPECT_EQ(summarised, expected);
    // The manual clock stood still: one window, three lines of each kind.
    EXPECT_EQ(lines, 3 * kinds.size());
    // Six kinds with three lines each give 18 lines, so with 1200 frames sent the summaries must
    // add up to 1182. A frame that was dropped without a line or counted twice breaks the sum.
    EXPECT_EQ(lines + held, sim.malformedSent());
}
