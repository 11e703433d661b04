// Effect restore by its rule table, gimbal re-centre, image-parameter and factory resets.

#include "DeviceCapabilityConfig.h"
#include "DeviceControlManage.h"
#include "DeviceCtrlConfigHelper.h"
#include "DeviceModuleConfig.h"
#include "VideoDeviceManage.h"

#include <QDebug>

#include <vector>

namespace {

// Placement relative to sendResetUvc in restoreEffectParams. A setting that the reset would
// overwrite belongs in the later phase.
enum class RestorePhase {
    BeforeUvcReset = 0,
    AfterUvcReset = 1
};

// One effect the restore puts back; an empty action marks a capability that the UVC
// reset covers or that needs nothing.
struct EffectRestoreRule {
    // Bit mask matched against the model's capabilities; one shared bit is enough for the rule to
    // run.
    quint64 capability;
    RestorePhase phase;
    std::function<void(DeviceControlManage* control, const QString& deviceKey, DeviceType type)> action;
    // Written to the log when the rule runs. The pointer is not owned, so it should point to a
    // string literal.
    const char* note;
};

// Built once, on first use, and then read by both the restore and the coverage check. Within a
// phase the rules run in table order. A new capability under the effects module needs a row here,
// even one without an action, or it is reported as uncovered.
const std::vector<EffectRestoreRule>& effectRestoreRules()
{
    static const std::vector<EffectRestoreRule> rules = [] {
        const SquareInfo noArea{0, 0, 0, 0};
        std::vector<EffectRestoreRule> r;
        // The empty area is captured by value because the table outlives the local variable. The
        // command is queued like one from the user, so it is dropped if the model's default is
        // already the stored mode and that mode is subject to the comparison.
        r.push_back({CAP_METER, RestorePhase::BeforeUvcReset,
                     [noArea](DeviceControlManage* c, const QString& key, DeviceType type) {
                         const DeviceCtrlConfigHelper* helper = DeviceCtrlConfigHelper::Instance();
                         if (helper->isMeterModeAvailable(type))
                             c->sendSetMeterMode(key, helper->getDefaultMeterMode(type), noArea);
                     },
                     "metering mode to the model's default"});
        r.push_back({CAP_FOCUS_MODE, RestorePhase::BeforeUvcReset,
                     [noArea](DeviceControlManage* c, const QString& key, DeviceType type) {
                         const DeviceCtrlConfigHelper* helper = DeviceCtrlConfigHelper::Instance();
                         if (helper->isFocusModeAvailable(type))
                             c->sendSetFocusMode(key, helper->getDefaultFocusMode(type), noArea);
                     },
                     "focus mode to the model's default"});
        r.push_back(
            {CAP_HDR, RestorePhase::BeforeUvcReset,
             [](DeviceControlManage* c, const QString& key, DeviceType) { c->sendSetImageHdrSwitch(key, false); },
             "HDR off"});
        r.push_back(
            {CAP_LOW_LIGHT, RestorePhase::BeforeUvcReset,
             [](DeviceControlManage* c, const QString& key, DeviceType) { c->sendSetLowLightSwitch(key, false); },
             "low light off"});
        r.push_back({CAP_MULTI_SPECTRAL, RestorePhase::AfterUvcReset,
                     [](DeviceControlManage* c, const QString& key, DeviceType) { c->restoreMultiSpectral(key); },
                     "colour restoration on"});
        // After the UVC reset, which writes a fixed 50 or 60 Hz and would undo it.
        r.push_back({CAP_ANTI_FLICKER_AUTO, RestorePhase::AfterUvcReset,
                     [](DeviceControlManage* c, const QString& key, DeviceType) { c->sendSetPowerLineMode(key, true); },
                     "anti-flicker automatic"});
        // The rows without an action exist for their capability bits: allRuleCapabilities counts
        // them as handled, while the restore skips them, so their phase has no effect.
        r.push_back({CAP_FOCUS, RestorePhase::BeforeUvcReset, {}, "focus distance: the UVC reset"});
        r.push_back({CAP_UVC_PARAM, RestorePhase::BeforeUvcReset, {}, "standard parameters: the UVC reset"});
        r.push_back({CAP_ANTI_FLICKER, RestorePhase::BeforeUvcReset, {}, "anti-flicker frequency: the UVC reset"});
        r.push_back({CAP_UVC_ADVANCE, RestorePhase::BeforeUvcReset, {}, "advanced title: nothing"});
        r.push_back({CAP_EFFECTS_RESTORE, RestorePhase::BeforeUvcReset, {}, "restore button: nothing"});
        return r;
    }();
    return rules;
}

// Joins the bits of the whole table, including the rows without an action, since those are decided
// cases too.
quint64 allRuleCapabilities()
{
    quint64 mask = 0;
    for (const EffectRestoreRule& rule : effectRestoreRules())
        mask |= rule.capability;
    return mask;
}

QString hex(quint64 value)
{
    return QString::number(value, 16);
}

// Models whose gimbal re-centres by motor positions.
bool recentresByMotorPositions(DeviceType type)
{
    switch (quint32(type)) {
    case 0x00C0:
    case 0x00DD:
    case 0x0102:
    case 0x0118:
    case 0x0126: return true;
    default: return false;
    }
}

// The one model that resetCloud re-centres with a HID reset command in place of motor positions.
constexpr quint32 kGimbalResetModel = 0x0116;

}  // namespace

