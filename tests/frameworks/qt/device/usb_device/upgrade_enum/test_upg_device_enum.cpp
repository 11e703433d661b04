// Boot-loader device enumeration against a fake chip library: the factory's table, the
// FIC760x search and the Sonix listing with the ids from each camera's flash.
#include "FakeSonixChip.h"
#include "VnUpgDeviceEnum.h"

#include <gtest/gtest.h>

namespace {

// Sets just the two ids and the kind, the fields these tests vary.
UsbSupportDevice row(quint16 vid, quint16 pid, UsbSupportKind kind)
{
    UsbSupportDevice d;
    d.vendorId = vid;
    d.productId = pid;
    d.kind = static_cast<quint16>(kind);
    return d;
}

// Holds two models under their normal ids and two boot-loader pairs, so a test can look for both
// kinds in one set.
const QSet<UsbSupportDevice> kSupported = {
    row(0x328F, 0x0151, UsbSupportKind::Normal),
    row(0x328F, 0x0210, UsbSupportKind::Normal),
    row(0x1D6B, 0x7609, UsbSupportKind::Upgrade),
    row(0x0C45, 0x6377, UsbSupportKind::Upgrade),
};

// Camera whose flash carries vid:pid at 0x40040.
FakeSonixChip::Camera sonix(uint16_t vid, uint16_t pid, uint32_t location, uint16_t realVid, uint16_t realPid,
                            const std::string& name)
{
    FakeSonixChip::Camera c;
    c.vendorId = vid;
    c.productId = pid;
    c.locationId = location;
    c.name = name;
    // Low byte first, vendor before product: 0x328F is stored as 0x8F, 0x32.
    c.flash[0x40040] = realVid & 0xFF;
    c.flash[0x40041] = realVid >> 8;
    c.flash[0x40042] = realPid & 0xFF;
    c.flash[0x40043] = realPid >> 8;
    return c;
}

}  // namespace

// Vendor and product have to match together: 0x7609 is known under 0x1D6B but gives no enumerator
// under 0x328F.
TEST(UpgDeviceEnumFactory, PicksTheEnumeratorByBootLoaderIds)
{
    struct Case {
        quint16 vid, pid;
        const char* kind;  // "fic", "sonix" or "" for none
    };
    const std::vector<Case> cases = {
        {0x1D6B, 0x1760, "fic"},   {0x1D6B, 0x7609, "fic"}, {0x1D6B, 0x7629, "fic"}, {0x1D6B, 0xC762, "fic"},
        {0x0C45, 0x6377, "sonix"}, {0x1D6B, 0x1234, ""},    {0x0C45, 0x6366, ""},    {0x328F, 0x7609, ""},
    };
    for (const auto& c : cases) {
        auto e = VnUpgDeviceEnumFactory::createUpgDeviceEnum(c.vid, c.pid);
        // The null test comes first. "other" equals none of the expected kinds, so an enumerator
        // of an unknown class fails the comparison.
        const std::string kind = !e                                             ? ""
                                 : dynamic_cast<Fic760xUpgDeviceEnum*>(e.get()) ? "fic"
                                 : dynamic_cast<SonixUpgDeviceEnum*>(e.get())   ? "sonix"
                                                                                : "other";
        EXPECT_EQ(kind, c.kind) << std::hex << c.vid << ":" << c.pid;
    }
}

