// The colour link over a pseudo-terminal pair, its serial link on a thread of its own.
#include "PtyPeer.h"
#include "UsbLut3dCdcCtrl.h"
#include "VnChildProcess.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr quint16 kVid = 0x328F;
constexpr quint16 kPid = 0x0139;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

VnUsbDevice camera()
{
    // Carries the same ids and serial number as the one port that Ports lists, so the link's
    // lookup finds the pty.
    VnUsbDevice d;
    d.vendorId = kVid;
    d.productId = kPid;
    d.serialNumber = "SN7";
    return d;
}

// The port list the links see: the peer's pty under the camera's ids; counts lookups
// and can hold one until released.
struct Ports {
    explicit Ports(const QString& name)
    {
        // The lister captures this, so it has to be taken out again before the struct goes away;
        // the destructor does that. The name is captured by value.
        UsbUartCtrl::setPortLister([this, name] {
            std::unique_lock<std::mutex> lock(mutex);
            ++lookups;
            cv.notify_all();
            // Waiting on the condition variable gives the mutex up, so count() and release() still
            // work from the test's thread while a lookup is held here. The count was raised before
            // the wait, which lets a test see that the lookup has begun.
            cv.wait(lock, [this] { return !holding; });
            return QList<UartPortInfo>{UartPortInfo{name, kVid, kPid, QStringLiteral("SN7")}};
        });
    }
    ~Ports()
    {
        // Wakes a held lookup before the lister is replaced; otherwise its thread would stay in
        // the wait on a mutex and condition variable that are about to be destroyed.
        release();
        UsbUartCtrl::setPortLister({});
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = true;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        cv.notify_all();
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lookups;
    }
    std::mutex mutex;
    std::condition_variable cv;
    int lookups = 0;
    bool holding = false;
};

struct Rig {
    Rig()
        : ports(peer.name()), ctrl([this](const VnUsbDevice& d, int baud) {
              // The controller asks this factory for its link. The rig keeps just a weak pointer,
              // so it doesn't prolong the link's life and last.expired() tells a test when the
              // final owner has let go.
              auto link = std::make_shared<UsbUartCtrl>(d, baud);
              last = link;
              return link;
          })
    {
        // Results are kept in order and not just as a last value: a broken port reports a further
        // false after the true of the open, and tests count the entries.
        QObject::connect(&ctrl, &UsbLut3dCdcCtrl::sigOpenResult, &ctrl, [this](bool ok) { opens.append(ok); });
        QObject::connect(&ctrl, &UsbLut3dCdcCtrl::sigSimpleHslRecv, &ctrl, [this](QByteArray d) { hsl.append(d); });
    }
    bool openAndWait()
    {
        // Waiting for growth past the old size, not for a non-empty list, makes the helper usable
        // for a second open in the same rig. It returns false on a timeout as well as on a refused
        // open.
        const qsizetype before = opens.size();
        ctrl.open(camera());
        return vn::test::waitUntil([&] { return opens.size() > before; }) && opens.last();
    }
    // A frame the link must write first; proves that nothing was written before it.
    void expectNextFrame(quint8 subcmd, const QByteArray& payload)
    {
        const QByteArray want = controlFrame(0x24, 0, subcmd, payload);
        EXPECT_EQ(peer.read(want.size()).toHex(' '), want.toHex(' '));
    }

    // Member order matters: ports takes its name from peer, so peer is built first. On destruction
    // ctrl goes before ports, and ports before peer.
    PtyPeer peer;
    Ports ports;
    UsbLut3dCdcCtrl ctrl;
    std::weak_ptr<UsbUartCtrl> last;
    QList<bool> opens;
    QList<QByteArray> hsl;
};

}  // namespace

