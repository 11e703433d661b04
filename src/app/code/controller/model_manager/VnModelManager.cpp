/*
 * Keeps scene, device-view and output choices in memory and mirrors them to one settings file and
 * four scene files in the services' configuration folder. Construction reads the scene files, then
 * the settings, then builds the device list, and only after that connects the save signal. Output
 * and view changes mostly rewrite the settings file at once, while scene edits emit
 * sigSaveDataToFile, whose slot rewrites all four scene files. Scene mode blocks view changes and
 * the storing of the resolution index. Scenes hold their own copies of device settings, matched to
 * devices by serialNumber.
 */
#include "VnModelManager.h"

#include "FileStoreManager.h"
#include "VnModelManagerServices.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <functional>

namespace {

// An index key holds its value as decimal text; anything else reads as 0.
int indexFromJson(const QJsonValue& v)
{
    // A JSON number is not text: "2" gives 2, but a bare 2 gives an empty string and so 0. Index
    // keys must therefore be written with QString::number.
    return v.toString().toInt();
}

// The device index is written as decimal text; both that and a number read back.
int deviceIndexFromJson(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().toInt();
    return v.toInt();
}

// The members of a scene's device entry that are stored as they are, by JSON name.
template <class T> struct DeviceFieldRow {
    // The key is used for both saving and loading, so renaming it makes values in existing scene
    // files read as empty or 0.
    const char* name;
    T VnDeviceSetting::*member;
};

// mapToJson and jsonToMap both walk this table, so one new row makes a text member saved and
// restored. deviceType and isPresent have no row because loading works them out again.
const DeviceFieldRow<QString> kDeviceTextRows[] = {
    {"serialNumber", &VnDeviceSetting::serialNumber},
    {"showSn", &VnDeviceSetting::showSn},
    {"manufacturer", &VnDeviceSetting::manufacturer},
    {"product", &VnDeviceSetting::product},
    {"status", &VnDeviceSetting::status},
    {"version", &VnDeviceSetting::version},
};

// Stored as JSON numbers, unlike the device index; an absent key loads as 0.
const DeviceFieldRow<quint16> kDeviceIdRows[] = {
    {"vendorId", &VnDeviceSetting::vendorId},
    {"productId", &VnDeviceSetting::productId},
    {"realProductId", &VnDeviceSetting::realProductId},
};

}  // namespace

// The order matters: the folder must exist and settingFilePath_ must be set before anything is
// read, and the save connection comes after loading.
VnModelManager::VnModelManager(std::shared_ptr<VnModelManagerServices> services) : services_(std::move(services))
{
    configFolder_ = services_->configPath();
    QDir dir(configFolder_);
    if (!dir.exists()) {
        if (dir.mkpath(QStringLiteral(".")))
            qDebug() << "Directory created successfully!";
        else
            qDebug() << "Failed to create directory!";
    }
    // The folder is joined with "/" below and in scenePath, so a trailing slash is dropped first
    // to avoid a double one.
    if (configFolder_.endsWith(QLatin1Char('/')))
        configFolder_.chop(1);
    settingFilePath_ = configFolder_ + QStringLiteral("/settingViewConfig.json");

    initLocalConfig();
    readDataFromFile();
    loadSettingData();
    getDeviceList();

    services_->connectNotices(this);
    // With sender and receiver being the same object, an emit on its own thread runs
    // saveDataToFile before it returns, so a scene edit is on disk when the edit method ends.
    connect(this, &VnModelManager::sigSaveDataToFile, this, &VnModelManager::saveDataToFile);
    // The model gets no parent, so the destructor deletes it. The QPointer turns null if the model
    // is destroyed earlier, which is why users of it test for null.
    itemListModel_ = new VnItemListModel();
    // The source is static to the model class and captures this, so it must not outlive the
    // manager; the destructor replaces it with an empty function.
    VnItemListModel::setSceneSource([this] { return !scenesMap_.isEmpty(); });
}

