/*
 * Pins down the value semantics of the USB, microphone and remote records: which fields make two
 * records equal, how they sort and hash, and how the first two print. Equality, order and hash
 * have to agree, or std::set and std::unordered_set would lose or duplicate devices. The last test
 * carries USB records through QVariant, where comparison must follow the record's own equality.
 */
#include "VnUsbDevice.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <set>
#include <unordered_set>

namespace {
// The real product id is assigned after construction because this constructor call does not carry
// it; manufacturer and product stay empty.
VnUsbDevice dev(quint16 vid, quint16 pid, const std::string& sn, quint16 real = 0)
{
    VnUsbDevice d(vid, pid, sn, "", "");
    d.realProductId = real;
    return d;
}
}  // namespace

TEST(VnUsbDevice, IdentityIgnoresEverythingButIdsAndSerial)
{
    VnUsbDevice a = dev(0x1234, 0x5678, "SN1");
    VnUsbDevice b = a;
    b.index = 7;
    b.hidPath = "/dev/hidraw1";
    b.micPath = "usb:x";
    b.uvcPath = "/dev/video0";
    b.uvcUniqueId = "0x1";
    b.sessionId = 9;
    b.locationId = 3;
    b.product = "Other";
    b.ficHandle = 5;
    b.manuallyRemoved = true;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    // Each entry departs from a in one identity field, so a failure names the field that equality
    // missed. The trailing space in the last serial rules out trimming or comparing a mere prefix.
    struct Case {
        VnUsbDevice other;
        const char* what;
    } cases[] = {
        {dev(0x1235, 0x5678, "SN1"), "vendor"},
        {dev(0x1234, 0x5679, "SN1"), "product"},
        {dev(0x1234, 0x5678, "SN1", 1), "real product"},
        {dev(0x1234, 0x5678, "SN2"), "serial"},
        {dev(0x1234, 0x5678, "SN1 "), "serial length"},
    };
    for (const auto& c : cases)
        EXPECT_NE(a, c.other) << c.what;
}

TEST(VnUsbDevice, OrderTable)
{
    // Each row: a < b.
    struct Row {
        // In the first three rows the later fields pull the other way: (1, 9, "z") precedes (2, 0,
        // "a") only if vendor decides first. As a signed char \x80 would be -128 and sort before
        // "z" (122); as an unsigned byte it is 128 and sorts after.
        VnUsbDevice a, b;
    } rows[] = {
        {dev(1, 9, "z"), dev(2, 0, "a")},          // vendor first
        {dev(1, 1, "z"), dev(1, 2, "a")},          // then product
        {dev(1, 1, "z", 1), dev(1, 1, "a", 2)},    // then real product id
        {dev(1, 1, "ab"), dev(1, 1, "abc")},       // a proper prefix first
        {dev(1, 1, "z"), dev(1, 1, "\x80")},       // bytes compare unsigned
        {dev(0xFFFE, 1, ""), dev(0xFFFF, 0, "")},  // ids compare unsigned
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(r.a < r.b) << r.a.toString();
        // The reverse check catches a comparison that is true both ways, which would break ordered
        // containers.
        EXPECT_FALSE(r.b < r.a) << r.b.toString();
    }
    EXPECT_FALSE(dev(1, 1, "a") < dev(1, 1, "a"));
}

