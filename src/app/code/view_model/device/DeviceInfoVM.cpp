/*
 * Keeps a JSON snapshot of one camera, normally the controlled one, and turns it into the labelled
 * rows of the device information page. Registry signals pass through small slots that check the
 * device key, write one entry of the snapshot and emit deviceInfoChanged; that signal is connected
 * back to onDeviceInfoChanged(), which fills the rows again and publishes them as JSON. A change
 * of camera or language reloads the snapshot and rebuilds the rows, because row set and labels are
 * fixed when they are built. Formatting the SD card is a separate request with its own state and
 * timeout.
 */
#include "DeviceInfoVM.h"

#include "DeviceCapabilityConfig.h"
#include "LanguageManagerV2.h"
#include "VideoDeviceManage.h"
#include "VideoDeviceVM.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>

namespace {

// The context under which the texts are looked up; it has to match the one in the translation
// files, or the keys themselves appear on the page.
constexpr const char* kContext = "VANTRELSTUDIO";
// Both icon paths begin with the resource colon; setDeviceInfoOptions() puts "qrc" in front to
// make a URL of them.
constexpr const char* kEditIcon = ":res2/data/image/icon/live/icon_line_edit.svg";
constexpr const char* kCopyIcon = ":res2/data/image/icon/copy/blue.svg";

// Translates at the moment of the call, so a stored result stays in the old language until it is
// made again.
QString translated(const char* key)
{
    return QCoreApplication::translate(kContext, key);
}

// "v" before every non-empty part that does not start with `keep`.
QString prefixVersions(const QString& text, auto startsWithV)
{
    // Empty parts are kept so that the slashes survive: "1.2//3" becomes "v1.2//v3", and an empty
    // text stays empty. Parts that already carry the prefix are left alone, so a second pass
    // changes nothing.
    QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    for (QString& part : parts)
        if (!part.isEmpty() && !startsWithV(part))
            part.prepend(QLatin1Char('v'));
    return parts.join(QLatin1Char('/'));
}

// For the log: the names of the entries without their values.
QString keysOf(const QJsonObject& o)
{
    return o.keys().join(QLatin1Char(','));
}

bool hasCapability(DeviceType type, DeviceCapability cap)
{
    return DeviceCapabilityConfig::Instance()->hasCapability(type, cap);
}

}  // namespace

