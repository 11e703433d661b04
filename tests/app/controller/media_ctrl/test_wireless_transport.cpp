// The transport rule of network cameras: model table and the once-read switch.

#include "WirelessTransport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Set before anything reads it.
const bool kSwitchSet = (setenv("VNS_VNTP_TEST_R4710_ID", "SN-R4710-7", 1), true);

DeviceType type(quint32 v)
{
    return toDeviceType(v);
}

}  // namespace

// Rows pair a device type, model and id with the expected answer. Type 0x0117 passes with an empty
// model and id, yet fails for R4710 without the id. Type 0xFFFF needs a model to go on: R4721
// alone passes, while r4721, R4722 and an empty model fail.
TEST(WirelessTransport, ModelTable)
{
    // The variable is set during static initialization, before any test body runs, so the rule's
    // single read finds the id in place.
    ASSERT_TRUE(kSwitchSet);
    struct Row {
        quint32 type;
        const char16_t* model;
        const char16_t* id;
        bool vntp;
    };
    // Ids compare exactly, including case: SN-R4710-7 passes for 0x00DD while sn-r4710-7 and
    // SN-R4710-8 do not. The id does not rescue a wrong pairing either, as 0x00DD with R4721 stays
    // false.
    const Row rows[] = {
        {0x0117, u"R4721", u"", true},
        {0x0117, u"", u"", true},
        {0x0117, u"R4721", u"SN-R4710-7", true},
        {0x0117, u"R4710", u"", false},
        {0x00DD, u"R4710", u"SN-R4710-7", true},
        {0x0126, u"R4710", u"SN-R4710-7", true},
        {0x00DD, u"", u"SN-R4710-7", true},
        {0x00DD, u"R4710", u"SN-R4710-8", false},
        {0x00DD, u"R4710", u"sn-r4710-7", false},
        {0x0126, u"R4710", u"", false},
        {0x00DD, u"R4721", u"SN-R4710-7", false},
        {0xFFFF, u"R4721", u"", true},
        {0xFFFF, u"r4721", u"", false},
        {0xFFFF, u"R4710", u"SN-R4710-7", true},
        {0xFFFF, u"R4710", u"SN-R4710-8", false},
        {0xFFFF, u"", u"SN-R4710-7", false},
        {0xFFFF, u"R4722", u"", false},
        {0x00C0, u"R4721", u"SN-R4710-7", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WirelessTransport::matchesVntpDevice(type(r.type), QStringView(r.model), QStringView(r.id)), r.vntp)
            << std::hex << r.type << " " << QString::fromUtf16(r.model).toStdString() << " "
            << QString::fromUtf16(r.id).toStdString();
}

TEST(WirelessTransport, SwitchIsReadOnce)
{
    ASSERT_TRUE(kSwitchSet);
    // This call makes sure the id has been read before the variable changes below. Without it,
    // running this test alone could make SN-OTHER the first value read.
    EXPECT_TRUE(WirelessTransport::matchesVntpDevice(type(0x00DD), u"R4710", u"SN-R4710-7"));
    setenv("VNS_VNTP_TEST_R4710_ID", "SN-OTHER", 1);
    EXPECT_TRUE(WirelessTransport::matchesVntpDevice(type(0x00DD), u"R4710", u"SN-R4710-7"));
    EXPECT_FALSE(WirelessTransport::matchesVntpDevice(type(0x00DD), u"R4710", u"SN-OTHER"));
    EXPECT_EQ(WirelessTransport::testR4710Id(), QStringLiteral("SN-R4710-7"));
    // Puts the environment back for whatever runs later in the same process.
    setenv("VNS_VNTP_TEST_R4710_ID", "SN-R4710-7", 1);
}

TEST(WirelessTransport, IndexWithoutNetworkDeviceIsNotVntp)
{
    EXPECT_FALSE(WirelessTransport::usesVntp(3)) << "a USB index";
    EXPECT_FALSE(WirelessTransport::usesVntp(0x80000005u)) << "a network index no device has";
}