quint64 DeviceControlManage::capabilitiesOf(DeviceType type) const
{
    // An installed lookup replaces the built-in table completely; the two results are not merged.
    return capabilityLookup_ ? capabilityLookup_(type) : DeviceCapabilityConfig::Instance()->getCapabilities(type);
}

// Collects what the settings under the "effects" module require. The first module of that name
// decides, and its direct children alone are read, not deeper levels. Without such a module the
// result is 0, which makes restoreEffectParams skip each camera.
quint64 DeviceControlManage::effectsCapabilitySet() const
{
    const QList<DeviceModuleConfig> modules =
        moduleTree_ ? moduleTree_() : DeviceModuleManage::Instance()->getFullDeviceModules();
    for (const DeviceModuleConfig& module : modules) {
        if (module.value() != QLatin1String("effects"))
            continue;
        quint64 mask = 0;
        for (const DeviceModuleConfig& child : module.children())
            mask |= child.requiredCapabilities();
        return mask;
    }
    return 0;
}

// Returns the effect bits that no rule mentions, so 0 means the table is complete. With effects
// 0111 and rules 0101 in binary, the result is 0010.
quint64 DeviceControlManage::checkEffectRestoreRulesCoverage() const
{
    return effectsCapabilitySet() & ~allRuleCapabilities();
}

void DeviceControlManage::restoreMultiSpectral(const QString& deviceKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const auto& config = device->deviceCtrlConfig();
    // A missing config is treated like a switched-off setting: sending once too often is harmless
    // to the result, whereas skipping could leave it off.
    if ((!config || !config->isMultiSpectralOpen) && hid_)
        hid_->sendSetMultiSpectral(deviceKey, 1);
}