// Neither pointer is checked for null, and both are used again after construction, so they must
// stay valid as long as this object is in use.
DeviceInfoVM::DeviceInfoVM(VideoDeviceManage* registry, DevicePagePeers* peers, vn::Clock clock, QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers)
{
    sdFormatTimer_ = new vn::ClockTimer(clock, this);
    // Single shot, because each format request gets one deadline, started in formatSdCard().
    sdFormatTimer_->setSingleShot(true);
    connect(sdFormatTimer_, &vn::ClockTimer::timeout, this, [this] {
        // State 1 is a request still waiting. A timeout in any other state must not overwrite a
        // result that has already arrived.
        if (sdFormatReqSta_ != 1)
            return;
        qWarning() << "[DeviceInfoVM] SD-card format unanswered, taken as failed";
        // The state change also ends the loading display, through the sdFormatReqStaChanged
        // connection below; the dialog is then closed separately.
        setSdFormatReqSta(int(RequestSta::Failed));
        setIsSdFormatDlgOpen(false);
    });

    initInfoOptions(std::nullopt);
    VideoDeviceManage* r = registry_;
    connect(r, &VideoDeviceManage::controlledDeviceChanged, this,
            [this](std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice) {
                onControlledDeviceChanged(std::move(device), std::move(oldDevice));
            });
    connect(r, &VideoDeviceManage::sigDeviceConnectedTypeChanged, this, &DeviceInfoVM::onDeviceConnectedTypeChanged);
    connect(r, &VideoDeviceManage::sigDeviceConnectedStaChanged, this, &DeviceInfoVM::onDeviceConnectedStaChanged);
    connect(r, &VideoDeviceManage::sigDeviceSnChanged, this, &DeviceInfoVM::onDeviceSnChanged);
    // A second connection to the same signal: the slot above handles only the shown camera, while
    // this one passes on the change for every camera. Being connected later, it runs after the
    // snapshot has been updated.
    connect(r, &VideoDeviceManage::sigDeviceSnChanged, this,
            [this](const QString& deviceKey) { emit sigAnyDeviceSnChanged(deviceKey); });
    connect(r, &VideoDeviceManage::sigConnWifiChanged, this, &DeviceInfoVM::onConnWifiChanged);
    // Makes each deviceInfoChanged refill the rows, so slots that change the snapshot need only
    // emit that signal. onDeviceInfoChanged() does not emit it itself, which would loop.
    connect(this, &DeviceInfoVM::deviceInfoChanged, this, &DeviceInfoVM::onDeviceInfoChanged);
    connect(r, &VideoDeviceManage::sigFirewareVersionChanged, this, &DeviceInfoVM::onFirewareVersionChanged);
    connect(r, &VideoDeviceManage::sigMajorVerChanged, this, &DeviceInfoVM::onMajorVerChanged);
    connect(r, &VideoDeviceManage::sigNewestFirewareVerChanged, this, &DeviceInfoVM::onNewestFirewareVerChanged);
    connect(r, &VideoDeviceManage::sigIsNeedUpdateFirewareChanged, this, &DeviceInfoVM::onIsNeedUpdateFirewareChanged);
    connect(r, &VideoDeviceManage::sigSdCardInfoChanged, this, &DeviceInfoVM::onSdCardInfoChanged);
    connect(r, &VideoDeviceManage::sigDeviceCtrlConfigChanged, this, &DeviceInfoVM::onDeviceCtrlConfigChanged);
    connect(r, &VideoDeviceManage::sigCustomDeviceNameChanged, this, &DeviceInfoVM::onCustomDeviceNameChanged);
    connect(r, &VideoDeviceManage::sigSupportRenameChanged, this, &DeviceInfoVM::onSupportRenameChanged);
    connect(r, &VideoDeviceManage::sigDeviceBatteryLevelChanged, this, &DeviceInfoVM::onDeviceBatteryLevelChanged);
    connect(r, &VideoDeviceManage::sigDeviceIsChargingChanged, this, &DeviceInfoVM::onDeviceIsChargingChanged);
    connect(r, &VideoDeviceManage::sigDeviceMacAddressChanged, this, &DeviceInfoVM::onDeviceMacAddressChanged);
    connect(r, &VideoDeviceManage::sigDeviceIsUsbInsertedChanged, this, &DeviceInfoVM::onDeviceIsUsbInsertedChanged);
    connect(peers_, &DevicePagePeers::sdFormatted, this, &DeviceInfoVM::onSdFormatted);
    // The loading flag follows the request state: on at 1, off at any other value, so neither the
    // answer nor the timeout has to clear it.
    connect(this, &DeviceInfoVM::sdFormatReqStaChanged, this, [this](int sta) { setIsSdFormatDlgLoading(sta == 1); });
    LanguageManagerV2* language = LanguageManagerV2::getInstance();
    // This alone would refill the values under the old labels; retranslateOptions(), connected
    // further down, then rebuilds the rows in the new language.
    connect(language, &LanguageManagerV2::languageChanged, this, &DeviceInfoVM::deviceInfoChanged);
    // Loads the camera that is already controlled, for which no change signal may come. It stands
    // after the deviceInfoChanged connection so that the first load fills the rows as well.
    onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
    connect(language, &LanguageManagerV2::languageChanged, this, &DeviceInfoVM::retranslateOptions);
    connect(peers_, &DevicePagePeers::resetFactoryResult, this, &DeviceInfoVM::onShowResetFactoryResult);
}

DeviceInfoVM::~DeviceInfoVM() = default;

