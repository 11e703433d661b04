#include "SupportDeviceConfig.h"

namespace {

struct UpgradeRow {
    quint32 productId;
    quint32 controllerKind;
    quint32 clientServiceKind;
    quint32 fic760xParam;
    quint32 fileCount;
    const char* releasePath;
};

// The upgrade table, in its fixed order.
constexpr UpgradeRow kUpgradeRows[] = {
    {0x00C8, 1, 4, 0xFFFFFFFF, 5, "/api/v3/firmware/models/Kessa"},
    {0x00C7, 1, 4, 0xFFFFFFFF, 5, "/api/v3/firmware/models/Kessa-Plus"},
    {0x00C0, 2, 4, 0xFFFFFFFF, 7, "/api/v3/firmware/models/Dravik"},
    {0x0118, 2, 4, 0xFFFFFFFF, 7, "/api/v3/firmware/models/Dravik-2K"},
    {0x0116, 3, 4, 0xFFFFFFFF, 6, "/api/v3/firmware/models/R4720"},
    {0x00E1, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/morrin4k_dual/device_upgrade_morrin4k_dual.json"},
    {0x0137, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-Dual-0137"},
    {0x0111, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/q71t4k_dual/device_upgrade_q71t4k_dual.json"},
    {0x00EF, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/orvel_light/device_upgrade_orvel_light.json"},
    {0x00FD, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/tessal4k_dual/device_upgrade_tessal4k_dual.json"},
    {0x0101, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/kessa_dual/device_upgrade_kessa_dual.json"},
    {0x00F1, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/p220_ultra/device_upgrade_p220_ultra.json"},
    {0x0134, 0, 3, 0x51000, 1, "/api/v3/firmware/models/P220-Ultra-SR"},
    {0x00E9, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_P220_2K_FIC7606_NEW.json"},
    {0x013A, 0, 3, 0x51000, 1, "/api/v3/firmware/models/P220-2K-013A"},
    {0x00E8, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Tessal_FIC7606_NEW.json"},
    {0x013C, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Tessal-013C"},
    {0x00ED, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_P220_AF_NEW.json"},
    {0x00EB, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Tessal_4K_NEW.json"},
    {0x00E5, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Morrin_4K_NEW.json"},
    {0x0136, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-0136"},
    {0x0153, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-0153"},
    {0x00EC, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_P220_4K_FIC760X_NEW.json"},
    {0x013B, 0, 3, 0x51000, 1, "/api/v3/firmware/models/P220-4K-013B"},
    {0x0125, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-Light"},
    {0x00E6, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Orvel_NEW.json"},
    {0x0110, 0, 0, 0x51000, 1, "/device_software/X781/device_upgrade_X781.json"},
    {0x00F3, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Morrin_4K_7605.json"},
    {0x00DD, 4, 3, 0xFFFFFFFF, 10, "/api/v3/firmware/models/R4710"},
    {0x0126, 4, 3, 0xFFFFFFFF, 10, "/api/v3/firmware/models/DRAVIK-Wireless"},
    {0x0105, 6, 3, 0xFFFFFFFF, 1, "/api/v3/firmware/models/P220-Ultra-WH"},
    {0x0128, 0, 3, 0x51000, 1, "/api/v3/firmware/models/R6831"},
    {0x00FC, 5, 3, 0xFFFFFFFF, 1, "/api/v3/firmware/models/R6830"},
    {0x0135, 0, 3, 0x71000, 1, "/api/v3/firmware/models/P220-Ultra-X"},
    {0x012C, 0, 3, 0x71000, 1, "/api/v3/firmware/models/P220-Ultra-X-012C"},
    {0x012D, 0, 3, 0x51000, 1, "/api/v3/firmware/models/OrvelLX"},
    {0x014E, 0, 3, 0x51000, 1, "/api/v3/firmware/models/OrvelL"},
    {0x013E, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Tessal-4K-Dual-013E"},
    {0x013F, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Q71T-4K-Dual-013F"},
    {0x0140, 7, 3, 0xFFFFFFFF, 1, "/api/v3/firmware/models/P210-0140"},
};

UpgradeHosts& hostsRef()
{
    static UpgradeHosts h;
    return h;
}

}  // namespace

QString SupportDeviceConfig::testPathForReleasePath(const QString& releasePath)
{
    static const QString api = QStringLiteral("/api/v3/firmware/models/");
    static const QString studio = QStringLiteral("/device_software/VANTREL_STUDIO/");
    static const QString software = QStringLiteral("/device_software/");
    if (releasePath.startsWith(api)) {
        return releasePath.mid(4);  // drops "/api"
    }
    if (releasePath.startsWith(studio)) {
        const QString rest = releasePath.mid(studio.size());  // folder/file
        if (rest.count(QLatin1Char('/')) == 1) {
            return QLatin1Char('/') + rest;
        }
    }
    if (releasePath.startsWith(software)) {
        return QStringLiteral("/VantrelLink_device_json_3_0/") + releasePath.section(QLatin1Char('/'), -1);
    }
    return {};
}

void SupportDeviceConfig::setUpgradeHosts(const UpgradeHosts& hosts) { hostsRef() = hosts; }

QList<UpgradeDeviceConfig> SupportDeviceConfig::upgradeDeviceTable()
{
    const UpgradeHosts& h = hostsRef();
    QList<UpgradeDeviceConfig> list;
    for (const UpgradeRow& r : kUpgradeRows) {
        UpgradeDeviceConfig c;
        c.productId = r.productId;
        c.controllerKind = r.controllerKind;
        c.clientServiceKind = r.clientServiceKind;
        c.fic760xParam = r.fic760xParam;
        c.fileCount = r.fileCount;
        const QString path = QString::fromUtf8(r.releasePath);
        const bool api = path.startsWith(QLatin1String("/api/"));
        c.releaseUrl = QStringLiteral("https://") + (api ? h.firmwareApiHost : h.webHost) + path;
        // The test server: 8383 for the firmware API, 8080 for files; HTTPS like release,
        // since firmware only ever comes over a verified connection.
        c.testUrl =
            QStringLiteral("https://%1:%2%3")
                .arg(h.testHost, api ? QStringLiteral("8383") : QStringLiteral("8080"), testPathForReleasePath(path));
        list.append(c);
    }
    return list;
}