VnModelManager::~VnModelManager()
{
    // Cleared first, so that nothing can call the lambda on a manager that is being destroyed.
    VnItemListModel::setSceneSource({});
    delete itemListModel_.data();
}

// Until a source is set, isSceneMode() is false and view changes are stored.
void VnModelManager::setSceneModeSource(std::function<bool()> isSceneMode)
{
    sceneMode_ = std::move(isSceneMode);
}

void VnModelManager::setHotkeyInitializer(std::function<void()> init)
{
    hotkeyInit_ = std::move(init);
}

// Does nothing unless setHotkeyInitializer was called before.
void VnModelManager::initialize()
{
    if (hotkeyInit_)
        hotkeyInit_();
}

void VnModelManager::initLocalConfig()
{
    if (!services_->releaseMode()) {
        services_->setEnvAlpha();
        emit sigAlphaUpgrade();
    }
}

// A missing or empty scene file adds no scene, so scenesMap_ can hold fewer than four entries.
void VnModelManager::readDataFromFile()
{
    for (int n = 1; n <= 4; ++n)
        jsonToMap(n);
}

QString VnModelManager::scenePath(int n) const
{
    return configFolder_ + QStringLiteral("/scene_%1.json").arg(n);
}

// ---- settings file

void VnModelManager::loadSettingData()
{
    // The consent text has three outcomes: no usable file leaves it empty, a file without isAgree
    // keeps the "notAgree" default, and otherwise the stored text is taken.
    const QJsonDocument doc = FileStoreManager::readJsonDocumentFromFile(settingFilePath_);
    if (doc.isNull() || !doc.isObject()) {
        qWarning() << "Failed to load or parse JSON document.";
        agreeFlag_.clear();
    } else {
        const QJsonObject obj = doc.object();
        if (!obj.isEmpty()) {
            const std::pair<const char*, int*> indexes[] = {{"outputCapabilIndex", &outputCapabilIndex_},
                                                            {"outputModeIndex", &outputModeIndex_},
                                                            {"outputChannelIndex", &outputChannelIndex_},
                                                            {"outputRateIndex", &outputRateIndex_},
                                                            {"outputFormIndex", &outputFormIndex_}};
            // An absent key keeps the member's default, for example 3 for outputCapabilIndex_,
            // whereas a present key that is not decimal text sets 0.
            for (const auto& [key, member] : indexes)
                if (obj.contains(QLatin1String(key)))
                    *member = indexFromJson(obj.value(QLatin1String(key)));
            outputPath_ = obj.value(QStringLiteral("outputPath")).toString();
            if (obj.contains(QStringLiteral("isAgree")))
                agreeFlag_ = obj.value(QStringLiteral("isAgree")).toString();
            devicesMap_.clear();
            const QJsonValue map = obj.value(QStringLiteral("devicesMap"));
            if (map.isObject()) {
                const QJsonObject m = map.toObject();
                for (auto it = m.begin(); it != m.end(); ++it) {
                    // One bad entry does not stop the others from loading. It is gone from the
                    // file after the next settings save, which writes devicesMap from memory.
                    if (!it.value().isObject()) {
                        qWarning() << "[SceneConfig] Invalid device entry:" << it.key();
                        continue;
                    }
                    VnDeviceViewConfig config;
                    config.fromJson(it.value().toObject());
                    devicesMap_.insert(it.key(), config);
                }
            }
        }
    }
    emit sigAgreeFlag();
    // A folder that is empty, gone or not a directory is replaced in memory only. The stored path
    // stays in the file until updatePath, so a folder that reappears is used again at the next
    // load.
    const QFileInfo path(outputPath_);
    if (outputPath_.isEmpty() || !path.exists() || !path.isDir())
        outputPath_ = services_->moviePath();
    emit sigUpdateCapabilToView(outputCapabilIndex_);
    emit sigUpdateCapabilToSetting(outputCapabilIndex_);
    emit sigOutputModeChange(outputModeIndex_ != 0);
}

// T is deduced from both arguments, so they must have exactly the same type. The lock pairs with
// the one in outputSettings(), which may run on another thread.
template <class T> void VnModelManager::setOutput(T& field, const T& value)
{
    std::lock_guard lock(outputMutex_);
    field = value;
}