// Setters: a value equal to the stored one changes nothing.
#define VN_INFO_SETTER(Name, member, signal) VN_VM_SETTER(DeviceInfoVM, Name, decltype(member), member, signal)
// Each line defines one setter whose parameter has the type of its field. The field is stored
// before the signal goes out, so a listener that reads the property back sees the new value.
VN_INFO_SETTER(setIsCharging, isCharging_, isChargingChanged)
VN_INFO_SETTER(setBatteryLevel, batteryLevel_, batteryLevelChanged)
VN_INFO_SETTER(setSdFormatReqSta, sdFormatReqSta_, sdFormatReqStaChanged)
VN_INFO_SETTER(setIsSdFormatDlgLoading, isSdFormatDlgLoading_, isSdFormatDlgLoadingChanged)
VN_INFO_SETTER(setIsSdFormatDlgOpen, isSdFormatDlgOpen_, isSdFormatDlgOpenChanged)
VN_INFO_SETTER(setIsWirelessDevice, isWirelessDevice_, isWirelessDeviceChanged)
VN_INFO_SETTER(setCanEditDeviceName, canEditDeviceName_, canEditDeviceNameChanged)
VN_INFO_SETTER(setIsHdrFpsLimited, isHdrFpsLimited_, isHdrFpsLimitedChanged)
VN_INFO_SETTER(setSupportsTrackEverything, supportsTrackEverything_, supportsTrackEverythingChanged)
VN_INFO_SETTER(setSupportsRollAxis, supportsRollAxis_, supportsRollAxisChanged)
VN_INFO_SETTER(setSupportsStabilization, supportsStabilization_, supportsStabilizationChanged)
VN_INFO_SETTER(setSupportsGestureYes, supportsGestureYes_, supportsGestureYesChanged)
#undef VN_INFO_SETTER

void DeviceInfoVM::setDeviceInfo(const QJsonObject& object)
{
    // The whole snapshot is replaced, so entries missing from the new object do not linger from
    // the former one. There is no comparison: the signal goes out even for equal content.
    deviceInfo_ = object;
    applyNewestVersionPrefix(deviceInfo_);
    emit deviceInfoChanged();
}

// Asks the registry on each call instead of using a name from the snapshot. The result is empty
// when no camera is loaded or its key is no longer registered.
QString DeviceInfoVM::displayDeviceName() const
{
    const QString key = deviceInfo_.value("deviceKey").toString();
    if (key.isEmpty() || !registry_->findVideoDeviceByKey(key))
        return QString();
    return registry_->getDisplayDeviceName(key);
}

// The snapshot supplies only the key; the mode is judged from the registry's current record, and
// an unknown camera counts as not being in upgrade mode.
bool DeviceInfoVM::isUpgradeMode() const
{
    const QString key = deviceInfo_.value("deviceKey").toString();
    const auto device = key.isEmpty() ? std::nullopt : registry_->findVideoDeviceByKey(key);
    return device && VideoDeviceVM::isUpgradeModeDevice(*device);
}

QString DeviceInfoVM::upgradeModeModelName() const
{
    const QString key = deviceInfo_.value("deviceKey").toString();
    const auto device = key.isEmpty() ? std::nullopt : registry_->findVideoDeviceByKey(key);
    return device && VideoDeviceVM::isUpgradeModeDevice(*device) ? VideoDeviceVM::upgradeModeModelName(*device)
                                                                 : QString();
}

void DeviceInfoVM::applyNewestVersionPrefix(QJsonObject& object)
{
    // Without this check the assignment below would create an empty newestVersion entry where
    // there was none.
    if (!object.contains("newestVersion"))
        return;
    object["newestVersion"] = prefixVersions(object.value("newestVersion").toString(),
                                             [](const QString& p) { return p.startsWith(QLatin1Char('v')); });
}

// Serves any registered camera, not only the shown one, and returns an empty object for an empty
// or unknown key. It works on a fresh copy and leaves deviceInfo_ alone.
QJsonObject DeviceInfoVM::getInfoByKey(const QString& deviceKey) const
{
    const auto device = deviceKey.isEmpty() ? std::nullopt : registry_->findVideoDeviceByKey(deviceKey);
    if (!device)
        return {};
    QJsonObject o = device->toJson();
    applyNewestVersionPrefix(o);
    return o;
}

