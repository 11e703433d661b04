// The chip-library step: the USB layer's table reaches the Sonix library and the FIC760x
// boot-mode search, over simulated devices on one bus.
#include "ChipLibStartup.h"
#include "FicFixtures.h"
#include "SonixFixtures.h"
#include "VnChipLib.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ChipLibStartupTest, TableListsSonixWebcamAndBootModeFicCamera)
{
    QTemporaryDir boot;
    ASSERT_TRUE(vn::sim::simFicWriteBootLoaders(boot.path().toStdString()));
    qputenv("VN_FIC760X_BOOT_DIR", boot.path().toUtf8());
    EXPECT_EQ(chiplib::bootLoaderFolder(), boot.path());

    // One bus with a FIC760x camera that waits in boot mode and a Sonix webcam.
    fic_fixture::ChipBench fic;
    fic.chip->setBootBlockValid(false);
    fic.chip->powerOn();
    auto sonix = std::make_shared<vn::sim::SimSonixCamera>(sonix_fixture::config85());
    sonix->connect(fic.usb, fic.uvc);
    sonix->writeFlash(0, sonix_fixture::image85(1));
    sonix->powerOn();

    vn::startup::Step step = chiplib::chipLibraries();
    EXPECT_EQ(step.name, chiplib::kChipLibraries);
    ASSERT_TRUE(step.start());
    const auto table = vnChipLibTable();
    ASSERT_TRUE(table);
    for (bool set : {bool(table->sonixEnumCameras), bool(table->sonixRestart), bool(table->sonixGetDevDescriptor),
                     bool(table->sonixGetVersion), bool(table->sonixAsicRegisterRead),
                     bool(table->sonixAsicRegisterWrite), bool(table->sonixBlockEraseSF), bool(table->sonixBurnerFW),
                     bool(table->sonixReadFromSF), bool(table->sonixWriteToSF), bool(table->sonixSetStatusRegBitWP),
                     bool(table->sonixSetWriteProtectedSF), bool(table->fic760xGetDevices)})
        EXPECT_TRUE(set);

    scDevice_t found[8];
    uint32_t count = 0;
    ASSERT_TRUE(table->sonixEnumCameras(&count, found, 8));
    ASSERT_EQ(count, 1u);  // the FIC camera's extension unit carries another GUID
    EXPECT_EQ(found[0].productId, 0x636B);
    uint8_t serial[128] = {};
    ASSERT_TRUE(table->sonixGetDevDescriptor(&found[0], SC_PARAM_SERIAL_NUMBER, serial, 128, nullptr, 0));
    EXPECT_STREQ(reinterpret_cast<char*>(serial), "SN20240001");

    uint16_t realPid = 0;
    uint64_t handle = 0;
    ASSERT_TRUE(table->fic760xGetDevices(realPid, handle));
    EXPECT_EQ(realPid, 0x0123);
    EXPECT_NE(handle, 0u);
    FicCloseDevice(handle);

    step.stop();
    EXPECT_FALSE(vnChipLibTable());
    qunsetenv("VN_FIC760X_BOOT_DIR");
}