TEST(VnUsbDevice, HashFormula)
{
    const VnUsbDevice d = dev(0x1A2B, 0x00C4, "ABC123");
    // 0x1A2B ^ 0x00C4 is 0x1AEF, which is then XORed into the serial's hash.
    EXPECT_EQ(d.hash(), std::hash<std::string>{}("ABC123") ^ static_cast<size_t>(0x1A2B ^ 0x00C4));
    EXPECT_EQ(std::hash<VnUsbDevice>{}(d), d.hash());
    std::unordered_set<VnUsbDevice> set{d, dev(0x1A2B, 0x00C4, "ABC123"), dev(0x1A2B, 0x00C4, "ABC124")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(VnUsbDevice, Description)
{
    VnUsbDevice d(6, 7, "SN", "", "Cam-Pro");
    d.index = 3;
    d.hidPath = "h";
    d.uvcPath = "u";
    d.micPath = "m";
    d.sessionId = 18446744073709551615ULL;
    d.locationId = 4294967295u;
    d.uvcUniqueId = "0x1";
    // Set here but expected nowhere in the text, while the empty manufacturer still prints its
    // label.
    d.realProductId = 99;
    EXPECT_EQ(d.toString(),
              "VnUsbDevice(index: 3, vendorId: 6, productId: 7, serialNumber: SN, manufacturer: , product: Cam-Pro, "
              "hidPath: h, uvcPath: u, micPath: m, sessionId: 18446744073709551615, locationId: 4294967295, "
              "uvcUniqueId: 0x1)");
}

TEST(VnMicDevice, IdentityOrderHashDescription)
{
    VnMicDevice a("Mic", "42");
    VnMicDevice b("Mic", "42");
    b.index = 1;
    b.uid = "other";
    b.vendorId = 5;
    b.serialNumber = "x";
    EXPECT_EQ(a, b);
    EXPECT_NE(a, VnMicDevice("Mic", "43"));
    EXPECT_NE(a, VnMicDevice("Mic2", "42"));
    // Name outranks path, so "A" comes first although its path "9" is above "1".
    EXPECT_TRUE(VnMicDevice("A", "9") < VnMicDevice("B", "1"));
    EXPECT_TRUE(VnMicDevice("A", "1") < VnMicDevice("A", "10"));
    EXPECT_EQ(a.hash(), std::hash<std::string>{}("Mic") ^ std::hash<std::string>{}("42"));
    b.productId = 6;
    EXPECT_EQ(b.toString(), "VnMicDevice(index: 1, name: Mic, path: 42, vendorId: 5, productId: 6, serialNumber: x)");
}

TEST(VnRemoteDevice, IdentityOrderHash)
{
    VnRemoteDevice a(0x10, 0x20, "1-2-1.1", 0xFF00);
    VnRemoteDevice b(0x10, 0x20, "1-2-1.1", 0);
    b.index = 4;
    b.manuallyRemoved = true;
    EXPECT_EQ(a, b);  // usage page, index and the flag take no part
    EXPECT_NE(a, VnRemoteDevice(0x10, 0x20, "1-2-1.2", 0xFF00));
    EXPECT_NE(a, VnRemoteDevice(0x11, 0x20, "1-2-1.1", 0xFF00));
    EXPECT_TRUE(VnRemoteDevice(1, 2, "b", 0) < VnRemoteDevice(1, 3, "a", 0));
    EXPECT_TRUE(VnRemoteDevice(1, 2, "a", 0) < VnRemoteDevice(1, 2, "ab", 0));
    EXPECT_EQ(a.hash(), std::hash<std::string>{}("1-2-1.1") ^ static_cast<size_t>(0x10 ^ 0x20));
    // a and b are equivalent under the order, so the set keeps one of them plus the record with
    // path "0".
    std::set<VnRemoteDevice> ordered{a, b, VnRemoteDevice(0x10, 0x20, "0", 1)};
    EXPECT_EQ(ordered.size(), 2u);
}

TEST(VnUsbDevice, CarriedByQtMetaTypes)
{
    registerVnUsbDeviceMetaTypes();
    QList<VnUsbDevice> list{dev(1, 2, "a"), dev(3, 4, "b")};
    const QVariant v = QVariant::fromValue(list);
    EXPECT_EQ(v.value<QList<VnUsbDevice>>(), list);
    const QVariant one = QVariant::fromValue(dev(1, 2, "a"));
    EXPECT_TRUE(one == QVariant::fromValue(dev(1, 2, "a")));
    EXPECT_FALSE(one == QVariant::fromValue(dev(1, 2, "b")));
    EXPECT_TRUE(QMetaType::fromType<VnUsbDevice>().isValid());
}