// The search reports the model's product id, and the enumerator turns it into a device with the
// boot loader's ids and the model in realProductId.
TEST(Fic760xUpgDeviceEnum, ReportsTheSupportedModelAsTheBootLoaderDevice)
{
    FakeSonixChip chip;
    chip.install();
    auto e = VnUpgDeviceEnumFactory::createUpgDeviceEnum(0x1D6B, 0x1760);
    ASSERT_TRUE(e);

    EXPECT_TRUE(e->enumDevices(kSupported).isEmpty());  // no device in its boot loader
    chip.setFicDevice(std::make_pair(uint16_t{0x0999}, uint64_t{77}));
    EXPECT_TRUE(e->enumDevices(kSupported).isEmpty());  // a model not in the supported set

    chip.setFicDevice(std::make_pair(uint16_t{0x0210}, uint64_t{77}));
    const auto found = e->enumDevices(kSupported);
    ASSERT_EQ(found.size(), 1);
    const VnUsbDevice d = *found.begin();
    EXPECT_EQ(d.vendorId, 0x1D6B);
    // The reported id is 0x7609 although the enumerator was created for 0x1760.
    EXPECT_EQ(d.productId, 0x7609);
    EXPECT_EQ(d.realProductId, 0x0210);
    // The handle from the search is passed on unchanged.
    EXPECT_EQ(d.ficHandle, 77u);
    EXPECT_EQ(d.serialNumber, "");
    EXPECT_EQ(d.manufacturer, "");
    EXPECT_EQ(d.product, "");

    // An exception from the library and a missing table both end as an empty result, the same as
    // no device found.
    chip.setFailure("Fic760xGetDevices", FakeSonixChip::Fail::Throw);
    EXPECT_TRUE(e->enumDevices(kSupported).isEmpty());
    vnSetChipLibTable(nullptr);
    EXPECT_TRUE(e->enumDevices(kSupported).isEmpty());
}

// Five cameras are added and two remain. What decides is the pair in the flash at 0x40040, which
// has to be readable and in the supported set.
TEST(SonixUpgDeviceEnum, ListsCamerasWithTheMakersModelInTheirFlash)
{
    FakeSonixChip chip;
    chip.add(sonix(0x0C45, 0x6377, 0x01200000, 0x328F, 0x0151, "Boot"));
    auto broken = sonix(0x0C45, 0x6377, 0x01300000, 0x328F, 0x0210, "Broken");
    // The flash now ends at 0x40000, so the read at 0x40040 is out of range and fails.
    broken.flash.resize(0x40000);  // the real ids cannot be read
    chip.add(broken);
    // Listed although its USB ids are not those of a boot loader, because its flash names a
    // supported model.
    chip.add(sonix(0x328F, 0x0210, 0x01400000, 0x328F, 0x0210, "Running"));
    // The product 0x0151 is supported, but not under this vendor, so the camera is left out.
    chip.add(sonix(0x0C45, 0x6366, 0x01500000, 0x046D, 0x0151, "Other maker"));
    chip.add(sonix(0x0C45, 0x6377, 0x01600000, 0x328F, 0x0999, "Unknown model"));
    chip.install();
    auto e = VnUpgDeviceEnumFactory::createUpgDeviceEnum(0x0C45, 0x6377);
    ASSERT_TRUE(e);
    const auto found = e->enumDevices(kSupported);
    ASSERT_EQ(found.size(), 2);
    // The result is a set without a fixed order, so the devices are looked up by location.
    std::map<uint32_t, VnUsbDevice> byLocation;
    for (const auto& d : found)
        byLocation[d.locationId] = d;
    ASSERT_EQ(byLocation.count(0x01200000), 1u);
    ASSERT_EQ(byLocation.count(0x01400000), 1u);
    const auto& boot = byLocation[0x01200000];
    EXPECT_EQ(boot.vendorId, 0x0C45);
    EXPECT_EQ(boot.productId, 0x6377);
    EXPECT_EQ(boot.realProductId, 0x0151);
    EXPECT_EQ(boot.product, "Boot");
    EXPECT_EQ(boot.serialNumber, "");
    EXPECT_EQ(boot.manufacturer, "");
    EXPECT_EQ(byLocation[0x01400000].realProductId, 0x0210);

    // Without a table the same enumerator gives an empty set and keeps nothing from the earlier
    // search.
    vnSetChipLibTable(nullptr);
    EXPECT_TRUE(e->enumDevices(kSupported).isEmpty());
}