// The lock is released before the file is written, so a thread calling outputSettings() does not
// wait for the disk. The index is stored as text because indexFromJson reads nothing else.
void VnModelManager::storeOutputIndex(int& field, int index, const QString& key)
{
    setOutput(field, index);
    saveOutputSettingToFile(key, QString::number(index));
}

// Reads the file again and replaces only `key` and devicesMap, so keys this class never writes,
// such as isAgree, survive. If the file can't be read, it starts from an empty object.
void VnModelManager::saveOutputSettingToFile(QString key, const QVariant& value)
{
    const QJsonDocument doc = FileStoreManager::readJsonDocumentFromFile(settingFilePath_);
    QJsonObject obj;
    if (doc.isNull() || !doc.isObject())
        qWarning() << "Failed to load or parse JSON document.";
    else
        obj = doc.object();
    obj.insert(key, QJsonValue::fromVariant(value));
    QJsonObject map;
    // Each save carries the view settings of all devices with a key; an entry under an empty key
    // stays in memory only.
    for (auto it = devicesMap_.cbegin(); it != devicesMap_.cend(); ++it)
        if (!it.key().isEmpty())
            map.insert(it.key(), it.value().toJson());
    obj.insert(QStringLiteral("devicesMap"), map);
    FileStoreManager::writeJsonDocumentToFile(settingFilePath_, QJsonDocument(obj));
}

// Returns one consistent copy taken under the lock. The values are matched by position to
// OutputSettings (capabil, rate, channel, form, path, segment); as most are int, a swapped pair
// would still compile.
VnModelManager::OutputSettings VnModelManager::outputSettings() const
{
    std::lock_guard lock(outputMutex_);
    return {outputCapabilIndex_, outputRateIndex_, outputChannelIndex_,
            outputFormIndex_,    outputPath_,      recordSegmentIndex_};
}

// ---- view values

VnDeviceViewConfig& VnModelManager::viewConfigFor(const QString& deviceKey)
{
    // The entry is made on the first change; the getters go through viewValue, which never
    // inserts. The returned reference points into devicesMap_, so use it before the map is changed
    // again.
    auto it = devicesMap_.find(deviceKey);
    if (it == devicesMap_.end())
        it = devicesMap_.insert(deviceKey, VnDeviceViewConfig());
    return it.value();
}

void VnModelManager::storeViewValue()
{
    // The point of this call is the devicesMap that saveOutputSettingToFile rebuilds from memory.
    // The testFlag key merely fills its parameters and is not read by loadSettingData.
    saveOutputSettingToFile(QStringLiteral("testFlag"), true);
}

template <class Change> void VnModelManager::changeView(const QString& deviceKey, Change change)
{
    if (isSceneMode())
        return;
    change(viewConfigFor(deviceKey));
    storeViewValue();
}

// std::invoke lets `read` be a getter or a data member such as uvcParamsMap. T comes from the
// fallback alone, so the fallback's type decides the result type.
template <class T, class Read> T VnModelManager::viewValue(const QString& deviceKey, Read read, T fallback) const
{
    const auto it = devicesMap_.constFind(deviceKey);
    return it != devicesMap_.cend() ? T(std::invoke(read, *it)) : fallback;
}

void VnModelManager::updateHorizontalFlip(QString deviceKey, bool flag)
{
    changeView(deviceKey, [flag](VnDeviceViewConfig& c) { c.setHorizontalFlip(flag); });
}

void VnModelManager::updateVerticalFlip(QString deviceKey, bool flag)
{
    changeView(deviceKey, [flag](VnDeviceViewConfig& c) { c.setVerticalFlip(flag); });
}

void VnModelManager::updateRotateValue(QString deviceKey, RotationType value)
{
    changeView(deviceKey, [value](VnDeviceViewConfig& c) { c.setRotationType(value); });
}

