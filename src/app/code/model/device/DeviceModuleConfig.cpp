/*
 * Builds the tree of groups and panels for the device page and decides which nodes a device type
 * may see. The manager's constructor fills the tree: each group is made with its leaves, and each
 * leaf carries a capability mask. isDeviceSupported then walks a node downwards, asking the
 * capability table for leaves with a mask and the type list for leaves without one. Callers of
 * getFullDeviceModules receive the whole tree and do the filtering themselves through that method.
 */
#include "DeviceModuleConfig.h"

void DeviceModuleConfig::addPermissionDeviceType(DeviceType type)
{
    // Keeps the list free of duplicates when types are added singly; setPermissionDeviceTypes
    // stores its list as given.
    if (!permissionDeviceTypes_.contains(type)) {
        permissionDeviceTypes_.append(type);
    }
}

// Mask and mode are set together because the mode has a meaning only for its mask. A mask of 0
// switches the capability test off and leaves the decision to the type list.
void DeviceModuleConfig::setRequiredCapabilities(quint64 mask, CapabilityMatchMode mode)
{
    requiredCapabilities_ = mask;
    capabilityMatchMode_ = mode;
}

bool DeviceModuleConfig::isDeviceSupported(DeviceType type) const
{
    // Children take precedence: once a node has any, its own mask and type list are not consulted.
    // A group is therefore hidden exactly when all of its children are unsupported. The "advanced"
    // group, for instance, carries CAP_MULTI_SPECTRAL, but its answer comes from its two leaves.
    if (!children_.isEmpty()) {
        for (const DeviceModuleConfig& child : children_) {
            if (child.isDeviceSupported(type)) {
                return true;
            }
        }
        return false;
    }
    // A leaf with a mask ignores its type list. This step needs the capability table to be
    // installed.
    if (requiredCapabilities_ != 0) {
        return DeviceCapabilityConfig::Instance()->matchCapabilities(type, requiredCapabilities_,
                                                                     capabilityMatchMode_);
    }
    // An empty list means no restriction, so a leaf with neither mask nor types, such as
    // "disConnected", is supported for every type.
    return permissionDeviceTypes_.isEmpty() || permissionDeviceTypes_.contains(type);
}

namespace {

DeviceModuleManage* makeTree()
{
    return new DeviceModuleManage();
}

constinit vn::Installed<DeviceModuleManage> g_installed{"DeviceModuleManage", &makeTree};

}  // namespace

DeviceModuleManage* DeviceModuleManage::Instance()
{
    return g_installed.get();
}

vn::Installed<DeviceModuleManage>& DeviceModuleManage::installed()
{
    return g_installed;
}

DeviceModuleManage::DeviceModuleManage() { initializeFullModules(); }

DeviceModuleConfig DeviceModuleManage::createModule(const QString& value, const QString& label, const QString& icon,
                                                    const QList<DeviceType>& permissionDeviceTypes) const
{
    DeviceModuleConfig m;
    m.setValue(value);
    m.setLabel(label);
    m.setIcon(icon);
    m.setPermissionDeviceTypes(permissionDeviceTypes);
    return m;
}

// Leaves the permitted types empty, so with a mask of 0 and no children the module is open to
// every type.
DeviceModuleConfig DeviceModuleManage::createModuleWithCaps(const QString& value, quint64 mask,
                                                            CapabilityMatchMode mode, const QString& label,
                                                            const QString& icon) const
{
    DeviceModuleConfig m;
    m.setValue(value);
    m.setLabel(label);
    m.setIcon(icon);
    m.setRequiredCapabilities(mask, mode);
    return m;
}

