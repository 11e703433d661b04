#pragma once

#include "StartupRunner.h"

#include <QByteArray>
#include <QString>

// Start-up of the firmware-upgrade framework: its settings (firmware-server hosts,
// signing key, an extra CA file), the factories of the upgrade table and the module's
// dependencies. Runs right after the device tables. Then the coordinator of firmware
// upgrades, made and installed before the first service that asks for it, and the upgrade
// session over it, bound to it and to the USB device manager when first asked for, as it
// was when it was made then; its stop half, near the end of the shutdown list, uninstalls
// and destroys the coordinator, then the session (which used to live until process end),
// which the coordinator's controllers may still reach while they stop.
struct AppContext;

namespace upgrade {

inline constexpr const char* kUpgradeModule = "upgrade module";
inline constexpr const char* kDeviceUpgradeManager = "device upgrade manager";

// What upgrade.json in the configuration folder may set; empty: the default stays.
struct UpgradeSettings {
    QString firmwareApiHost;
    QString webHost;
    QString testHost;
    QByteArray signingKey;
    QString extraCaFile;

    // Hosts are "name" or "name:port"; the key is 32 lower-case hex digits.
    static UpgradeSettings fromJson(const QByteArray& json);
    static QString filePath();
};

vn::startup::Step upgradeModule();
vn::startup::Step deviceUpgradeManager(AppContext& ctx);

}  // namespace upgrade
