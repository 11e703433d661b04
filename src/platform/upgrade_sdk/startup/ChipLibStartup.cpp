/*
 * Builds two start-up steps, each a name with a start and a stop function. The first one's start
 * fills a function table and publishes it last, and its stop withdraws the table before the
 * controller source. The second keeps its object in a slot that the caller owns.
 */
#include "ChipLibStartup.h"

#include "Fic760xUpgradeControl.h"
#include "FicUvcControllers.h"
#include "SonixCam.h"
#include "SonixCamera.h"
#include "VnChipLib.h"

#include <QDir>
#include <QStandardPaths>

namespace chiplib {

QString bootLoaderFolder()
{
    // An empty setting counts as unset and falls through to the data folder.
    const QString set = qEnvironmentVariable("VN_FIC760X_BOOT_DIR");
    if (!set.isEmpty())
        return QDir::cleanPath(set);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/VANTREL STUDIO/fic760x-boot");
}

vn::startup::Step chipLibraries()
{
    return {kChipLibraries,
            [] {
                ficUseUvcControllers();
                FicSetBootLoaderFolder(bootLoaderFolder().toStdString());
                auto table = std::make_shared<VnChipLibTable>();
                sonixFillChipLibTable(*table);
                // Both outputs are written even when nothing is found, so a caller must go by the
                // returned flag.
                table->fic760xGetDevices = [](uint16_t& realProductId, uint64_t& handle) {
                    quint16 pid = 0;
                    FicDeviceHandle h = 0;
                    const bool found = Fic760xUpgradeControl::getFic760xDevices(pid, h);
                    realProductId = pid;
                    handle = h;
                    return found;
                };
                vnSetChipLibTable(table);
                return true;
            },
            [] {
                vnSetChipLibTable(nullptr);
                FicSetControllerSource({});
            }};
}

// Both functions hold slot by reference, so it must outlive the step.
vn::startup::Step sonixCameras(std::unique_ptr<sonix::CameraManager>& slot)
{
    return {kSonixCameras,
            [&slot] {
                vn::installOwned(slot, std::make_unique<sonix::CameraManager>());
                return true;
            },
            [&slot] { sonix::uninstallCameras(slot); }};
}

}  // namespace chiplib