TEST(UsbLut3dCdc, AcceptedAndRefusedLengths)
{
    vn::test::LogCapture log;
    Rig r;
    ASSERT_TRUE(r.openAndWait());
    // The refused sizes sit right beside the accepted 36, 37 and 43. A refused call returns -1 and
    // logs one line, hence the counts 3 and 2 below.
    for (int n : {35, 38, 42})
        EXPECT_EQ(r.ctrl.sendSimpleHslSet(QByteArray(n, '\x01')), -1) << n;
    for (int n : {4373, 4375})
        EXPECT_EQ(r.ctrl.sendCubeSet(QByteArray(n, '\x01')), -1) << n;
    EXPECT_EQ(log.count(QStringLiteral("[UsbLut3dCdcCtrl] simple hsl set, invalid len:")), 3);
    EXPECT_EQ(log.count(QStringLiteral("[UsbLut3dCdcCtrl] cube set, invalid len:")), 2);
    // An accepted call returns the size of the whole frame: 36 bytes of payload give 47, from 2
    // start bytes, 6 header bytes, the xor8 byte and 2 end bytes. Filling with char(n) gives the
    // three payloads different contents.
    for (int n : {36, 37, 43}) {
        const QByteArray data(n, char(n));
        EXPECT_EQ(r.ctrl.sendSimpleHslSet(data), n + 11) << n;
        r.expectNextFrame(0, data);
    }
    QByteArray cube(4374, '\0');
    for (char& c : cube)
        c = char(QRandomGenerator::global()->bounded(256));
    // Plants the end marker inside the payload, which must go out unchanged. The length field is
    // 4374 + 7 = 4381 = 0x111D, so both of its bytes are in use.
    cube[100] = char(0xCC);
    cube[101] = char(0xDD);
    EXPECT_EQ(r.ctrl.sendCubeSet(cube), 4374 + 11);
    r.expectNextFrame(4, cube);
    EXPECT_EQ(r.ctrl.sendReset(2), 12);
    r.expectNextFrame(6, hex("02"));
    EXPECT_EQ(r.ctrl.sendSimpleHslGet(), 11);
    r.expectNextFrame(1, {});
}

TEST(UsbLut3dCdc, SecondOpenRepeatsTheResultWithoutANewPort)
{
    vn::test::LogCapture log;
    Rig r;
    ASSERT_TRUE(r.openAndWait());
    // Holding a strong reference keeps the first link's address from being reused, so the
    // comparison below can't match a new link by chance.
    auto first = r.last.lock();
    r.ctrl.open(camera());
    EXPECT_EQ(r.opens, (QList<bool>{true, true}));  // at once
    EXPECT_EQ(r.last.lock(), first);
    EXPECT_EQ(r.ports.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[UsbLut3dCdcCtrl] already open: \"%1_%2_SN7\"").arg(kVid).arg(kPid)));
}

TEST(UsbLut3dCdc, SimpleHslRepliesOfSevenBytesOrMore)
{
    vn::test::LogCapture log;
    Rig r;
    ASSERT_TRUE(r.openAndWait());
    // Four frames go out and just the last one may raise the signal: the first has six bytes, the
    // second is a one-byte status where 0xFE reads as signed -2, the third has another type. With
    // the good frame last, its arrival shows that the earlier ones have been dealt with.
    r.peer.write(controlFrame(0x24, 0, 1, hex("010203040506")));
    r.peer.write(controlFrame(0x24, 0, 0, hex("FE")));
    r.peer.write(controlFrame(0x29, 0, 1, hex("01020304050607")));  // another function type
    r.peer.write(controlFrame(0x24, 0, 1, hex("01020304050607")));
    ASSERT_TRUE(vn::test::waitUntil([&] { return !r.hsl.isEmpty(); }));
    EXPECT_EQ(r.hsl, QList<QByteArray>{hex("01020304050607")});
    EXPECT_EQ(log.count(QStringLiteral("[UsbLut3dCdcCtrl] simple hsl recv, invalid len: 6")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[UsbLut3dCdcCtrl] cmd: 0 status: -2")), 1);
}

TEST(UsbLut3dCdc, ClosedPeerBreaksTheLink)
{
    vn::test::LogCapture log;
    Rig r;
    ASSERT_TRUE(r.openAndWait());
    // Closing the master hangs up the slave side that the link has open. The link reports this as
    // a second open result, false, with no call from the test.
    r.peer.closeMaster();
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.opens.size() == 2; }));
    EXPECT_FALSE(r.opens.last());
    EXPECT_TRUE(log.contains(QStringLiteral("[UsbLut3dCdcCtrl] port broken (device unplugged?):")));
    EXPECT_FALSE(r.ctrl.isOpen());
    EXPECT_EQ(r.ctrl.sendReset(1), -1);
    EXPECT_EQ(r.ctrl.sendSimpleHslSet(QByteArray(36, '\0')), -1);
    EXPECT_TRUE(log.contains(QStringLiteral("[UsbLut3dCdcCtrl] not open, drop cmd: 6")));
    r.ctrl.close();
}