// The two arguments are only logged; the record comes from the registry's current controlled
// device. Callers may therefore pass an empty old device, as the constructor and
// retranslateOptions() do.
void DeviceInfoVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice,
                                             std::pair<QString, quint32> oldDevice)
{
    qInfo().noquote() << "[DeviceInfoVM][ControlledDevice] changed oldKey=" << oldDevice.first
                      << "newKey=" << controlledDevice.first << "newIndex=" << controlledDevice.second;
    const auto device = registry_->findControlledVideoDevice();
    if (!device) {
        qWarning().noquote() << "[DeviceInfoVM][ControlledDevice] device not found key=" << controlledDevice.first;
        // With no record the snapshot, the rows and the capability flags all stay as they were.
        return;
    }
    QJsonObject o = device->toJson();
    // The control configuration is optional; without one the camera is still loaded and only a
    // warning is logged.
    if (const auto& config = device->deviceCtrlConfig()) {
        o["deviceCtrlConfig"] = config->toJson();
        qInfo().noquote() << "[DeviceInfoVM][ControlledDevice] config snapshot key=" << controlledDevice.first
                          << "fields=" << keysOf(config->toJson());
    } else {
        qWarning().noquote() << "[DeviceInfoVM][ControlledDevice] config snapshot missing key="
                             << controlledDevice.first;
    }
    deviceInfo_ = o;
    applyNewestVersionPrefix(deviceInfo_);
    // At this point the listeners refill the rows that still exist from before; the set of rows
    // for this type follows in initInfoOptions() below.
    emit deviceInfoChanged();
    // Battery and charging go through the same slots as live updates, so that the properties and
    // the snapshot entries are set together.
    onDeviceBatteryLevelChanged(device->deviceKey(), uchar(device->batteryLevel()));
    onDeviceIsChargingChanged(device->deviceKey(), device->isCharging());
    const DeviceType type = device->deviceType();
    initInfoOptions(type);
    setIsWirelessDevice(VideoDeviceManage::isWirelessDevice(type));
    // Renaming is allowed by the type's capability or by the camera's own report; either one is
    // enough. initInfoOptions() applies the same test to the edit icon.
    setCanEditDeviceName(hasCapability(type, CAP_DEVICE_ALIAS) || device->supportRename());
    setIsHdrFpsLimited(hasCapability(type, CAP_HDR_FPS_LIMITED));
    setSupportsTrackEverything(hasCapability(type, CAP_TRACK_EVERYTHING));
    setSupportsRollAxis(hasCapability(type, CAP_ROLL_AXIS));
    setSupportsStabilization(hasCapability(type, CAP_STABILIZATION));
    setSupportsGestureYes(hasCapability(type, CAP_GESTURE_YES));
}

void DeviceInfoVM::initInfoOptions(std::optional<DeviceType> type)
{
    // Without a type there is nothing to choose rows by, and the present ones stay.
    if (!type)
        return;
    const quint32 t = quint32(*type);
    // These two type codes show deviceSn under the label DeviceCode; the others show packageSn
    // under SeriesNo.
    const bool deviceCode = t == 0x0151 || t == 0x0152;
    const auto record = registry_->findControlledVideoDevice();
    // If the registry has no controlled record, the capability of the type decides alone.
    const bool rename = hasCapability(*type, CAP_DEVICE_ALIAS) || (record && record->supportRename());
    // The first argument of each row is also the name of the snapshot entry that
    // onDeviceInfoChanged() looks up, so a key without a matching entry leaves the value blank
    // unless a special case there supplies it.
    QList<ListItemInfo> rows;
    rows.append(ListItemInfo("deviceName", translated("DeviceName"), QString(), QString(),
                             rename ? QString::fromLatin1(kEditIcon) : QString(), QString()));
    rows.append(ListItemInfo(deviceCode ? "deviceSn" : "packageSn", translated(deviceCode ? "DeviceCode" : "SeriesNo"),
                             QString(), QString(), QString::fromLatin1(kCopyIcon), QString()));
    rows.append(ListItemInfo("pid", QStringLiteral("PID"), QString(), QString(), QString(), QString()));
    if (VideoDeviceManage::isWirelessDevice(*type))
        rows.append(ListItemInfo("macAddress", translated("MACAddress"), QString(), QString(), QString(), QString()));
    rows.append(ListItemInfo("firmwareVersion", translated("Firmware"), QString(), QString(), QString(), QString()));
    // The rows are published twice: here with empty values, then again by onDeviceInfoChanged()
    // with the values filled in.
    setDeviceInfoOptions(rows);
    onDeviceInfoChanged();
}

