// The UART link over a pseudo-terminal pair: what goes on the wire, how received bytes
// become frames, the port lookup.
#include "PtyPeer.h"
#include "UsbUartCtrl.h"
#include "VnTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr quint16 kVid = 0x328F;
constexpr quint16 kPid = 0x0139;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

VnUsbDevice device(const std::string& serial)
{
    VnUsbDevice d;
    d.vendorId = kVid;
    d.productId = kPid;
    d.serialNumber = serial;
    return d;
}

// The default ids are those of device(), so a port differs from the wanted one by serial number
// alone unless a caller passes other ids.
UartPortInfo port(const QString& name, const QString& serial, quint16 vid = kVid, quint16 pid = kPid)
{
    return UartPortInfo{name, vid, pid, serial};
}

struct Lister {
    explicit Lister(QList<UartPortInfo> ports)
    {
        // The list is copied into the lister, so the caller's list may go away. The destructor
        // resets the lister, which is shared by all links, so that one test's ports don't reach
        // the next.
        UsbUartCtrl::setPortLister([ports] { return ports; });
    }
    ~Lister() { UsbUartCtrl::setPortLister({}); }
};

// A link on the test's thread, opened on the peer's pty.
struct OpenLink {
    explicit OpenLink(const std::string& serial = "SN1")
        : lister({port(peer.name(), "SN1")}), link(device(serial), 115200)
    {
        // Here -1 means no answer yet, 0 a refused open and 1 an open port. If the wait below
        // times out, result stays -1, which is why the tests assert 1 before they go on.
        QObject::connect(&link, &UsbUartCtrl::resCreateSig, &link, [this](bool ok) { result = ok ? 1 : 0; });
        QObject::connect(&link, &UsbUartCtrl::cmdRecvSig, &link, [this](VLINK_HEADER_T_CTRL h, QByteArray d) {
            headers.append(h);
            data.append(d);
        });
        link.createResource();
        vn::test::waitUntil([this] { return result >= 0; });
    }
    // peer comes before lister, which needs its pty name, and link comes last, so it is destroyed
    // while its port and the lister still exist.
    PtyPeer peer;
    Lister lister;
    UsbUartCtrl link;
    int result = -1;
    QList<VLINK_HEADER_T_CTRL> headers;
    QList<QByteArray> data;
};

}  // namespace

TEST(UsbUart, UpgradeCommandsOnTheWire)
{
    OpenLink o;
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(o.link.sendCmdStartUpgradeDevice(), 11);
    EXPECT_EQ(o.peer.read(11).toHex(' '), hex("AABB0700290000"
                                              "0C00CCDD")
                                              .toHex(' '));

    // The payload has 9 bytes: the partition 02, the size 1024 = 0x400 as four bytes with the low
    // one first (00 04 00 00), the name's length 03, then "abc". With 11 bytes of framing that
    // makes 20.
    const int n = o.link.sendCmdStartUpgradePartition(2, QStringLiteral("abc"), 1024);
    EXPECT_EQ(n, 20);
    const QByteArray frame = o.peer.read(20);
    // Header: length 16, type 0x29, cmd 0, subcmd 2; payload after the xor8 byte.
    EXPECT_EQ(frame.left(7).toHex(' '), hex("AABB1000290002").toHex(' '));
    EXPECT_EQ(frame.mid(9, 9).toHex(' '), hex("020004000003616263").toHex(' '));
    EXPECT_EQ(frame, controlFrame(0x29, 0, 2, hex("020004000003616263")));
}