TEST(UsbLut3dCdc, FailedWritesAreReported)
{
    Rig r;
    ASSERT_TRUE(r.openAndWait());
    int failures = 0;
    QObject::connect(&r.ctrl, &UsbLut3dCdcCtrl::sigWriteFailed, &r.ctrl, [&] { ++failures; });
    auto link = r.last.lock();
    ASSERT_TRUE(link);
    // Emits the link's own signal by hand to stand for a failed write, since the pty itself
    // accepts the data. The locked pointer keeps the link alive meanwhile.
    emit link->dataWriteRetSig(-1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return failures == 1; }));
    emit link->dataWriteRetSig(12);
    // Reading the frame back processes events, so a failure wrongly raised for the result 12 would
    // have time to arrive before the count is checked again.
    EXPECT_EQ(r.ctrl.sendReset(0), 12);
    r.expectNextFrame(6, hex("00"));
    EXPECT_EQ(failures, 1);
}

TEST(UsbLut3dCdc, CloseReturnsWhenTheLinkHangs)
{
    vn::test::LogCapture log;
    Rig r;
    // Must come before open(), or the worker could pass the lookup before the hold takes effect.
    r.ports.hold();
    r.ctrl.setCloseTimeoutMs(200);
    r.ctrl.open(camera());
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.ports.count() == 1; }));  // the worker is stuck
    r.ctrl.close();
    EXPECT_TRUE(log.contains(QStringLiteral("[UsbLut3dCdcCtrl] close timed out")));
    EXPECT_FALSE(r.ctrl.isOpen());
    EXPECT_FALSE(r.last.expired());  // still with its thread
    // Lets the stuck lookup return. The link can then finish and be freed, although the controller
    // gave up on it after 200 ms.
    r.ports.release();
    ASSERT_TRUE(vn::test::waitUntil([&] { return r.last.expired(); }));
    EXPECT_TRUE(r.opens.isEmpty());  // the stale link's answer is not passed on

    // The next open works.
    EXPECT_TRUE(r.openAndWait());
    EXPECT_EQ(r.ctrl.sendReset(3), 12);
    r.expectNextFrame(6, hex("03"));
}