// Brings the effect settings back in three steps: the early rules, the UVC reset, then the rules
// that must outlast it. A model sharing no capability with the effects module is left alone, and
// so is not reset either.
void DeviceControlManage::restoreEffectParams(const QString& deviceKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const DeviceType type = device->deviceType();
    const quint64 caps = capabilitiesOf(type);
    const quint64 effectsSet = effectsCapabilitySet();
    const quint64 effectCaps = caps & effectsSet;
    if (effectCaps == 0) {
        qInfo().noquote() << "[DeviceControlManage] restoreEffectParams: no effects capability, skip."
                          << "deviceKey:" << deviceKey;
        return;
    }
    qInfo().noquote() << "[DeviceControlManage] restoreEffectParams: deviceKey:" << deviceKey
                      << "effectsCaps: 0x" + hex(effectCaps);
    // Capabilities of this model that have no rule. They cause a warning and nothing more, so the
    // remaining settings are still restored.
    const quint64 uncovered = effectCaps & ~allRuleCapabilities() & effectsSet;
    if (uncovered != 0)
        qWarning().noquote() << "[DeviceControlManage] restoreEffectParams: "
                                "效果能力未登记恢复规则，重置将漏掉它对应的参数，请在 effectRestoreRules() "
                                "补登记。caps: 0x" +
                                    hex(uncovered);
    const auto runPhase = [&](RestorePhase phase) {
        for (const EffectRestoreRule& rule : effectRestoreRules()) {
            // Compared with all the model's capabilities, not just those under the effects module,
            // so a rule also runs when its capability is missing from the module tree.
            if (rule.phase != phase || !rule.action || (caps & rule.capability) == 0)
                continue;
            qInfo().noquote() << "[DeviceControlManage] restoreEffectParams ->" << rule.note;
            rule.action(this, deviceKey, type);
        }
    };
    runPhase(RestorePhase::BeforeUvcReset);
    // Has to stand between the two phases: run later, it would overwrite the automatic
    // anti-flicker mode set by the second one.
    sendResetUvc(deviceKey);
    runPhase(RestorePhase::AfterUvcReset);
}

// Re-centres the gimbal by one of two routes, chosen by model: motor positions on either
// connection, or a HID reset over USB. For other models the call does nothing.
void DeviceControlManage::resetCloud(QString deviceKey)
{
    const auto device = findDevice(deviceKey);
    if (!device)
        return;
    const DeviceType type = device->deviceType();
    if (recentresByMotorPositions(type)) {
        sendSetMotorDefaultPos(deviceKey);
        const auto& config = device->deviceCtrlConfig();
        // Mode 1 is changed to 0 along with the re-centring. If no config is stored, the mode is
        // unknown and no mode command is sent.
        if (config && config->deviceMode == DeviceMode(1))
            sendSetDeviceMode(deviceKey, DeviceMode(0));
        return;
    }
    if (quint32(type) == kGimbalResetModel) {
        if (device->connectedType() == USB_CONNECTED) {
            if (hid_)
                hid_->sendResetGimbal(deviceKey);
        } else {
            qWarning().noquote() << "[DeviceControlManage] resetCloud: gimbal reset protocol requires USB, deviceKey:"
                                 << deviceKey;
        }
    }
}

// Over Wi-Fi one command does the reset, while over USB it takes two calls, the commit coming
// after the reset. An unknown key has no connection type and matches neither branch.
void DeviceControlManage::sendResetUvc(const QString& deviceKey)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == WIFI_CONNECTED) {
        if (net_)
            net_->sendResetUvc(deviceKey);
    } else if (type == USB_CONNECTED && uvcParams_) {
        uvcParams_->resetUvc(deviceKey);
        uvcParams_->commitSonixReset(deviceKey);
    }
}

// Over USB the image parameters are reset first, then the device, and the Sonix commit follows
// both. Each service is tested separately, so a missing one leaves out its own steps and the
// others keep their order.
void DeviceControlManage::resetFactory(const QString& deviceKey)
{
    const auto type = connectedTypeOf(deviceKey);
    if (type == USB_CONNECTED) {
        if (uvcParams_)
            uvcParams_->resetUvc(deviceKey);
        if (hid_)
            hid_->sendResetFactory(deviceKey);
        if (uvcParams_)
            uvcParams_->commitSonixReset(deviceKey);
        // Asks for the HDR state after the reset, as the value held from before may no longer be
        // true.
        if (hid_)
            hid_->sendGetImageHdrSwitch(deviceKey);
    } else if (type == WIFI_CONNECTED && net_) {
        // The same order as over USB: image parameters before the device as a whole.
        net_->sendResetUvc(deviceKey);
        net_->sendResetFactory(deviceKey);
    }
}