TEST(UsbUart, EmptyStreamSendsNothingAndStreamFramesCarryTheirChecks)
{
    OpenLink o;
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(o.link.sendBatchData({}), 0);
    EXPECT_EQ(o.link.sendCmdEndUpgradeDevice(), 11);
    // The first bytes on the wire are the command: the empty stream wrote nothing.
    EXPECT_EQ(o.peer.read(11), controlFrame(0x29, 0, 5, {}));

    const QByteArray data = hex("0102CCDD03");
    EXPECT_EQ(o.link.sendBatchData(data), 14);
    // 0A 00 3F, xor4 of 0A 00 3F 00 is 0 ^ A ^ 3 ^ F = 6; xor8 of the data is 0x11.
    EXPECT_EQ(o.peer.read(14).toHex(' '), hex("AABB0A003F06110102CCDD03CCDD").toHex(' '));
}

TEST(UsbUart, ReceivedFramesInOrderWholeAndChecked)
{
    OpenLink o;
    ASSERT_EQ(o.result, 1);
    vn::test::LogCapture log;
    const QByteArray a = controlFrame(0x24, 0, 1, hex("11223344556677"));
    const QByteArray b = controlFrame(0x29, 0, 3, hex("20"), 0x10);
    // The second frame carries 0x10 in the flags, the high half of the byte whose low half holds
    // the xor4. The receiver has to keep the one and clear the other.
    o.peer.write(a + b);  // two frames in one read
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.data.size() == 2; }));
    EXPECT_EQ(o.headers[0].subcmd, 1);
    EXPECT_EQ(o.data[0], hex("11223344556677"));
    EXPECT_EQ(o.headers[1].subcmd, 3);
    EXPECT_EQ(o.headers[1].check & 0xF0, 0x10);  // response flag kept, xor4 cleared
    EXPECT_EQ(o.headers[1].check & 0x0F, 0);
    EXPECT_EQ(o.data[1], hex("20"));

    // A payload that holds CC DD, after noise, split into single bytes.
    const QByteArray c = controlFrame(0x24, 0, 1, hex("01CCDD02CCDD03"));
    // Two noise bytes come first and must be skipped. The frame then arrives in pieces, so the
    // link has to keep a partial frame between reads and go by the length, not by the first CC DD.
    for (char ch : hex("5566") + c)
        o.peer.write(QByteArray(1, ch));
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.data.size() == 3; }));
    EXPECT_EQ(o.data[2], hex("01CCDD02CCDD03"));

    // An empty payload delivers the check byte; a bad xor4 or xor8 is dropped.
    QByteArray empty = controlFrame(0x24, 0, 6, {});
    // Offset 8 is the xor8 byte, after 2 start bytes and 6 header bytes. Without a payload it
    // isn't compared with anything, so 5A in place of the computed 00 still passes and comes out
    // as the data.
    empty[8] = char(0x5A);
    QByteArray badX8 = controlFrame(0x24, 0, 1, hex("0102030405060708"));
    // The xor of 01 to 08 is 08; flipping the lowest bit sends 09, which must fail the check.
    badX8[8] = char(badX8[8] ^ 0x01);
    // The good frame goes last: once it has arrived, both bad ones have been read, so the log
    // counts below are final.
    o.peer.write(controlFrame(0x24, 0, 1, hex("0102030405060708"), 0, 1) + badX8 + empty);
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.data.size() == 4; }));
    EXPECT_EQ(o.headers[3].subcmd, 6);
    EXPECT_EQ(o.data[3], hex("5A"));
    EXPECT_EQ(log.count(QStringLiteral("portRead get xor4 != check xor4, error")), 1);
    EXPECT_EQ(log.count(QStringLiteral("portRead check_xor8 error")), 1);
}

