/*
 * Turns the device view's scene, audio, video and slider records into JSON and back. Reading works
 * onto an existing record: most readers change a field only when the JSON holds the expected type,
 * so a missing or mistyped member keeps the default. A scene nests its video part, its audio part
 * with the microphones, and its devices, and each level calls toJson() or fromJson() of the next.
 * The functions at the end work on whole documents: scenes are keyed by their order number and
 * merged into scenes that already exist, while slider positions form a plain array.
 */
#include "VnDeviceViewRecords.h"

#include "LanguageManagerV2.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// The type check is strict: a number 1 or a text "true" leaves v as it was, so the default the
// caller set beforehand survives.
void readBool(const QJsonObject& json, const char* key, bool& v)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isBool())
        v = value.toBool();
}

void readDouble(const QJsonObject& json, const char* key, double& v)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isDouble())
        v = value.toDouble();
}

// An empty string is still a string and overwrites v; null or a missing member does not.
void readString(const QJsonObject& json, const char* key, QString& v)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isString())
        v = value.toString();
}

// A whole number that fits 32 bits; any other number reads as 0.
bool readInt(const QJsonObject& json, const char* key, int& v)
{
    // A missing member comes back as an undefined value, which is no number, so v stays untouched
    // and the result is false.
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The range test must come before the cast, because converting a double that does not fit an
    // int is undefined behaviour. 7.0 gives 7, while 2.5 and 3000000000 both give 0.
    if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<int>::min() &&
        d <= std::numeric_limits<int>::max())
        v = int(d);
    else
        v = 0;
    // True means that a number was there, even when it was replaced by 0.
    return true;
}

// An enumeration stored as its number.
template <typename E> void readEnum(const QJsonObject& json, const char* key, E& v)
{
    // A fraction reads as 0, the fallback of toInt(). Numbers without a named enumerator are kept
    // as they are, which matters for RotationType: it names only 0, yet a stored 1 must survive.
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isDouble())
        v = E(std::underlying_type_t<E>(value.toInt()));
}

// Records stored as an array of their objects, and read back from one.
template <typename T> QJsonArray recordsToJson(const QList<T>& records)
{
    QJsonArray array;
    for (const T& r : records)
        array.append(r.toJson());
    return array;
}

// Each element starts from a default record, so members it lacks keep their defaults. An element
// that is no object still adds a default record, which keeps the list as long as the array.
template <typename T> QList<T> recordsFromJson(const QJsonArray& array)
{
    QList<T> records;
    for (const QJsonValue& v : array) {
        T r;
        r.fromJson(v.toObject());
        records.append(r);
    }
    return records;
}

// Records stored as an object by their names; a record without a name is not stored.
template <typename T> QJsonObject namedRecordsToJson(const QMap<QString, T>& records)
{
    QJsonObject json;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it)
        if (!it.key().isEmpty())
            json.insert(it.key(), it->toJson());
    return json;
}

// The text is looked up at the moment of the call, and VnAudioConfig keeps the result as a plain
// string.
QString translated(const char* key)
{
    return LanguageManagerV2::getInstance()->vntr(key);
}

}  // namespace

// ---- VnAudioDeviceConfig ----

VnAudioDeviceConfig::VnAudioDeviceConfig(quint32 micIndex_, int secondIndex_, QString name_, AudioFollowMode mode_,
                                         double volume_, double volume2_, double volume3_, bool isMuted_,
                                         double offset_, double offset2_, double offset3_, bool flag1_, bool flag2_)
    : micIndex(micIndex_), secondIndex(secondIndex_), name(std::move(name_)), mode(mode_), volume(volume_),
      volume2(volume2_), volume3(volume3_), isMuted(isMuted_), offset(offset_), offset2(offset2_), offset3(offset3_),
      flag1(flag1_), flag2(flag2_)
{}

// Only these five fields are stored. The indexes, the name, the second and third volumes and
// offsets and the flags come back as constructor defaults when a fresh record is read.
QJsonObject VnAudioDeviceConfig::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("deviceKey"), deviceKey);
    json.insert(QStringLiteral("isMuted"), isMuted);
    json.insert(QStringLiteral("offset"), offset);
    json.insert(QStringLiteral("mode"), int(mode));
    json.insert(QStringLiteral("volume"), volume);
    return json;
}

void VnAudioDeviceConfig::fromJson(const QJsonObject& json)
{
    readString(json, "deviceKey", deviceKey);
    readBool(json, "isMuted", isMuted);
    readDouble(json, "offset", offset);
    readEnum(json, "mode", mode);
    // The volume is rounded to two decimals by way of text: 33.3333 becomes "33.33" and then
    // 33.33. A value that is no number keeps the current volume.
    const QJsonValue v = json.value(QStringLiteral("volume"));
    if (v.isDouble())
        volume = QString::number(v.toDouble(), 'f', 2).toDouble();
}