void VnModelManager::updateScaleValue(QString deviceKey, double value)
{
    changeView(deviceKey, [value](VnDeviceViewConfig& c) { c.setScalingFactor(value); });
}

bool VnModelManager::getHorizontalFlip(QString deviceKey) const
{
    return viewValue(deviceKey, &VnDeviceViewConfig::getHorizontalFlip, false);
}

bool VnModelManager::getVerticalFlip(QString deviceKey) const
{
    return viewValue(deviceKey, &VnDeviceViewConfig::getVerticalFlip, false);
}

RotationType VnModelManager::getRotateValue(QString deviceKey) const
{
    return viewValue(deviceKey, &VnDeviceViewConfig::getRotationType, static_cast<RotationType>(0));
}

// A device without stored settings gives defaultScale_, 1.0.
double VnModelManager::getScaleValue(QString deviceKey) const
{
    return viewValue(deviceKey, &VnDeviceViewConfig::getScalingFactor, defaultScale_);
}

// Unlike changeView, this also refuses an empty key. A parameter already present is updated in
// place, and a new one starts as FilterParam(key) before its value and automatic flag are set.
void VnModelManager::updateUvcParam(QString deviceKey, FilterParamKey key, qint64 value, bool isAuto)
{
    if (isSceneMode() || deviceKey.isEmpty())
        return;
    auto& params = viewConfigFor(deviceKey).uvcParamsMap;
    auto it = params.find(key);
    if (it == params.end())
        it = params.insert(key, FilterParam(key));
    it->setVal(value);
    it->setIsAutoAndFlags(isAuto);
    storeViewValue();
}

QMap<FilterParamKey, FilterParam> VnModelManager::getUvcParamsMap(QString deviceKey) const
{
    return viewValue(deviceKey, &VnDeviceViewConfig::uvcParamsMap, QMap<FilterParamKey, FilterParam>());
}

// ---- output settings

void VnModelManager::resolutionChangedToSetting(int index)
{
    // Only passes the index on to the settings side; nothing is stored.
    emit sigUpdateCapabilToSetting(index);
}

// The view is told even in scene mode, but the index is then not stored, so the normal mode's
// choice is kept. The signal goes out before the member changes, so receivers should use its
// argument rather than outputCapabilIndex().
void VnModelManager::updateCapabil(int index)
{
    emit sigUpdateCapabilToView(index);
    if (isSceneMode())
        return;
    storeOutputIndex(outputCapabilIndex_, index, QStringLiteral("outputCapabilIndex"));
}

// Here the member is set before the signal, so receivers already read the new mode. Mode 0 sends
// false, any other mode true.
void VnModelManager::updateMode(int mode)
{
    qInfo() << "VnModelManager updateMode" << mode;
    setOutput(outputModeIndex_, mode);
    emit sigOutputModeChange(mode != 0);
    saveOutputSettingToFile(QStringLiteral("outputModeIndex"), QString::number(mode));
}

void VnModelManager::updateChannel(int index)
{
    storeOutputIndex(outputChannelIndex_, index, QStringLiteral("outputChannelIndex"));
}

void VnModelManager::updateRate(int index)
{
    storeOutputIndex(outputRateIndex_, index, QStringLiteral("outputRateIndex"));
}

void VnModelManager::updateForm(int index)
{
    storeOutputIndex(outputFormIndex_, index, QStringLiteral("outputFormIndex"));
}

// The path is taken as given; whether it is an existing directory is tested when the settings are
// next loaded.
void VnModelManager::updatePath(QString path)
{
    setOutput(outputPath_, path);
    saveOutputSettingToFile(QStringLiteral("outputPath"), path);
    emit sigUpdateRecordPath(path);
}

// Neither value goes to the settings file, so a new manager starts again with segment index 3 and
// 120 minutes. recordTime_ needs no lock as outputSettings() does not copy it.
void VnModelManager::updateRecordTime(int index, int minutes)
{
    setOutput(recordSegmentIndex_, index);
    recordTime_ = minutes;
    emit sigRecordTimeChanged(minutes);
}

// ---- scenes