void DeviceInfoVM::onDeviceInfoChanged()
{
    qInfo() << "[DeviceInfoVM] onDeviceInfoChanged called";
    // Works on a copy, which setDeviceInfoOptions() then stores as a whole. Labels, icons and
    // order stay; only value and button text are set again.
    QList<ListItemInfo> rows = rows_;
    const auto record = registry_->findControlledVideoDevice();
    for (ListItemInfo& row : rows) {
        const QJsonValue entry = deviceInfo_.value(row.getKey());
        // Only strings are shown: a number or a missing entry gives an empty value, which also
        // clears what the row held before.
        QString value = entry.isString() ? entry.toString() : QString();
        // A custom name from the registry's record takes precedence over the deviceName entry; an
        // empty one does not count.
        if (row.getKey() == "deviceName" && record && !record->customDeviceName().isEmpty())
            value = record->customDeviceName();
        // A camera known only over the network has no package serial: its own serial stands.
        if (row.getKey() == "packageSn" && value.isEmpty() && record && record->connectedType() == WIFI_CONNECTED)
            value = record->deviceSn();
        if (row.getKey() == "firmwareVersion") {
            const QJsonValue major = deviceInfo_.value("majorVer");
            // A non-empty majorVer replaces the firmware version on the row: with firmwareVersion
            // "1.2.3" and majorVer "1.2" the row holds "1.2".
            if (major.isString() && !major.toString().isEmpty())
                value = major.toString();
            // Set on every pass, also to empty, because the copied row would otherwise keep its
            // Upgrade button after the update is no longer needed.
            row.setBtnText(deviceInfo_.value("isNeedUpdateFireware").toBool() ? translated("Upgrade") : QString());
        }
        row.setChildren(value);
    }
    setDeviceInfoOptions(rows);
}

// Keeps the rows in two forms: rows_ with the plain values, used for refilling and copying, and a
// JSON list with finished icon URLs and version text.
void DeviceInfoVM::setDeviceInfoOptions(const QList<ListItemInfo>& rows)
{
    rows_ = rows;
    // Goes out before the JSON list is rebuilt, so a listener that reads infoOptions_ here still
    // gets the old one; infoOptionsChanged announces the new one.
    emit deviceInfoOptionsChanged();
    QList<QJsonObject> list;
    for (const ListItemInfo& row : rows) {
        QJsonObject o = row.toJson();
        // A row without an icon therefore carries just "qrc", not an empty string.
        o["icon"] = QStringLiteral("qrc") + row.getIcon();
        // Only the JSON copy gets the prefix: "1.2/3" is published as "v1.2/v3" while rows_ keeps
        // "1.2/3", which is also what copyDeviceInfo() copies.
        if (row.getKey() == "firmwareVersion")
            o["children"] =
                prefixVersions(row.getChildren(), [](const QString& p) { return p.startsWith(QLatin1Char('v')); });
        list.append(o);
    }
    setInfoOptions(list);
}

void DeviceInfoVM::setInfoOptions(const QList<QJsonObject>& list)
{
    infoOptions_ = list;
    emit infoOptionsChanged();
}

// Compares with the camera in the snapshot, whereas isControlled() asks the registry. The two can
// differ, for instance after setDeviceInfo() has loaded another camera.
bool DeviceInfoVM::isShown(const QString& deviceKey) const
{
    return deviceKey == deviceInfo_.value("deviceKey").toString();
}

bool DeviceInfoVM::isControlled(const QString& deviceKey) const
{
    return deviceKey == registry_->controlledDeviceKey();
}

// Stores one entry without comparing it with the old value. With announce false the rows are not
// refilled, which suits entries that no row shows.
void DeviceInfoVM::setEntry(const QString& key, const QJsonValue& value, bool announce)
{
    deviceInfo_[key] = value;
    if (announce)
        emit deviceInfoChanged();
}