// ---- VnAudioConfig ----

VnAudioConfig::VnAudioConfig()
{
    // The options are built here and not stored by toJson(), so a record that is about to be read
    // already has them. Their ids, 0 and 1, equal the numbers of the AudioOutputMode values.
    outputModeOptions.insert(AudioOutputMode::Mix, {QStringLiteral("mix"), translated("Mixing"), 0, true});
    outputModeOptions.insert(AudioOutputMode::Singer,
                             {QStringLiteral("singer"), translated("SingleDevicePickup"), 1, true});
}

QJsonObject VnAudioConfig::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("isMonitorOn"), isMonitorOn);
    json.insert(QStringLiteral("monitorVolume"), monitorVolume);
    json.insert(QStringLiteral("isMuteMonitor"), isMuteMonitor);
    json.insert(QStringLiteral("monitorSpeakerKey"), monitorSpeakerKey);
    json.insert(QStringLiteral("audioOutPutMode"), int(audioOutPutMode));
    // The trailing underscore belongs to the stored name, and fromJson() looks for the same
    // spelling. Changing it in one place alone would lose the value from saved files.
    json.insert(QStringLiteral("activeSingleModeMicDeviceKey_"), activeSingleModeMicDeviceKey);
    json.insert(QStringLiteral("micDevicesMap"), namedRecordsToJson(micDevicesMap));
    return json;
}

void VnAudioConfig::fromJson(const QJsonObject& json)
{
    readBool(json, "isMonitorOn", isMonitorOn);
    readDouble(json, "monitorVolume", monitorVolume);
    readBool(json, "isMuteMonitor", isMuteMonitor);
    readString(json, "monitorSpeakerKey", monitorSpeakerKey);
    readEnum(json, "audioOutPutMode", audioOutPutMode);
    readString(json, "activeSingleModeMicDeviceKey_", activeSingleModeMicDeviceKey);
    const QJsonValue mics = json.value(QStringLiteral("micDevicesMap"));
    // The microphones are read last, so this early return skips nothing else.
    if (!mics.isObject())
        return;
    const QJsonObject o = mics.toObject();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        // A member without a name cannot be a microphone: skip it, keep the others.
        if (it.key().isEmpty())
            continue;
        VnAudioDeviceConfig mic;
        mic.fromJson(it.value().toObject());
        // The map is not cleared first: an entry with the same name is replaced and the others
        // stay. mergeScenesFromDocument() reads into a fresh scene, so there the map starts empty.
        micDevicesMap.insert(it.key(), mic);
    }
}

// ---- VnVideoConfig ----

QJsonObject VnVideoConfig::toJson() const
{
    // The scaling limits are not stored; they keep the values set in the class. Two of the stored
    // names end in an underscore and two do not, and fromJson() depends on exactly these
    // spellings.
    QJsonObject json;
    json.insert(QStringLiteral("resolutionId"), resolutionId_);
    json.insert(QStringLiteral("isRotationAntiClockWiseOpened_"), isRotationAntiClockWiseOpened_);
    json.insert(QStringLiteral("isRotationClockWiseOpened_"), isRotationClockWiseOpened_);
    json.insert(QStringLiteral("isVertical"), isVertical_);
    return json;
}

void VnVideoConfig::fromJson(const QJsonObject& json)
{
    // A missing id keeps the current one, 2 in a fresh record, but a number that is not whole,
    // such as 2.5, sets it to 0.
    readInt(json, "resolutionId", resolutionId_);
    readBool(json, "isRotationAntiClockWiseOpened_", isRotationAntiClockWiseOpened_);
    readBool(json, "isRotationClockWiseOpened_", isRotationClockWiseOpened_);
    readBool(json, "isVertical", isVertical_);
}

// ---- VnDevicePositionConfig ----

QJsonObject VnDevicePositionConfig::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("deviceKey"), deviceKey_);
    QJsonObject sliders;
    // JSON member names are text, so the slider ids are written as decimal strings: slider 3 at
    // 0.5 becomes {"3": 0.5}.
    for (auto it = sliders_.constBegin(); it != sliders_.constEnd(); ++it)
        sliders.insert(QString::number(it.key()), it.value());
    json.insert(QStringLiteral("positionSliderMap"), sliders);
    return json;
}