void VnModelManager::addScene(int order, const QString& name)
{
    VnDeviceScene scene;
    scene.sceneName = name;
    scene.order = order;
    scenesMap_.insert(order, scene);
    emit sigInsertSceneMap(order, scene);
    // All four slots need an entry, since updateSceneLockStatus ignores a button that has none.
    for (int b = 1; b <= 4; ++b)
        scenesMap_[order].slotLocks.insert(b, false);
    emit sigSaveDataToFile();
    emit sigUpdateSceneButton(static_cast<int>(scenesMap_.size()));
}

// The save that follows empties the scene's file, so the scene does not return at the next start.
// sceneIndex_ is left as it is, and methods using it cope with a missing scene.
void VnModelManager::deleteScene(const int& order)
{
    if (scenesMap_.remove(order) > 0)
        emit sigWidgetSceneRemove(order);
    emit sigSaveDataToFile();
    emit sigUpdateSceneButton(static_cast<int>(scenesMap_.size()));
}

void VnModelManager::updateSceneName(const int& order, const QString& name)
{
    auto it = scenesMap_.find(order);
    if (it == scenesMap_.end())
        return;
    it->sceneName = name;
    emit sigSaveDataToFile();
}

void VnModelManager::deleteSceneDevice(const int& order, const QString& deviceKey)
{
    auto it = scenesMap_.find(order);
    if (it != scenesMap_.end()) {
        // The remaining devices keep their order values, so the freed slot stays empty instead of
        // the others moving up.
        it->deviceList.removeIf([&](const VnDeviceSetting& s) { return s.serialNumber == deviceKey; });
        emit sigSceneDeviceListChanged(order, it->deviceList);
    }
    emit sigSaveDataToFile();
    emit sigRefreshItemView();
}

void VnModelManager::addSceneDevice(const int& btnIndex, const QString& deviceKey)
{
    auto it = scenesMap_.find(sceneIndex_);
    if (it == scenesMap_.end())
        return;
    // A device can be in a scene only once; a repeated add ends here without a signal or a save.
    for (const VnDeviceSetting& s : it->deviceList)
        if (s.serialNumber == deviceKey)
            return;
    for (auto d = deviceSettingMap_.cbegin(); d != deviceSettingMap_.cend(); ++d) {
        if (d->serialNumber != deviceKey)
            continue;
        // The scene gets its own copy with its own slot number, so changing its order leaves
        // deviceSettingMap_ untouched.
        VnDeviceSetting s = d.value();
        s.order = btnIndex;
        s.deviceType = getDeviceType(deviceKey);
        it->deviceList.append(s);
        emit sigSceneDeviceAddedForUpdateView(sceneIndex_, btnIndex, s.serialNumber, s.product, s.isPresent, s.showSn);
        emit sigSceneDeviceListChanged(sceneIndex_, it->deviceList);
        break;
    }
    emit sigSaveDataToFile();
}

void VnModelManager::addDeviceByChooseView(int row, int btnIndex)
{
    // Without a model the key is empty; updateDeviceSettingOrder skips empty keys, so such a key
    // finds no device in the map it builds.
    const QString key = itemListModel_ ? itemListModel_->getItemID(row) : QString();
    addSceneDevice(btnIndex, key);
    emit sigRefreshItemView();
}

void VnModelManager::updateSceneDeviceOrder(const int& order, const QStringList& deviceKeys)
{
    auto it = scenesMap_.find(order);
    if (it == scenesMap_.end())
        return;
    // Positions count from 0 and slots from 1: the keys B, A give B order 1 and A order 2. A
    // device not named keeps its order, and the list itself is not rearranged.
    for (int p = 0; p < deviceKeys.size(); ++p) {
        qInfo() << "updateSceneDeviceOrder" << deviceKeys.at(p);
        for (VnDeviceSetting& s : it->deviceList)
            if (s.serialNumber == deviceKeys.at(p))
                s.order = p + 1;
    }
    emit sigSceneDeviceListChanged(order, it->deviceList);
    emit sigSaveDataToFile();
}