void DeviceInfoVM::onDeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta, uint)
{
    if (isShown(deviceKey))
        setEntry("connectedType", int(type), true);
}

void DeviceInfoVM::onDeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType, uint)
{
    if (isShown(deviceKey))
        setEntry("connectedSta", int(sta), true);
}

void DeviceInfoVM::onDeviceSnChanged(QString deviceKey, QString sn, SnType type)
{
    if (!isShown(deviceKey))
        return;
    if (type == SnType::Package)
        deviceInfo_["packageSn"] = sn;
    else if (type == SnType::Device)
        deviceInfo_["deviceSn"] = sn;
    // Sent once after either branch; a type that matches neither stores nothing, yet the rows are
    // still refilled.
    emit deviceInfoChanged();
}

void DeviceInfoVM::onConnWifiChanged(QString deviceKey, std::optional<WirelessNetworkInfo> wifiInfo)
{
    // An empty optional leaves the last known network entry in place instead of clearing it.
    if (isShown(deviceKey) && wifiInfo)
        setEntry("connWifiInfo", wifiInfo->toJson(), true);
}

void DeviceInfoVM::onFirewareVersionChanged(QString deviceKey, QString newFirewareVer)
{
    if (isShown(deviceKey))
        setEntry("firmwareVersion", newFirewareVer, true);
}

void DeviceInfoVM::onMajorVerChanged(QString deviceKey, QString newMajorVer)
{
    if (isShown(deviceKey))
        setEntry("majorVer", newMajorVer, true);
}

void DeviceInfoVM::onNewestFirewareVerChanged(QString deviceKey, QString newVer)
{
    if (isShown(deviceKey))
        setEntry("newestVersion", newVer, true);
}

void DeviceInfoVM::onIsNeedUpdateFirewareChanged(QString deviceKey, bool isNeedUpdate)
{
    if (isShown(deviceKey))
        setEntry("isNeedUpdateFireware", isNeedUpdate, true);
}

void DeviceInfoVM::onSdCardInfoChanged(QString deviceKey, std::optional<SDCardInfo> sdCardInfo)
{
    // As with the network entry, no card information means the former entry stays.
    if (isShown(deviceKey) && sdCardInfo)
        setEntry("sdCardInfo", sdCardInfo->toJson(), true);
}

void DeviceInfoVM::onCustomDeviceNameChanged(QString deviceKey, QString name)
{
    // The name row takes its text from the registry's record, not from this entry, so it is the
    // announcement that brings the new name onto the page.
    if (isControlled(deviceKey))
        setEntry("customDeviceName", name, true);
}

void DeviceInfoVM::onSupportRenameChanged(QString deviceKey, bool support)
{
    if (!isControlled(deviceKey))
        return;
    const auto record = registry_->findControlledVideoDevice();
    if (!record)
        return;
    // Losing the camera's own rename support does not disable editing for a type that has the
    // alias capability.
    setCanEditDeviceName(support || hasCapability(record->deviceType(), CAP_DEVICE_ALIAS));
    // The edit icon is chosen when the rows are built, so they have to be built again, not merely
    // refilled.
    initInfoOptions(record->deviceType());
}

void DeviceInfoVM::onDeviceBatteryLevelChanged(QString deviceKey, uchar val)
{
    if (!isControlled(deviceKey))
        return;
    setBatteryLevel(val);
    // Not announced: batteryLevel has its own change signal and no row shows it, so frequent level
    // reports do not rebuild the rows.
    setEntry("batteryLevel", int(val), false);
}

void DeviceInfoVM::onDeviceIsChargingChanged(QString deviceKey, bool charging)
{
    if (!isControlled(deviceKey))
        return;
    // Follows the pattern of the battery level: the property signals the change, and the snapshot
    // entry is only kept up to date.
    setIsCharging(charging);
    setEntry("isCharging", charging, false);
}

void DeviceInfoVM::onDeviceMacAddressChanged(QString deviceKey, QString macAddress)
{
    if (isControlled(deviceKey))
        setEntry("macAddress", macAddress, true);
}

