/*
 * Turns the saved camera entries into JSON and back, and moves values between those entries and
 * the live camera records. Reading fills jsonAvDeviceInfoList_ alone; updateAvDeviceList then fits
 * that list to the configured cameras, and updateAvDeviceInfo lays a saved entry over the live
 * record and the item's combo boxes, or picks defaults for a camera without one. From then on the
 * record's change signals ask for a debounced save, and writeJson pulls the live values back into
 * the entries before it writes them. The entries are thus a copy that can lag behind the live
 * records between saves.
 */
#include "FileStoreManager.h"
#include "PreviewFormats.h"
#include "PreviewVM.h"
#include "VnGlobalSignalSlot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>

#include <cmath>
#include <limits>

namespace {

// Property names kept out of the file in both directions: entryToJson removes them and
// entryFromJson skips them even if a file has them. The resolution is listed because it travels as
// resolution_w and resolution_h instead.
const QStringList& excludedKeys()
{
    static const QStringList keys{"cameraIndex",
                                  "resolution",
                                  "isUsed",
                                  "isUVCUsed",
                                  "isRistUsed",
                                  "is3rdUsed",
                                  "isPrivacy",
                                  "isNetDevice",
                                  "isOutPut",
                                  "isStreamStartFailed",
                                  "cameraDirection",
                                  "virtualPtzEnabled",
                                  "ptzX",
                                  "ptzY",
                                  "ptzW",
                                  "ptzH"};
    return keys;
}

// Ties the JSON name of a clip corner to its getter and setter, so that writing and reading go
// through the same table and cannot drift apart.
struct Corner {
    const char* name;
    QPointF (AvDeviceInfo::*get)() const;
    void (AvDeviceInfo::*set)(const QPointF&);
};

// Each corner is stored as two numbers, for example areaClipLB_x and areaClipLB_y, because
// readProperty has no case for a point.
constexpr Corner kCorners[] = {
    {"areaClipLB", &AvDeviceInfo::areaClipLB, &AvDeviceInfo::set_areaClipLB},
    {"areaClipLT", &AvDeviceInfo::areaClipLT, &AvDeviceInfo::set_areaClipLT},
    {"areaClipRT", &AvDeviceInfo::areaClipRT, &AvDeviceInfo::set_areaClipRT},
    {"areaClipRB", &AvDeviceInfo::areaClipRB, &AvDeviceInfo::set_areaClipRB},
};

// A finite JSON number, or none.
std::optional<double> number(const QJsonValue& v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

// Cuts the fraction towards zero, so 29.9 gives 29. The range is tested on the double before the
// cast, because converting a double that does not fit the integer type is undefined; for uint this
// also turns -1 into none.
template <typename T> std::optional<T> integral(const QJsonValue& v)
{
    const auto d = number(v);
    if (!d || *d < double(std::numeric_limits<T>::min()) || *d > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(*d);
}

// A width or height: a whole number of 0 or more, else -1.
int sizeComponent(const QJsonValue& v)
{
    const auto d = number(v);
    if (!d || *d < 0 || *d > double(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(*d);
}

// Writes a property from its JSON value when the value has the property's type.
void readProperty(AvDeviceInfo& info, const QMetaProperty& prop, const QJsonValue& v)
{
    // Stays invalid when the JSON type does not match, for example a string for a bool, or when
    // the number does not fit. Nothing is written then and the property keeps its default.
    QVariant value;
    switch (prop.metaType().id()) {
    case QMetaType::Bool:
        if (v.isBool())
            value = v.toBool();
        break;
    case QMetaType::Int:
        if (auto i = integral<int>(v))
            value = *i;
        break;
    case QMetaType::UInt:
        if (auto u = integral<uint>(v))
            value = *u;
        break;
    case QMetaType::Float:
        // The magnitude is tested before narrowing: a double such as 1e300 is finite but does not
        // fit a float.
        if (auto d = number(v); d && std::abs(*d) <= double(std::numeric_limits<float>::max()))
            value = float(*d);
        break;
    case QMetaType::Double:
        if (auto d = number(v))
            value = *d;
        break;
    case QMetaType::QString:
        if (v.isString())
            value = v.toString();
        break;
    default: break;
    }
    if (value.isValid())
        prop.write(&info, value);
}

}  // namespace

// Used in both directions: writeJson copies live to saved, updateAvDeviceInfo saved to live. Apart
// from deviceKey, these are the fields whose change signals connectAvDeviceInfo ties to a save, so
// a new stored field has to be added in both places. Run state such as isOutPut or the used flags
// is left out, so applying a saved entry does not disturb it.
void PreviewVM::copyStored(const AvDeviceInfo& from, AvDeviceInfo& to)
{
    to.set_deviceKey(from.deviceKey());
    to.set_resolution(from.resolution());
    to.set_fps(from.fps());
    to.set_bitrate(from.bitrate());
    to.set_ristBufferMs(from.ristBufferMs());
    to.set_rotation(from.rotation());
    to.set_vFlip(from.vFlip());
    to.set_hFlip(from.hFlip());
    to.set_softZoom(from.softZoom());
    to.set_lensSelect(from.lensSelect());
    to.set_areaClipLT(from.areaClipLT());
    to.set_areaClipLB(from.areaClipLB());
    to.set_areaClipRT(from.areaClipRT());
    to.set_areaClipRB(from.areaClipRB());
    to.set_areaClip(from.areaClip());
    to.set_userVisible(from.userVisible());
    to.set_previewX(from.previewX());
    to.set_previewY(from.previewY());
    to.set_previewZ(from.previewZ());
    to.set_previewWidth(from.previewWidth());
}

namespace {

// A record with the defaults and no reactions.
std::shared_ptr<AvDeviceInfo> detachedEntry(const QString& key)
{
    const AvDeviceInfo defaults;
    auto entry = std::make_shared<AvDeviceInfo>(defaults);
    entry->set_deviceKey(key);
    return entry;
}

}  // namespace

// Walks the meta-object, so a property added to AvDeviceInfo lands in the file by itself unless
// excludedKeys() names it. Values that need more than one number are added by hand after the loop.
QJsonObject PreviewVM::entryToJson(const AvDeviceInfo& info)
{
    QJsonObject o;
    const QMetaObject* meta = info.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        const QString name = QString::fromLatin1(prop.name());
        if (name == QLatin1String("objectName"))
            continue;
        o.insert(name, QJsonValue::fromVariant(prop.read(&info)));
    }
    // A size of 1920x1080 becomes resolution_w 1920 and resolution_h 1080, the two keys
    // entryFromJson looks for.
    o.insert(QStringLiteral("resolution_w"), info.resolution().width());
    o.insert(QStringLiteral("resolution_h"), info.resolution().height());
    for (const Corner& c : kCorners) {
        const QPointF p = (info.*c.get)();
        o.insert(QLatin1String(c.name) + QLatin1String("_x"), p.x());
        o.insert(QLatin1String(c.name) + QLatin1String("_y"), p.y());
    }
    // Runs after the loop has inserted everything, so it also takes out the plain resolution value
    // while the _w and _h pair stays.
    for (const QString& key : excludedKeys())
        o.remove(key);
    return o;
}

// Starts from a record with defaults and overwrites only what the object holds in a usable form,
// so a file that lacks a newer property still loads, with that property at its default.
std::shared_ptr<AvDeviceInfo> PreviewVM::entryFromJson(const QJsonObject& o)
{
    auto entry = detachedEntry(QString());
    const QMetaObject* meta = entry->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        const QString name = QString::fromLatin1(prop.name());
        // A key that is absent must not reach readProperty; read-only properties, the QObject name
        // and the excluded run state are passed over as well.
        if (!prop.isWritable() || name == QLatin1String("objectName") || excludedKeys().contains(name) ||
            !o.contains(name))
            continue;
        readProperty(*entry, prop, o.value(name));
    }
    // A missing or unreadable size counts as never set, like a new camera.
    const int w = sizeComponent(o.value(QStringLiteral("resolution_w")));
    const int h = sizeComponent(o.value(QStringLiteral("resolution_h")));
    // One bad component is enough to mark the size as unset: a width of 1920 without a height
    // gives 1920x-1, and updateAvDeviceInfo ignores an entry with a negative side.
    entry->set_resolution(QSize(w, h));
    for (const Corner& c : kCorners) {
        // A missing or non-numeric coordinate becomes 0, each axis on its own.
        const double x = number(o.value(QLatin1String(c.name) + QLatin1String("_x"))).value_or(0.0);
        const double y = number(o.value(QLatin1String(c.name) + QLatin1String("_y"))).value_or(0.0);
        ((*entry).*c.set)(QPointF(x, y));
    }
    return entry;
}

// Writes the entries in list order under one key, as they stand; writeJson refreshes them from the
// live records beforehand.
QJsonObject PreviewVM::Value2Json() const
{
    QJsonArray array;
    for (const auto& entry : jsonAvDeviceInfoList_) {
        qInfo().noquote() << QStringLiteral("It:%1").arg(entry->print());
        array.append(entryToJson(*entry));
    }
    return QJsonObject{{QStringLiteral("AvDeviceInfoList"), array}};
}

// The reading counterpart of the overload above. It replaces the whole list: without an array
// under the key the list ends up empty, and array elements that are not objects are dropped.
void PreviewVM::Value2Json(const QJsonObject& object)
{
    jsonAvDeviceInfoList_.clear();
    const QJsonValue list = object.value(QStringLiteral("AvDeviceInfoList"));
    if (!list.isArray())
        return;
    for (const QJsonValue& v : list.toArray()) {
        if (v.isObject())
            jsonAvDeviceInfoList_.append(entryFromJson(v.toObject()));
    }
}

void PreviewVM::readJson()
{
    const QJsonDocument doc = FileStoreManager::readJsonDocumentFromFile(jsonFilePath_);
    // A null document leaves an empty list, so the cameras count as new and get default formats.
    // Live records are not touched here; updateAvDeviceInfo applies the entries later.
    if (doc.isNull()) {
        qWarning() << "Coundn't open json file." << jsonFilePath_;
        jsonAvDeviceInfoList_.clear();
        return;
    }
    Value2Json(doc.object());
}

// Brings each entry up to date from its live record, found by key, and then hands the whole list
// to the file store.
void PreviewVM::writeJson()
{
    for (const auto& entry : jsonAvDeviceInfoList_) {
        const auto live = options_.peers->getAvDeviceInfo(entry->deviceKey());
        if (!live) {
            qWarning().noquote() << QStringLiteral("Can not find key:%1").arg(entry->deviceKey());
            // An entry without a live record keeps its last values and is still written, so its
            // settings are not lost.
            continue;
        }
        qInfo().noquote() << QStringLiteral("Info:%1").arg(live->print());
        qInfo().noquote() << QStringLiteral("It:%1").arg(entry->print());
        copyStored(*live, *entry);
    }
    // Written by the file store's writer: the commit's fsync would hold the GUI thread.
    FileStoreManager::writeJsonDocumentLater(jsonFilePath_, QJsonDocument(Value2Json()), [](bool ok) {
        if (ok)
            qInfo() << "write to json file.";
    });
}

// The common way to ask for a save, used by the change signals and by updateAvDeviceList. Callers
// that cannot wait use emitImmediately on the same debouncer instead.
void PreviewVM::writeJsonDebouncer()
{
    jsonDebouncer_->emitSignal();
}

// Makes the saved list hold the configured cameras. With entries A and B and configured cameras B
// and C, A is removed, B keeps its values and C is appended with defaults.
void PreviewVM::updateAvDeviceList()
{
    QStringList configured;
    const QList<VideoDeviceInfo> devices = options_.peers->configuredDevices();
    for (const VideoDeviceInfo& d : devices)
        configured << d.deviceKey();
    QStringList known;
    for (const auto& entry : jsonAvDeviceInfoList_)
        known << entry->deviceKey();
    bool changed = false;
    // Goes backwards because removeAt shifts the later entries down; a forward loop would skip the
    // one after each removal.
    for (qsizetype i = jsonAvDeviceInfoList_.size() - 1; i >= 0; --i) {
        const QString key = jsonAvDeviceInfoList_[i]->deviceKey();
        if (configured.contains(key))
            continue;
        if (const auto live = options_.peers->getAvDeviceInfo(key)) {
            qInfo().noquote() << QStringLiteral("Device removed, resetting AvDeviceInfo. deviceKey:%1").arg(key);
            // The live record can outlast the saved entry, so its format is cleared too and the
            // old size and rate do not linger there.
            live->set_resolution(QSize(0, 0));
            live->set_fps(0);
        }
        jsonAvDeviceInfoList_.removeAt(i);
        changed = true;
    }
    for (const QString& key : configured) {
        if (!known.contains(key)) {
            jsonAvDeviceInfoList_.append(detachedEntry(key));
            // Noting the key at once keeps a camera that is configured twice from getting two
            // entries.
            known << key;
            changed = true;
        }
    }
    if (changed)
        writeJsonDebouncer();
}

// Ties the stored fields of a live record to the debounced save, or cuts the ties. Both ways drop
// whatever connections run from this record to the view model, not just the ones made here.
void PreviewVM::connectAvDeviceInfo(bool on, AvDeviceInfo* info)
{
    if (!info)
        return;
    if (!on) {
        disconnect(info, nullptr, this, nullptr);
        return;
    }
    // updateAvDeviceInfo calls this again each time it binds the record. Qt does not merge
    // repeated connections to a lambda, so without this step one change would ask for several
    // saves.
    disconnect(info, nullptr, this, nullptr);
    const auto save = [this] { writeJsonDebouncer(); };
    connect(info, &AvDeviceInfo::resolutionChanged, this, save);
    connect(info, &AvDeviceInfo::fpsChanged, this, save);
    connect(info, &AvDeviceInfo::bitrateChanged, this, save);
    connect(info, &AvDeviceInfo::ristBufferMsChanged, this, save);
    connect(info, &AvDeviceInfo::rotationChanged, this, save);
    connect(info, &AvDeviceInfo::vFlipChanged, this, save);
    connect(info, &AvDeviceInfo::hFlipChanged, this, save);
    connect(info, &AvDeviceInfo::softZoomChanged, this, save);
    connect(info, &AvDeviceInfo::lensSelectChanged, this, save);
    connect(info, &AvDeviceInfo::areaClipChanged, this, save);
    connect(info, &AvDeviceInfo::areaClipLTChanged, this, save);
    connect(info, &AvDeviceInfo::areaClipLBChanged, this, save);
    connect(info, &AvDeviceInfo::areaClipRTChanged, this, save);
    connect(info, &AvDeviceInfo::areaClipRBChanged, this, save);
    connect(info, &AvDeviceInfo::userVisibleChanged, this, save);
    connect(info, &AvDeviceInfo::previewXChanged, this, save);
    connect(info, &AvDeviceInfo::previewYChanged, this, save);
    connect(info, &AvDeviceInfo::previewZChanged, this, save);
    connect(info, &AvDeviceInfo::previewWidthChanged, this, save);
    // areaClipChanged thus has two receivers, the save and the clip state. Selecting alone changes
    // the state but none of the fields copyStored carries, so it asks for no save.
    connect(info, &AvDeviceInfo::areaClipChanged, this, &PreviewVM::onAvAreaClipStateChanged);
    connect(info, &AvDeviceInfo::areaClipSelectingChanged, this, &PreviewVM::onAvAreaClipStateChanged);
}

// Binds the item of this camera to its live record and gives that record its settings. A saved
// entry with a valid size wins; otherwise the device's formats supply a default, and failing those
// the item's current selection does.
void PreviewVM::updateAvDeviceInfo(quint32 cameraIndex)
{
    // Flushes a waiting save before the entries are read. An entry still holding older values
    // would otherwise be copied over newer live ones further down.
    jsonDebouncer_->emitImmediately();
    PreviewItem* item = getPreviewItem(cameraIndex);
    if (!item)
        return;
    PreviewPeers* peers = options_.peers;
    const auto record = peers->getAvDeviceInfo(item->deviceKey());
    if (!record) {
        qInfo() << "switch to default";
        // With no live record the item shows the placeholder, and nothing is connected or loaded.
        item->setAvDeviceInfo(PreviewItem::placeholder());
        return;
    }
    qInfo() << "switch to AvDevMgr";
    // Connected before the settings are applied, so the changes made below also lead to a save.
    connectAvDeviceInfo(true, record.get());
    item->setAvDeviceInfo(record);
    const auto device = peers->findVideoDeviceByKey(record->deviceKey());
    if (device)
        record->set_isConnected(device->connectedSta() == CONNECTED_STA_CONNECTED);

    std::shared_ptr<AvDeviceInfo> saved;
    for (const auto& entry : jsonAvDeviceInfoList_) {
        if (entry->deviceKey() != record->deviceKey())
            continue;
        qInfo().noquote() << QStringLiteral("jsonIt:%1").arg(entry->print());
        // A negative side marks an entry that was never set. The search goes on past it, and if no
        // other entry has this key the camera is treated as new.
        if (entry->resolution().width() >= 0 && entry->resolution().height() >= 0) {
            saved = entry;
            break;
        }
    }
    if (saved) {
        // Only decides whether to warn; the copy below happens either way. The zoom tolerance
        // grows with the live value but not below 1e-5: at a zoom of 2.0 it is 2e-5, at 0.5 it
        // stays 1e-5, so float rounding does not count as a change.
        if (saved->rotation() != record->rotation() || saved->vFlip() != record->vFlip() ||
            saved->hFlip() != record->hFlip() ||
            std::abs(saved->softZoom() - record->softZoom()) > 1e-5f * std::max(1.0f, std::abs(record->softZoom())) ||
            saved->lensSelect() != record->lensSelect()) {
            qWarning() << "[ZOOM-TRACE] updateAvDeviceInfo: about to overwrite live AvDeviceInfo with stale "
                          "jsonAvDeviceInfoList_ snapshot"
                       << "deviceKey:" << record->deviceKey() << "before(live): rotation=" << record->rotation()
                       << "vFlip=" << record->vFlip() << "hFlip=" << record->hFlip()
                       << "softZoom=" << record->softZoom() << "lensSelect=" << record->lensSelect()
                       << "after(json): rotation=" << saved->rotation() << "vFlip=" << saved->vFlip()
                       << "hFlip=" << saved->hFlip() << "softZoom=" << saved->softZoom()
                       << "lensSelect=" << saved->lensSelect();
        }
        copyStored(*saved, *record);
        qInfo().noquote() << QStringLiteral("store Info:%1").arg(record->print());
        const QSize res = record->resolution();
        const QString resName = PushPullParam::resolutionTranslation(std::pair<int, int>(res.width(), res.height()));
        qInfo() << "[RES-TRACE] updateAvDeviceInfo: applying JSON config"
                << "jsonRes:" << QStringLiteral("%1x%2").arg(res.width()).arg(res.height())
                << "curSelect:" << item->resolutionList()->select()->name()
                << "willChange:" << (resName != item->resolutionList()->select()->name() ? "true" : "false")
                << "deviceKey:" << record->deviceKey();
        item->resolutionList()->setComboxItemByName(resName);
        // Six significant digits without trailing zeros, so 30.0 looks up "30" and 29.97 looks up
        // "29.97".
        item->fpsList()->setComboxItemByName(QString::number(double(record->fps()), 'g', 6));
        item->transportBufferList()->setComboxItemByIndex(
            PreviewItem::transportBufferIndexFromMs(saved->ristBufferMs()));
        qInfo().noquote() << QStringLiteral("now res:%1 fps:%2 transportBuffer:%3 ")
                                 .arg(item->resolutionList()->select()->name(), item->fpsList()->select()->name(),
                                      item->transportBufferList()->select()->name());
        // Has to follow the combo box updates, since it reads the selected size and rate and
        // compares them with the record.
        checkCameraResFps(item->cameraIndex());
        const AvInputParams params = record->buildInputParams();
        peers->setInputParams(item->cameraIndex(), params);
        // True when buildInputParams returns other sides than the stored ones, for example
        // 1080x1920 for a stored 1920x1080. The signal goes out after setInputParams, so a
        // listener that asks the peers finds the new values.
        if (params.width != record->resolution().width() || params.height != record->resolution().height()) {
            qInfo() << "[updateAvDeviceInfo] direction-swapped input params, verify reopen,"
                    << "camIndex:" << item->cameraIndex() << "desired:" << params.width << "x" << params.height
                    << "stored:" << record->resolution().width() << "x" << record->resolution().height();
            emit VnGlobalSignalSlot::instance()->avInputParamsChanged(item->cameraIndex());
        }
        return;
    }

    qInfo().noquote()
        << QStringLiteral("New device, applying default resolution. deviceKey:%1").arg(record->deviceKey());
    const QList<PushPullParam> formats = device ? device->pushPullParam() : QList<PushPullParam>{};
    // The list is known not to be empty inside this branch, which the reads through target rely
    // on.
    if (device && !formats.isEmpty()) {
        const auto config = peers->previewConfig(device->deviceType());
        const auto target = preview_formats::chooseTarget(formats, config ? config->defaultFormat : std::nullopt);
        qInfo().noquote() << (target->configured ? QStringLiteral("New device using configured default resolution: %1")
                                                 : QStringLiteral("New device using highest resolution: %1"))
                                 .arg(target->format.print());
        const auto size = PushPullParam::resolutionTranslation(target->format.name());
        item->reInit(size, int(target->format.fps()));
        record->set_resolution(QSize(size.first, size.second));
        record->set_fps(float(target->format.fps()));
    } else {
        // Without a device or its formats, the item's current selection becomes the record's
        // format; a rate name that is not a number is stored as 0.
        record->set_resolution(PushPullParam::resolutionTranslation2QSize(item->resolutionList()->select()->name()));
        bool ok = false;
        const double fps = item->fpsList()->select()->name().toDouble(&ok);
        record->set_fps(ok ? float(fps) : 0.0f);
    }
    // Common to both branches and run once the format is settled. The buffer is kept in
    // milliseconds, not as the index of the list. The saved entry is not filled here: the change
    // signals ask for a save, and writeJson copies the values over.
    record->set_bitrate(float(item->getCurrentBitrate()));
    record->set_ristBufferMs(PreviewItem::transportBufferMsFromIndex(item->transportBufferList()->select()->index()));
}