// Rebuilds the map from deviceSettingList_, keyed by position from 1. An empty key takes no
// position, but a key with no listed device does: with A, an empty key, X (not listed) and B, A
// lands at 1 and B at 3.
void VnModelManager::updateDeviceSettingOrder(const QStringList& deviceKeys)
{
    deviceSettingMap_.clear();
    int p = 0;
    for (const QString& key : deviceKeys) {
        qInfo() << "updateDeviceSettingOrder" << key;
        if (key.isEmpty())
            continue;
        ++p;
        for (const VnDeviceSetting& s : deviceSettingList_) {
            if (s.serialNumber == key) {
                VnDeviceSetting copy = s;
                copy.order = p;
                deviceSettingMap_.insert(p, copy);
                break;
            }
        }
    }
    emit sigDeviceSettingMapChanged(deviceSettingMap_);
}

void VnModelManager::updateSceneLockStatus(int order, int button, bool flag)
{
    auto it = scenesMap_.find(order);
    // The contains test matters because operator[] below would otherwise create an entry for an
    // unknown button.
    if (it == scenesMap_.end() || !it->slotLocks.contains(button))
        return;
    it->slotLocks[button] = flag;
    emit sigSaveDataToFile();
}

// The index is not checked against scenesMap_; methods that use it look the scene up and handle
// its absence.
void VnModelManager::updateSceneIndex(int index)
{
    sceneIndex_ = index;
    emit sigRefreshItemView();
}

// The scene at `order` is left out, so keeping its own name is not reported as a clash. The
// comparison is case-sensitive.
bool VnModelManager::checkSceneNameExists(int order, QString name) const
{
    for (auto it = scenesMap_.cbegin(); it != scenesMap_.cend(); ++it)
        if (it.key() != order && it->sceneName == name)
            return true;
    return false;
}

bool VnModelManager::checkSceneDeviceExists(QString deviceKey) const
{
    const auto it = scenesMap_.constFind(sceneIndex_);
    if (it == scenesMap_.cend())
        return false;
    for (const VnDeviceSetting& s : it->deviceList)
        if (s.serialNumber == deviceKey)
            return true;
    return false;
}

// True means nothing is left to add: with A and B listed, a scene holding only A gives false, one
// holding both gives true. An empty list, no current scene or no model also give true.
bool VnModelManager::checkAddViewShow() const
{
    if (!scenesMap_.contains(sceneIndex_) || !itemListModel_)
        return true;
    const QMap<int, QString>& list = itemListModel_->getCurrentList();
    for (const QString& key : list)
        if (!checkSceneDeviceExists(key))
            return false;
    return true;
}

bool VnModelManager::checkDeviceOnline(QString deviceKey)
{
    // Compares with the services' USB devices, not with deviceSettingList_, so a key known only
    // from a remote receiver is not found here.
    for (const VnUsbDevice& u : services_->usbDevices())
        if (generateUniqueSn(u.vendorId, u.productId, QString::fromStdString(u.serialNumber)) == deviceKey)
            return true;
    return false;
}

// Writes all four files each time. A scene not in the map is written as an empty object, which
// jsonToMap skips; a scene with an order outside 1 to 4 is not saved.
void VnModelManager::saveDataToFile()
{
    for (int n = 1; n <= 4; ++n)
        FileStoreManager::writeJsonDocumentToFile(scenePath(n), QJsonDocument(mapToJson(n)));
}

QJsonObject VnModelManager::mapToJson(int n) const
{
    QJsonObject obj;
    const auto it = scenesMap_.constFind(n);
    if (it == scenesMap_.cend())
        return obj;
    obj.insert(QStringLiteral("sceneName"), it->sceneName);
    obj.insert(QStringLiteral("order"), it->order);
    QJsonArray list;
    for (const VnDeviceSetting& s : it->deviceList) {
        QJsonObject d;
        d.insert(QStringLiteral("lock"), s.lock);
        d.insert(QStringLiteral("order"), s.order);
        d.insert(QStringLiteral("index"), QString::number(s.index));
        for (const auto& row : kDeviceIdRows)
            d.insert(QLatin1String(row.name), s.*row.member);
        for (const auto& row : kDeviceTextRows)
            d.insert(QLatin1String(row.name), s.*row.member);
        list.append(d);
    }
    obj.insert(QStringLiteral("deviceList"), list);
    // Only slots 1 to 4 are written, the same range jsonToMap restores.
    for (auto l = it->slotLocks.cbegin(); l != it->slotLocks.cend(); ++l)
        if (l.key() >= 1 && l.key() <= 4)
            obj.insert(QStringLiteral("lock_%1").arg(l.key()), l.value());
    return obj;
}