void DeviceInfoVM::onDeviceIsUsbInsertedChanged(QString deviceKey, bool isInserted)
{
    if (isControlled(deviceKey))
        setEntry("isUsbInserted", isInserted, true);
}

void DeviceInfoVM::onDeviceCtrlConfigChanged(QString deviceKey, std::optional<DeviceCtrlConfig> config)
{
    const QString controlled = registry_->controlledDeviceKey();
    qInfo().noquote() << "[DeviceInfoVM][ConfigChanged] deviceKey=" << deviceKey << "controlledKey=" << controlled
                      << "hasConfig=" << (config ? "true" : "false");
    // This check has to come first, since the code below dereferences the optional.
    if (!config) {
        qWarning().noquote() << "[DeviceInfoVM][ConfigChanged] ignored null config deviceKey=" << deviceKey;
        return;
    }
    if (deviceKey != controlled) {
        qInfo().noquote() << "[DeviceInfoVM][ConfigChanged] ignored non-controlled deviceKey=" << deviceKey
                          << "controlledKey=" << controlled;
        return;
    }
    // The snapshot may still hold another camera, or none. It is reloaded from the controlled
    // record first, so that this configuration is not mixed with another camera's entries.
    if (deviceInfo_.value("deviceKey").toString() != deviceKey) {
        qInfo() << "[DeviceInfoVM] onDeviceCtrlConfigChanged: deviceInfo_ not ready, reloading";
        if (const auto record = registry_->findControlledVideoDevice())
            deviceInfo_ = record->toJson();
    }
    const QJsonObject json = config->toJson();
    qInfo().noquote() << "[DeviceInfoVM][ConfigChanged] applying deviceKey=" << deviceKey << "fields=" << keysOf(json);
    // Replaces the configuration as a whole; fields absent from the new one are not carried over
    // from the old.
    deviceInfo_["deviceCtrlConfig"] = json;
    qInfo() << "[DeviceInfoVM] onDeviceCtrlConfigChanged: emitting deviceInfoChanged signal";
    emit deviceInfoChanged();
    qInfo() << "[DeviceInfoVM] onDeviceCtrlConfigChanged: deviceInfoChanged signal emitted";
}

void DeviceInfoVM::formatSdCard(const QString& deviceKey)
{
    // State and timer are set before the request is sent. If the answer came within the call, the
    // reverse order would put the state back to 1 after the result and leave the timer running.
    setSdFormatReqSta(1);
    sdFormatTimer_->start(kSdFormatTimeoutMs);
    peers_->formatSdCard(deviceKey);
}

void DeviceInfoVM::onSdFormatted(QString deviceKey, RequestSta sta)
{
    // An answer for a camera other than the shown one is ignored and does not stop the timer.
    if (!isShown(deviceKey))
        return;
    // Stopped before the result is stored, so the deadline can no longer fire for this request.
    sdFormatTimer_->stop();
    setSdFormatReqSta(int(sta));
    setIsSdFormatDlgOpen(false);
}

void DeviceInfoVM::changeDeviceMode(const QString& deviceKey, int deviceMode)
{
    // Only passes the request on; neither the snapshot nor a property changes here.
    peers_->sendSetDeviceMode(deviceKey, deviceMode);
}

bool DeviceInfoVM::copyDeviceInfo()
{
    QString text;
    // One line per row in page order, label and value joined by a colon, with an empty line at the
    // end. A PID row with the value 12 gives "PID:12". Rows without a value are copied too, as a
    // label and colon.
    for (const ListItemInfo& row : rows_)
        text += row.getLabel() + QLatin1Char(':') + row.getChildren() + QLatin1Char('\n');
    text += QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    return true;
}

void DeviceInfoVM::onShowResetFactoryResult(bool isSuccessed, bool isRestart)
{
    // Passes the outcome on unchanged; nothing is stored, so a listener connected later does not
    // learn of it.
    emit sigShowResetResultDlg(isSuccessed, isRestart);
}

void DeviceInfoVM::retranslateOptions()
{
    // Runs the full load again, since the labels were translated when the rows were built. The
    // snapshot is read anew from the registry as well.
    onControlledDeviceChanged(registry_->controlledDevice(), {QString(), 0});
}
