/*
 * Holds two tables, one for metering and one for focus, that map a device type to its supported
 * modes and default mode. The constructor fills both from short row lists, and every query by type
 * first resolves the type to its template and then looks that up. The yes-or-no queries are built
 * on the set queries, so a type without a row has no modes and counts as unavailable.
 */
#include "DeviceCtrlConfigHelper.h"

#include "BackdoorDeviceConfig.h"

namespace {

// One row covers several product ids that share the same modes; defaultMode should be one of the
// listed modes, as fill does not check it.
struct ModeRow {
    QList<quint32> types;
    QList<quint8> modes;
    quint8 defaultMode;
};

void fill(QMap<DeviceType, DeviceCtrlConfigHelper::ModeConfig>& map, const QList<ModeRow>& rows)
{
    // Each row is turned into one ModeConfig, which is then stored under every id of the row. The
    // row for 0x00C6, 0x00C7 and 0x00C8 yields three entries, each with modes 0 and 1 and default
    // 0. An id repeated in a later row would replace the earlier entry.
    for (const ModeRow& row : rows) {
        DeviceCtrlConfigHelper::ModeConfig cfg;
        for (quint8 m : row.modes) {
            cfg.supportedModes.insert(FocusMode(m));
        }
        cfg.defaultMode = FocusMode(row.defaultMode);
        for (quint32 t : row.types) {
            map.insert(toDeviceType(t), cfg);
        }
    }
}

DeviceCtrlConfigHelper* makeTable()
{
    return new DeviceCtrlConfigHelper();
}

// constinit guarantees initialisation at compile time, so code running during static
// initialisation can already use the holder.
constinit vn::Installed<DeviceCtrlConfigHelper> g_installed{"DeviceCtrlConfigHelper", &makeTable};

}  // namespace

DeviceCtrlConfigHelper* DeviceCtrlConfigHelper::Instance()
{
    return g_installed.get();
}

vn::Installed<DeviceCtrlConfigHelper>& DeviceCtrlConfigHelper::installed()
{
    return g_installed;
}

DeviceCtrlConfigHelper::DeviceCtrlConfigHelper()
{
    initMeterModeConfigs();
    initFocusModeConfigs();
}

// The two tables are independent: 0x00DD has a row here but none for focus, and 0x0116 has one for
// focus but none here.
void DeviceCtrlConfigHelper::initMeterModeConfigs()
{
    fill(meterModeConfigs, {
                               {{0x00DD}, {0, 3, 4}, 3},
                               {{0x0126}, {0, 3, 4}, 3},
                               {{0x00C6, 0x00C7, 0x00C8}, {0, 1}, 0},
                               {{0x00FC}, {0, 1, 2}, 0},
                               {{0x0128}, {0, 2}, 0},
                           });
}

void DeviceCtrlConfigHelper::initFocusModeConfigs()
{
    fill(focusModeConfigs, {
                               {{0x00FC}, {0, 1, 2}, 0},
                               {{0x0128}, {0, 2}, 0},
                               {{0x0116}, {0, 1, 2}, 1},
                           });
}

// Searches with the resolved template, so a mapped product id needs no row of its own. constFind
// gives constEnd when there is no row, which each caller tests before it reads the entry.
#define VN_LOOKUP(map, type) map.constFind(BackdoorDeviceConfig::resolveTemplate(type))

QSet<FocusMode> DeviceCtrlConfigHelper::getSupportedMeterModes(const DeviceType& type) const
{
    auto it = VN_LOOKUP(meterModeConfigs, type);
    return it == meterModeConfigs.constEnd() ? QSet<FocusMode>() : it->supportedModes;
}

QSet<FocusMode> DeviceCtrlConfigHelper::getSupportedFocusModes(const DeviceType& type) const
{
    auto it = VN_LOOKUP(focusModeConfigs, type);
    return it == focusModeConfigs.constEnd() ? QSet<FocusMode>() : it->supportedModes;
}

// Mode 0 is returned for a type without a row but is also a real default, so only
// isMeterModeAvailable tells the two cases apart.
FocusMode DeviceCtrlConfigHelper::getDefaultMeterMode(const DeviceType& type) const
{
    auto it = VN_LOOKUP(meterModeConfigs, type);
    return it == meterModeConfigs.constEnd() ? FocusMode(0) : it->defaultMode;
}

FocusMode DeviceCtrlConfigHelper::getDefaultFocusMode(const DeviceType& type) const
{
    auto it = VN_LOOKUP(focusModeConfigs, type);
    return it == focusModeConfigs.constEnd() ? FocusMode(0) : it->defaultMode;
}

bool DeviceCtrlConfigHelper::isMeterModeSupported(const DeviceType& type, const FocusMode& mode) const
{
    return getSupportedMeterModes(type).contains(mode);
}

bool DeviceCtrlConfigHelper::isFocusModeSupported(const DeviceType& type, const FocusMode& mode) const
{
    return getSupportedFocusModes(type).contains(mode);
}

bool DeviceCtrlConfigHelper::isMeterModeAvailable(const DeviceType& type) const
{
    return !getSupportedMeterModes(type).isEmpty();
}

bool DeviceCtrlConfigHelper::isFocusModeAvailable(const DeviceType& type) const
{
    return !getSupportedFocusModes(type).isEmpty();
}

// Lists the ids that have a row, in key order; an id that merely resolves to one of them is not
// included.
QList<DeviceType> DeviceCtrlConfigHelper::getMeterModeSupportedDeviceTypes() const { return meterModeConfigs.keys(); }

QList<DeviceType> DeviceCtrlConfigHelper::getFocusModeSupportedDeviceTypes() const { return focusModeConfigs.keys(); }

#undef VN_LOOKUP