void VnModelManager::jsonToMap(int n)
{
    const QJsonObject obj = FileStoreManager::readJsonDocumentFromFile(scenePath(n)).object();
    // A missing, unreadable or empty file leaves any scene already held under n unchanged.
    if (obj.isEmpty())
        return;
    VnDeviceScene scene;
    scene.sceneName = obj.value(QStringLiteral("sceneName")).toString();
    scene.order = obj.value(QStringLiteral("order")).toInt();
    // Five entries let the slot number 1 to 4 be the array index directly; entry 0 is unused.
    bool locks[5] = {false, false, false, false, false};
    const QJsonArray list = obj.value(QStringLiteral("deviceList")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject d = v.toObject();
        VnDeviceSetting s;
        s.lock = d.value(QStringLiteral("lock")).toInt();
        s.order = d.value(QStringLiteral("order")).toInt();
        // The range test also keeps the array access in bounds. A lock is read only through a
        // device in its slot: lock_3 set to true with no device of order 3 loads as unlocked.
        if (s.order >= 1 && s.order <= 4)
            locks[s.order] = obj.value(QStringLiteral("lock_%1").arg(s.order)).toBool();
        s.index = deviceIndexFromJson(d.value(QStringLiteral("index")));
        for (const auto& row : kDeviceIdRows)
            s.*row.member = static_cast<quint16>(d.value(QLatin1String(row.name)).toInt());
        for (const auto& row : kDeviceTextRows)
            s.*row.member = d.value(QLatin1String(row.name)).toString();
        s.deviceType = storedDeviceType(s);
        // Presence is never taken from the file. During construction deviceSettingList_ is still
        // empty, since getDeviceList runs later, so restored devices start as absent.
        s.isPresent = false;
        for (const VnDeviceSetting& listed : deviceSettingList_)
            if (listed.serialNumber == s.serialNumber)
                s.isPresent = true;
        scene.deviceList.append(s);
    }
    for (int b = 1; b <= 4; ++b)
        scene.slotLocks.insert(b, locks[b]);
    // The file number is the key, not the order stored inside, so scene_2.json always fills entry
    // 2 and is saved back to the same file.
    scenesMap_.insert(n, scene);
}

// ---- developer flags

bool VnModelManager::checkAppIsReleaseMode()
{
    // These flag methods forward to the services and keep no copy here, so each call asks again.
    return services_->releaseMode();
}

bool VnModelManager::checkAppIsUpdateAlways()
{
    return services_->isUpdateRoot();
}

bool VnModelManager::isAllowUpdateAlways()
{
    return services_->isUpdateRoot();
}

bool VnModelManager::checkGuideFlag()
{
    return services_->guideFlag();
}

int VnModelManager::checkLastLanguageType()
{
    return services_->languageType();
}

int VnModelManager::checkFFmpegLogLevel()
{
    return services_->ffmpegLogLevel();
}

void VnModelManager::saveLanguageType(int value)
{
    services_->setLastLanguageType(value);
}

void VnModelManager::changeGuideFlag(bool value)
{
    services_->setFirstUse(value);
}

// The signal carries an unsigned index, so a negative devIndex would wrap: -1 becomes 4294967295
// with a 32-bit uint.
void VnModelManager::onWhiteBoardScanComplete(int devIndex, bool isSucceed)
{
    emit sigWhiteBoardScanComplete(static_cast<uint>(devIndex), isSucceed);
}