TEST(UsbUart, OnlyCheckedDataFramesAreAcknowledgements)
{
    OpenLink o;
    ASSERT_EQ(o.result, 1);
    std::atomic<int> acks{0};
    // The 100 for a failed result makes it stand out: a total of 1 can't come from anything but a
    // single good acknowledgement.
    o.link.setStreamAckRecvCallback([&](bool ok) { acks += ok ? 1 : 100; });
    QByteArray badX8 = ackFrame(hex("00"));
    // In a data frame the xor8 byte is at offset 6, not 8, because there is no cmd or subcmd. For
    // the data 00 the right value is 00.
    badX8[6] = char(0x77);
    // The control frame at the end marks the point where the three acknowledgements before it have
    // been read. It holds the same payload byte but must not count as one.
    o.peer.write(ackFrame(hex("00"), 1) + badX8 + ackFrame(hex("00")) + controlFrame(0x24, 0, 6, hex("00")));
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.data.size() == 1; }));
    EXPECT_EQ(acks.load(), 1);
    // With the callback removed, an acknowledgement must pass without effect and the control frame
    // behind it must still be delivered.
    o.link.setStreamAckRecvCallback({});
    o.peer.write(ackFrame(hex("00")) + controlFrame(0x24, 0, 6, hex("00")));
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.data.size() == 2; }));
    EXPECT_EQ(acks.load(), 1);
}

TEST(UsbUart, PortLookupBySerialNumber)
{
    struct Case {
        std::string deviceSerial;
        QList<QString> portSerials;  // ports with the device's ids, in the system's order
        int chosen;                  // -1: none
    };
    // The first case matches with letter case ignored and the space taken as an underscore. An
    // empty serial number takes the first port with the right ids. "AB" against "abc" shows that a
    // matching beginning isn't enough.
    const Case cases[] = {
        {"Ab Cd", {"other", "ab_cd"}, 1},
        {"", {"x", "y"}, 0},
        {"AB", {"abc"}, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<PtyPeer>> peers;
        // This port stands first in the list but has another product id. For the empty serial
        // number, a lookup that ignored the ids would pick it and fail to open the path.
        QList<UartPortInfo> ports{port(QStringLiteral("/nonexistent/wrong-ids"), "", kVid, 0x9999)};
        for (const QString& s : c.portSerials) {
            peers.push_back(std::make_unique<PtyPeer>());
            ports.append(port(peers.back()->name(), s));
        }
        Lister lister(ports);
        UsbUartCtrl link(device(c.deviceSerial), 115200);
        int result = -1;
        QObject::connect(&link, &UsbUartCtrl::resCreateSig, &link, [&](bool ok) { result = ok ? 1 : 0; });
        link.createResource();
        ASSERT_TRUE(vn::test::waitUntil([&] { return result >= 0; }));
        EXPECT_EQ(result, c.chosen >= 0 ? 1 : 0) << c.deviceSerial;
        // After a failed open there is nothing to clean up, so this is true at once; with an open
        // port it is false until the resource is destroyed.
        EXPECT_EQ(link.resourceCleanEnd(), c.chosen < 0);
        if (c.chosen < 0)
            continue;
        link.sendCmdEndUpgradeTarget(7);
        // Reading the command from the chosen peer shows which port was opened; the open result
        // alone wouldn't tell the ports apart.
        EXPECT_EQ(peers[size_t(c.chosen)]->read(12), controlFrame(0x29, 0, 4, hex("07"))) << c.deviceSerial;
    }
}

TEST(UsbUart, WritesWithoutAPortFailAndClosingReleasesThePort)
{
    UsbUartCtrl idle(device("SN1"), 115200);
    int writeResult = 0;
    QObject::connect(&idle, &UsbUartCtrl::dataWriteRetSig, &idle, [&](int r) { writeResult = r; });
    // createResource() was not called on this link, yet the call returns the frame's size, 1 + 11
    // = 12. The failure comes through dataWriteRetSig, so the return value alone doesn't prove a
    // write.
    EXPECT_EQ(idle.sendCmdStartUpgradeTarget(1), 12);  // queued; the outcome comes later
    ASSERT_TRUE(vn::test::waitUntil([&] { return writeResult != 0; }));
    EXPECT_EQ(writeResult, -1);

    OpenLink o;
    ASSERT_EQ(o.result, 1);
    EXPECT_FALSE(o.link.resourceCleanEnd());
    o.link.destroyResource();
    ASSERT_TRUE(vn::test::waitUntil([&] { return o.link.resourceCleanEnd(); }));
}
