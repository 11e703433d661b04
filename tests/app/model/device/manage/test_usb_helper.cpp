/*
 * Checks how a device type is derived from a product id and from a camera key. The key lookup goes
 * through the USB manager and uses the real product id only when no HID channel is present.
 */
#include "RegistryFakes.h"
#include "UsbHelperManage.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

TEST(UsbHelperManage, TypeByPid)
{
    vn::test::LogCapture logs;
    // Only 0x1760 is mapped, to 0xEF; the other ids are returned unchanged. That one mapping is
    // logged with the decimal id, 5984.
    const std::pair<quint16, quint32> rows[] = {{0x1760, 0xEF}, {0x00EF, 0xEF}, {0x00C4, 0xC4}, {0xFFFF, 0xFFFF}};
    for (const auto& [pid, type] : rows)
        EXPECT_EQ(static_cast<quint32>(UsbHelperManage::generateDeviceTypeByPid(pid)), type) << pid;
    EXPECT_EQ(logs.count("UsbHelperManage::generateDeviceTypeByPid: 5984"), 1);
}

TEST(UsbHelperManage, TypeByKey)
{
    struct Row {
        const char* name;
        quint16 pid, realPid;
        bool channel;
        quint32 type;
    };
    const Row rows[] = {
        {"channel: product id even with a real product id", 0x00C4, 0x00DD, true, 0xC4},
        {"no channel: the real product id", 0x1760, 0x00DD, false, 0xDD},
        {"no channel, no real product id: the boot loader's model", 0x1760, 0, false, 0xEF},
        {"channel: the boot loader's model", 0x1760, 0x00DD, true, 0xEF},
    };
    for (const auto& r : rows) {
        auto usb = std::make_shared<FakeUsb>();
        usb->plug(r.pid, "SN1", 2, "cam", r.realPid);
        usb->hidChannel = r.channel;
        UsbHelperManage helper(usb);
        const QString key = VideoDeviceManage::generateUniqueSn(0x328F, r.pid, "SN1", r.realPid);
        EXPECT_EQ(static_cast<quint32>(helper.generateDeviceType(key)), r.type) << r.name;
    }
    // One camera is plugged in, so the first lookup fails on the key and not on an empty list. A
    // null manager gives the same unknown type and the same log line, hence a count of two.
    auto usb = std::make_shared<FakeUsb>();
    usb->plug(0x00C4, "SN1", 2);
    vn::test::LogCapture logs;
    EXPECT_EQ(UsbHelperManage(usb).generateDeviceType("absent"), kUnknownDeviceType);
    EXPECT_EQ(UsbHelperManage(nullptr).generateDeviceType("absent"), kUnknownDeviceType);
    EXPECT_EQ(logs.count("not getUsbDeviceByDeviceKey"), 2);
}
