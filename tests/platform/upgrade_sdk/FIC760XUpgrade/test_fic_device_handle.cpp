// The handle layer over a scripted controller.
#include "FicDeviceHandle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for a camera: a test sets `answer` and `connected` to choose how it behaves, and reads
// `calls` to see what the handle layer passed down.
class FakeController final : public FicController {
public:
    bool connected = true;
    int32_t answer = kFicIOReturnSuccess;
    std::vector<std::pair<std::string, uint8_t>> calls;

    std::string deviceName() const override { return "cam"; }
    std::string serialNumber() const override { return "sn"; }
    uint32_t locationId() const override { return 7; }
    uint16_t vendorId() const override { return 0x1D6B; }
    uint16_t productId() const override { return 0x7609; }
    bool isConnected() const override { return connected; }
    // Records the name and request as they arrive, after the handle layer has worked on them. The
    // data is left untouched, so tests judge only the result and the status.
    int32_t transferExtensionControl(const std::string& name, uint8_t request, uint8_t*, uint16_t) override
    {
        calls.emplace_back(name, request);
        return answer;
    }
};

}  // namespace

TEST(FicHandleTest, HandlesAreNeverReused)
{
    auto a = std::make_shared<FakeController>();
    // A null controller gives handle 0 and uses up no number, as the next handle is still 1.
    EXPECT_EQ(FicCreateDeviceHandle(nullptr), 0u);
    const FicDeviceHandle first = FicCreateDeviceHandle(a);
    const FicDeviceHandle second = FicCreateDeviceHandle(a);
    // The exact values 1, 2 and 3 need a process in which no handle was made before, so this test
    // has to run ahead of the others that create some.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    FicCloseDevice(first);
    EXPECT_EQ(FicGetDeviceStatus(first), kFicStatusNotHandle);
    EXPECT_EQ(FicCreateDeviceHandle(a), 3u);
}

TEST(FicHandleTest, ReferencesCountHolders)
{
    auto a = std::make_shared<FakeController>();
    const FicDeviceHandle h = FicCreateDeviceHandle(a);
    // Creating counts as the first holder and this as the second, so the handle survives one close
    // and ends with the next.
    ASSERT_TRUE(FicRetainDevice(h));
    FicCloseDevice(h);
    EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusUsable);
    FicCloseDevice(h);
    EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusNotHandle);
    EXPECT_FALSE(FicRetainDevice(h));
    EXPECT_EQ(a.use_count(), 1);  // the controller was released with the entry
}

TEST(FicHandleTest, BadRequestsLeaveStatusFour)
{
    auto a = std::make_shared<FakeController>();
    const FicDeviceHandle h = FicCreateDeviceHandle(a);
    uint8_t b[4] = {};
    // One fault per case: length 0, a length of 65536 that does not fit the controller's 16-bit
    // length, an unknown operation, an empty name and no buffer.
    struct Case {
        const char* text;
        char op;
        uint32_t length;
        uint8_t* data;
    } cases[] = {
        {"ver", 's', 0, b}, {"ver", 's', 65536, b}, {"ver", 'x', 2, b}, {"", 's', 2, b}, {"ver", 's', 2, nullptr}};
    for (const Case& c : cases) {
        EXPECT_FALSE(FicTransferDevice(h, c.text, c.op, c.length, c.data));
        EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusBadRequest);
        // A good transfer sets the status back to usable, so each bad request has to set it anew.
        ASSERT_TRUE(FicTransferDevice(h, "ver", 'g', 2, b));
        EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusUsable);
    }
    // A bad argument reported by the controller gives the same status as a request refused by the
    // handle layer. Another error code counts as a failed transfer.
    a->answer = kFicIOReturnBadArgument;
    EXPECT_FALSE(FicTransferDevice(h, "ver", 'g', 2, b));
    EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusBadRequest);
    a->answer = int32_t(0xE00002ED);
    EXPECT_FALSE(FicTransferDevice(h, "ver", 'g', 2, b));
    EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusTransferFailed);
}

TEST(FicHandleTest, NamesAndRequests)
{
    auto a = std::make_shared<FakeController>();
    const FicDeviceHandle h = FicCreateDeviceHandle(a);
    uint8_t b[2] = {};
    ASSERT_TRUE(FicTransferDevice(h, "dat_stop=0x44", 's', 1, b));
    ASSERT_TRUE(FicTransferDevice(h, "DAT_STOP", 'g', 1, b));
    ASSERT_TRUE(FicTransferDevice(h, "Dat_Data", 'l', 2, b));
    // The name is cut at '=' and put in lower case. The operations 's', 'g' and 'l' become the
    // requests 0x01, 0x81 and 0x85.
    const std::vector<std::pair<std::string, uint8_t>> expected = {
        {"dat_stop", 0x01}, {"dat_stop", 0x81}, {"dat_data", 0x85}};
    EXPECT_EQ(a->calls, expected);
}

TEST(FicHandleTest, UnplugIsForGood)
{
    // The value 0 stands for the case without a failing transfer: there the status query itself
    // must notice that the controller is no longer connected. In the other two `connected` stays
    // true and the error code alone ends the handle.
    for (int32_t failure : {kFicIOReturnNoDevice, kFicIOReturnNotAttached, 0}) {
        auto a = std::make_shared<FakeController>();
        const FicDeviceHandle h = FicCreateDeviceHandle(a);
        uint8_t b[2] = {};
        if (failure) {
            a->answer = failure;
            EXPECT_FALSE(FicTransferDevice(h, "ver", 'g', 2, b));
        } else {
            a->connected = false;
        }
        EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusDisconnected);
        // The same camera back on the bus does not revive the handle.
        a->connected = true;
        a->answer = kFicIOReturnSuccess;
        EXPECT_FALSE(FicTransferDevice(h, "ver", 'g', 2, b));
        EXPECT_EQ(FicGetDeviceStatus(h), kFicStatusDisconnected);
        uint16_t vid = 0, pid = 0;
        EXPECT_FALSE(FicGetDeviceIds(h, &vid, &pid));
        FicCloseDevice(h);
    }
}