// A python3-serial camera at the far end of a socat pair checks every frame with its own
// code and answers with noise, split frames and payloads that hold CC DD.
TEST(UsbSerialPeer, PythonCameraOverSocat)
{
    vn::test::LogCapture log;
    QTemporaryDir dir;
    const QString app = dir.path() + "/app", cam = dir.path() + "/cam";
    vn::test::ChildProcess socat;
    ASSERT_TRUE(socat.start(QStringLiteral("socat"), {"pty,raw,echo=0,link=" + app, "pty,raw,echo=0,link=" + cam}));
    // A started process hasn't necessarily made its ptys yet, so both link names must exist before
    // either end is opened.
    ASSERT_TRUE(vn::test::waitUntil([&] { return QFileInfo::exists(app) && QFileInfo::exists(cam); }));
    vn::test::ChildProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VN_UART_CAMERA), cam}));
    QByteArray out;
    // Output is collected in out because a line may come in pieces and several may come at once.
    // The newline in the match keeps a half-printed line from counting, and a line printed before
    // the call is still found.
    auto said = [&](const QByteArray& line) {
        out += peer.readAllStandardOutput();
        return out.contains(line + '\n');
    };
    ASSERT_TRUE(vn::test::waitUntil([&] { return said("ready"); }, 10000)) << peer.readAllStandardError().constData();
    UsbUartCtrl::setPortLister([app] { return QList<UartPortInfo>{UartPortInfo{app, kVid, kPid, "SN7"}}; });

    {
        // The inner block ends the controller before the plain link below opens the same pty.
        UsbLut3dCdcCtrl ctrl;
        QList<bool> opens;
        QList<QByteArray> hsl;
        QObject::connect(&ctrl, &UsbLut3dCdcCtrl::sigOpenResult, &ctrl, [&](bool ok) { opens.append(ok); });
        QObject::connect(&ctrl, &UsbLut3dCdcCtrl::sigSimpleHslRecv, &ctrl, [&](QByteArray d) { hsl.append(d); });
        ctrl.open(camera());
        ASSERT_TRUE(vn::test::waitUntil([&] { return !opens.isEmpty(); }));
        ASSERT_TRUE(opens[0]);

        EXPECT_EQ(ctrl.sendSimpleHslGet(), 11);
        ASSERT_TRUE(vn::test::waitUntil([&] { return !hsl.isEmpty(); }));
        // The reply holds CC DD twice, so a reader that stopped at the first end marker would
        // deliver a cut payload.
        EXPECT_EQ(hsl[0], hex("01CCDD02CCDD03"));

        QByteArray cube(4374, '\0');
        quint8 x8 = 0;
        for (int i = 0; i < cube.size(); ++i) {
            // A fixed pattern with CC DD at the start of each group of seven: i = 7 gives CC, 8
            // gives DD, 9 gives 279 & 0xFF = 0x17. The running xor is what the peer has to print
            // for the frame.
            cube[i] = char(i % 7 == 0 ? 0xCC : i % 7 == 1 ? 0xDD : (i * 31) & 0xFF);
            x8 ^= quint8(cube[i]);
        }
        EXPECT_GT(ctrl.sendCubeSet(cube), 0);
        // The peer's line gives type, subcmd, payload length and the xor8 in two hex digits. The
        // reset below reads "24 6 1 02" because the xor of its single byte 02 is 02.
        const QByteArray cubeLine = QStringLiteral("control 24 4 4374 %1").arg(x8, 2, 16, QChar('0')).toLatin1();
        EXPECT_TRUE(vn::test::waitUntil([&] { return said(cubeLine); }));

        EXPECT_EQ(ctrl.sendReset(2), 12);
        EXPECT_TRUE(log.waitFor(QStringLiteral("[UsbLut3dCdcCtrl] cmd: 6 status: 0")));
        // The peer answers before it prints what it was sent.
        EXPECT_TRUE(vn::test::waitUntil([&] { return said("control 24 6 1 02"); }));
        ctrl.close();
    }

    // Stream frames: each is answered by a frame with a bad check, then an acknowledgement.
    VnUsbDevice d = camera();
    UsbUartCtrl link(d, 115200);
    int created = -1;
    int replies = 0;
    std::atomic<int> acks{0};
    QObject::connect(&link, &UsbUartCtrl::resCreateSig, &link, [&](bool ok) { created = ok; });
    QObject::connect(&link, &UsbUartCtrl::cmdRecvSig, &link, [&](VLINK_HEADER_T_CTRL, QByteArray) { ++replies; });
    // A good acknowledgement adds 1 and a failed one 100, so a total of 2 means two good ones and
    // no failure.
    link.setStreamAckRecvCallback([&](bool ok) { acks += ok ? 1 : 100; });
    link.createResource();
    ASSERT_TRUE(vn::test::waitUntil([&] { return created >= 0; }));
    ASSERT_EQ(created, 1);
    // A stream frame adds 9 bytes to its data, two fewer than a control frame, as it has no cmd or
    // subcmd: 7 + 9 = 16 and 300 + 9 = 309.
    EXPECT_EQ(link.sendBatchData(hex("CCDD00AABBCCDD")), 16);
    EXPECT_EQ(link.sendBatchData(QByteArray(300, '\xCC')), 309);
    ASSERT_TRUE(vn::test::waitUntil([&] { return acks.load() >= 2; }));
    // A reply after both: every byte before it has been read.
    VLINK_HEADER_T_CTRL h{};
    h.type = 0x24;
    h.subcmd = 6;
    link.sendCtrlData(h, hex("01"));
    ASSERT_TRUE(vn::test::waitUntil([&] { return replies == 1; }));
    EXPECT_EQ(acks.load(), 2);
    EXPECT_TRUE(vn::test::waitUntil([&] { return said("stream 7 11"); }));
    link.destroyResource();
    // Teardown ends later, through the event loop, so the test waits for it before it takes the
    // lister out.
    ASSERT_TRUE(vn::test::waitUntil([&] { return link.resourceCleanEnd(); }));
    UsbUartCtrl::setPortLister({});

    // Collects the remaining output first, so that a BAD line printed late is seen too.
    out += peer.readAllStandardOutput();
    EXPECT_FALSE(out.contains("BAD")) << out.constData();
    peer.terminate();
    socat.terminate();
    EXPECT_TRUE(peer.waitForFinished());
    EXPECT_TRUE(socat.waitForFinished());
}