void VnDevicePositionConfig::fromJson(const QJsonObject& json)
{
    // Unlike the readers above, this sets the key to an empty string when the member is missing or
    // is no string.
    deviceKey_ = json.value(QStringLiteral("deviceKey")).toString();
    const QJsonObject sliders = json.value(QStringLiteral("positionSliderMap")).toObject();
    for (auto it = sliders.constBegin(); it != sliders.constEnd(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok, 10);
        // A name that is no decimal integer goes to id 0, and a value that is no number reads as
        // 0.0. Sliders already in the record stay unless the JSON names them.
        sliders_.insert(ok ? id : 0, it.value().toDouble(0.0));
    }
}

// ---- VnDeviceViewConfig ----

void VnDeviceViewConfig::setUvcParamJson(QJsonObject& json) const
{
    // Each parameter is filed under the "key" string that its own toJson() writes, not under the
    // number of its enumerator; one without such a string is left out. Like the other setters
    // here, this replaces a single member of the caller's object and leaves the rest alone, so one
    // part can be written by itself.
    QJsonObject params;
    for (auto it = uvcParamsMap.constBegin(); it != uvcParamsMap.constEnd(); ++it) {
        const QJsonObject p = it->toJson();
        const QJsonValue name = p.value(QStringLiteral("key"));
        if (name.isString())
            params.insert(name.toString(), p);
    }
    json.insert(QStringLiteral("uvcParamsMap"), params);
}

void VnDeviceViewConfig::setCustomFiltersJson(QJsonObject& json) const
{
    json.insert(QStringLiteral("customFilters"), recordsToJson(customFilters));
}

void VnDeviceViewConfig::setHidConfigJson(QJsonObject& json) const
{
    // Without a HID configuration no member is written, so reading into a fresh record leaves the
    // optional empty.
    if (hidConfig)
        json.insert(QStringLiteral("hidConfig"), hidConfig->toJson());
}

void VnDeviceViewConfig::setActiveFilterJson(QJsonObject& json) const
{
    // toJson() does not call this: the active filter index gets into an object only when a caller
    // asks for it.
    json.insert(QStringLiteral("activeFilterIndex"), activeFilterIndex);
}

QJsonObject VnDeviceViewConfig::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("deviceKey"), deviceKey);
    setUvcParamJson(json);
    setCustomFiltersJson(json);
    setHidConfigJson(json);
    json.insert(QStringLiteral("scalingFactor"), scalingFactor_);
    json.insert(QStringLiteral("rotationType"), int(rotationType_));
    json.insert(QStringLiteral("horizontalFlip"), horizontalFlip_);
    json.insert(QStringLiteral("verticalFlip"), verticalFlip_);
    return json;
}

void VnDeviceViewConfig::fromJson(const QJsonObject& json)
{
    readString(json, "deviceKey", deviceKey);
    readDouble(json, "scalingFactor", scalingFactor_);
    readEnum(json, "rotationType", rotationType_);
    readBool(json, "horizontalFlip", horizontalFlip_);
    readBool(json, "verticalFlip", verticalFlip_);
    const QJsonValue params = json.value(QStringLiteral("uvcParamsMap"));
    if (params.isObject()) {
        const QJsonObject o = params.toObject();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            const QJsonObject p = it.value().toObject();
            // Only an object that names one of the known parameters becomes one.
            if (FilterParam::getKeyByStr(p.value(QStringLiteral("key")).toString()) == FilterParamKey(18))
                continue;
            FilterParam param;
            param.fromJson(p);
            // The map key comes from the parameter itself, not from the member name, so of two
            // members that name the same parameter the later one wins.
            uvcParamsMap.insert(param.getKey(), param);
        }
    }
    const QJsonValue custom = json.value(QStringLiteral("customFilters"));
    // The filters are appended to those already in the record, so reading twice into one record
    // would double them; start from a fresh one.
    if (custom.isArray())
        customFilters += recordsFromJson<PresetFilterParam>(custom.toArray());
    const QJsonValue hid = json.value(QStringLiteral("hidConfig"));
    if (hid.isObject()) {
        // Filled from a fresh object, so the stored configuration replaces an earlier one instead
        // of mixing with it.
        VnHidConfig h;
        h.fromJson(hid.toObject());
        hidConfig = h;
    }
}

// ---- VnDeviceViewSceneConfig ----

VnDeviceViewSceneConfig::VnDeviceViewSceneConfig(int order_, const QString& sceneName_, qint64 deviceCount_)
    : order(order_), sceneName(sceneName_), deviceCount(deviceCount_)
{}

