// "deviceBackdoor.json" reader and its application to the device tables on
// arbitrary bytes: no crash; only valid, distinct mappings are registered; the
// built-in rows never change; an applied mapping answers as its template.
#include "BackdoorDeviceConfig.h"
#include "FuzzQuiet.h"
#include "SupportDeviceConfig.h"

#include <QJsonDocument>
#include <QSet>

// Loads each input as a list of device mappings, applies it to the support tables and checks the
// outcome from both sides. The mapped entries are compared with their template rows first, then
// the built-in rows with their own flags. Both configuration classes keep static state, so each
// input starts with a reset.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vn::fuzz::check;
    const QJsonDocument doc = QJsonDocument::fromJson(vn::fuzz::bytesOf(data, size));

    BackdoorDeviceConfig::reset();
    SupportDeviceConfig::reset();
    // The order matters: the tables are initialised and the mappings loaded before
    // applyBackdoorDevices brings the two together.
    SupportDeviceConfig::initSupportDeviceConfig();
    BackdoorDeviceConfig::loadDocument(doc);
    SupportDeviceConfig::applyBackdoorDevices();

    const QList<UsbSupportDevice>& table = SupportDeviceConfig::supportDeviceTable();
    // Product ids of the table's own rows, used below to tell a mapping that collides with a
    // built-in device from one that adds a device.
    QSet<quint32> builtIn;
    for (const UsbSupportDevice& row : table) {
        builtIn.insert(row.productId);
    }

    QSet<quint32> pids;
    qsizetype applied = 0;
    for (const BackdoorDeviceEntry& e : BackdoorDeviceConfig::entries()) {
        check(e.vid != 0 && e.pid != 0 && e.templatePid != 0, "registered ids are valid");
        check(quint32(e.templatePid) <= 0xFFFF, "template is a 16-bit id");
        check(quint32(e.templatePid) != e.pid, "a pid never maps onto itself");
        check(!pids.contains(e.pid), "a pid is registered once");
        pids.insert(e.pid);
        const DeviceType type = toDeviceType(e.pid);
        check(BackdoorDeviceConfig::isBackdoorDevice(type), "a registered pid is a mapped device");
        check(BackdoorDeviceConfig::resolveTemplate(type) == e.templatePid, "a pid resolves to its template");
        // A mapping onto a built-in pid, or one whose type is still unknown after the apply step,
        // does not count as applied. The checks above hold for it all the same.
        if (builtIn.contains(e.pid) || SupportDeviceConfig::isUnknownDeviceType(type)) {
            continue;
        }
        // Applied: answers with the protocol of the row it was copied from.
        ++applied;
        // Stays null when the template pid has no row in the table, and the flag comparison is
        // then skipped. The first matching row wins.
        const UsbSupportDevice* tmpl = nullptr;
        for (const UsbSupportDevice& row : table) {
            if (row.productId == quint32(e.templatePid)) {
                tmpl = &row;
                break;
            }
        }
        if (tmpl) {
            check(SupportDeviceConfig::isSupportUpgradeDevice(type) == bool(tmpl->flags & SUPPORT_UPGRADE),
                  "an applied pid has its template's flags");
        }
        // Not every device has an upgrade row, so the pid is checked only where one is returned.
        if (const auto up = SupportDeviceConfig::upgradeConfig(type)) {
            check(up->productId == e.pid, "a copied upgrade row carries the mapped pid");
        }
    }
    check(BackdoorDeviceConfig::isEmpty() == BackdoorDeviceConfig::entries().isEmpty(), "isEmpty matches the list");

    // The built-in rows keep their own rows whatever the file maps.
    for (const UsbSupportDevice& row : table) {
        const DeviceType type = toDeviceType(row.productId);
        check(SupportDeviceConfig::isSupportUpgradeDevice(type) == bool(row.flags & SUPPORT_UPGRADE),
              "built-in rows are never replaced");
    }
    const QList<UsbSupportDevice> listed = SupportDeviceConfig::getSupportDevices();
    // A lower bound only: with two applied mappings the list must be at least two longer than the
    // table.
    check(listed.size() >= table.size() + applied, "the supported list holds every applied mapping");
    return 0;
}