void DeviceModuleManage::initializeFullModules()
{
    // Makes a repeated call rebuild the tree instead of appending a second set of groups.
    fullModules.clear();
    // Placeholder panel that most groups show in place of their own panels in the disconnected
    // list.
    const DeviceModuleConfig disConnected = createModule(QStringLiteral("disConnected"), {}, {}, {});
    const QList<DeviceModuleConfig> disConnectedList = {disConnected};

    struct Leaf {
        const char* value;
        quint64 cap;
    };
    // Creates one group with its leaves and appends it, so the order of the calls below is the
    // order of the groups in the tree. A null last argument reuses the normal children for the
    // disconnected state.
    auto group = [this](const char* value, const char* label, quint64 mask, CapabilityMatchMode mode,
                        std::initializer_list<Leaf> leaves, const QList<DeviceModuleConfig>* disconnected) {
        const QString v = QString::fromLatin1(value);
        DeviceModuleConfig g =
            createModuleWithCaps(v, mask, mode, QString::fromLatin1(label),
                                 QStringLiteral(":res2/data/image/icon/device_page/device_opt/") + v +
                                     QStringLiteral(".svg"));
        QList<DeviceModuleConfig> children;
        for (const Leaf& l : leaves) {
            // Leaves get no label or icon here and can be recognised only by their value.
            children.append(createModuleWithCaps(QString::fromLatin1(l.value), l.cap, MatchAll, {}, {}));
        }
        g.setChildren(children);
        g.setDisConnectedChildren(disconnected ? *disconnected : children);
        fullModules.append(g);
    };

    group("view", "View", 0, MatchAll,
          {{"deviceMode", CAP_DEVICE_MODE}, {"cloudControl", CAP_CLOUD_CONTROL}, {"presetPos", CAP_PRESET_POS}},
          &disConnectedList);
    // Panels may share a capability: uvcParamExposure and uvcParamColor both depend on
    // CAP_UVC_PARAM and so appear or vanish together.
    group("effects", "Effects", 0, MatchAll,
          {{"meter", CAP_METER},
           {"focusMode", CAP_FOCUS_MODE},
           {"focus", CAP_FOCUS},
           {"uvcParamExposure", CAP_UVC_PARAM},
           {"uvcAdvanceAntiFlicker", CAP_ANTI_FLICKER},
           {"uvcParamColor", CAP_UVC_PARAM},
           {"uvcAdvanceTitle", CAP_UVC_ADVANCE},
           {"uvcAdvanceHDR", CAP_HDR},
           {"uvcAdvanceLowLight", CAP_LOW_LIGHT},
           {"effectsRestore", CAP_EFFECTS_RESTORE}},
          &disConnectedList);
    group("advanced", "Advanced", CAP_MULTI_SPECTRAL, MatchAny,
          {{"colorGradingSimple", CAP_MULTI_SPECTRAL}, {"detailEnhancement", CAP_MULTI_SPECTRAL}}, &disConnectedList);
    group("assistance", "Assistance", 0, MatchAll,
          {{"microphoneWired", CAP_MIC_WIRED},
           {"microphoneWireless", CAP_MIC_WIRELESS},
           {"audioMode", CAP_AUDIO_MODE},
           {"deviceLight", CAP_DEVICE_LIGHT},
           {"autoPrivacy", CAP_AUTO_PRIVACY},
           {"gestureControl", CAP_GESTURE_CONTROL},
           {"autoRotate", CAP_AUTO_ROTATE},
           {"unionRemote", CAP_UNION_REMOTE},
           {"cameraDirection", CAP_UVC_VIDEO_DIR},
           {"hdmiOutput", CAP_HDMI_OUTPUT},
           {"sdRecordingQty", CAP_SD_RECORDING},
           {"powerOnWhenUsbConnect", CAP_POWER_ON_WHEN_USB},
           {"autoPowerOff", CAP_AUTO_POWER_OFF},
           {"ledIndicatorBrightness", CAP_LED_BRIGHTNESS},
           {"singleClickSetOfPower", CAP_SINGLE_CLICK_POWER}},
          &disConnectedList);
    // The one group that passes null, so its panels stay listed while the device is disconnected.
    group("status", "Status", 0, MatchAll,
          {{"wiredDeviceStatus", CAP_WIRED_STATUS},
           {"deviceInfo", CAP_DEVICE_INFO},
           {"wifiInfo", CAP_WIFI_INFO},
           {"sdInfo", CAP_SD_INFO},
           {"deviceRemove", CAP_DEVICE_REMOVE}},
          nullptr);
}