// Both parts are written whatever the flags say; the flags tell the reader whether they count.
// deviceCount and extra are not stored.
QJsonObject VnDeviceViewSceneConfig::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("order"), order);
    json.insert(QStringLiteral("sceneName"), sceneName);
    json.insert(QStringLiteral("withVideoConfig"), withVideoConfig);
    json.insert(QStringLiteral("videoConfig"), videoConfig.toJson());
    json.insert(QStringLiteral("withAudioConfig"), withAudioConfig);
    json.insert(QStringLiteral("audioConfig"), audioConfig.toJson());
    json.insert(QStringLiteral("devicesMap"), namedRecordsToJson(devicesMap));
    return json;
}

void VnDeviceViewSceneConfig::fromJson(const QJsonObject& json)
{
    readInt(json, "order", order);
    readString(json, "sceneName", sceneName);
    // The stored flags decide; a file without them falls back to whether the part is there.
    const QJsonValue video = json.value(QStringLiteral("videoConfig"));
    if (video.isObject())
        videoConfig.fromJson(video.toObject());
    // A part counts only if it is really there. Flag true without an object gives false, flag
    // false with an object gives false, and no flag with an object gives true. The audio part
    // below follows the same rule.
    const QJsonValue withVideo = json.value(QStringLiteral("withVideoConfig"));
    withVideoConfig = withVideo.isBool() ? withVideo.toBool() && video.isObject() : video.isObject();
    const QJsonValue audio = json.value(QStringLiteral("audioConfig"));
    if (audio.isObject())
        audioConfig.fromJson(audio.toObject());
    const QJsonValue withAudio = json.value(QStringLiteral("withAudioConfig"));
    withAudioConfig = withAudio.isBool() ? withAudio.toBool() && audio.isObject() : audio.isObject();
    // Cleared before the type check, so afterwards the scene holds only devices from this JSON,
    // and none when the member is missing.
    devicesMap.clear();
    const QJsonValue devices = json.value(QStringLiteral("devicesMap"));
    if (!devices.isObject())
        return;
    const QJsonObject o = devices.toObject();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        // An entry that is no object is dropped, as it would otherwise turn into a device with
        // nothing but default settings.
        if (!it.value().isObject()) {
            qWarning() << "[SceneConfig] Invalid device entry:" << it.key();
            continue;
        }
        VnDeviceViewConfig device;
        device.fromJson(it.value().toObject());
        devicesMap.insert(it.key(), device);
    }
}

// ---- files ----

namespace vn::device_view {

QJsonObject scenesToJson(const QMap<int, VnDeviceViewSceneConfig>& scenes)
{
    QJsonObject root;
    for (auto it = scenes.constBegin(); it != scenes.constEnd(); ++it)
        root.insert(QString::number(it.key()), it->toJson());
    return root;
}

bool mergeScenesFromDocument(const QJsonDocument& doc, QMap<int, VnDeviceViewSceneConfig>& scenes)
{
    if (doc.isNull() || !doc.isObject()) {
        qWarning() << "Failed to load or parse JSON document.";
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        bool ok = false;
        const int order = it.key().toInt(&ok, 10);
        // A name that is no scene order would land on the general mode: skip it.
        if (!ok) {
            qWarning() << "[SceneConfig] Invalid scene entry:" << it.key();
            continue;
        }
        // The caller's map decides which scenes exist. A stored scene with no counterpart is
        // ignored, and a scene the document does not mention stays as it is.
        auto scene = scenes.find(order);
        if (scene == scenes.end())
            continue;
        // Read into a fresh scene and then copied, so the saved parts are replaced as a whole:
        // with no "audioConfig" in the file, the scene gets default audio and withAudioConfig
        // false. Its order, sceneName, deviceCount and extra keep their values.
        VnDeviceViewSceneConfig read;
        read.fromJson(it.value().toObject());
        scene->devicesMap = read.devicesMap;
        scene->videoConfig = read.videoConfig;
        scene->withVideoConfig = read.withVideoConfig;
        scene->audioConfig = read.audioConfig;
        scene->withAudioConfig = read.withAudioConfig;
    }
    // True says the document was an object, even if none of its scenes matched.
    return true;
}

bool positionsFromDocument(const QJsonDocument& doc, QList<VnDevicePositionConfig>& out)
{
    out.clear();
    if (doc.isNull() || !doc.isArray()) {
        qWarning() << "Failed to loadPosAndSliderFromJson or parse JSON document.";
        return false;
    }
    out = recordsFromJson<VnDevicePositionConfig>(doc.array());
    return true;
}

QJsonArray positionsToJson(const QList<VnDevicePositionConfig>& list)
{
    return recordsToJson(list);
}

}  // namespace vn::device_view
