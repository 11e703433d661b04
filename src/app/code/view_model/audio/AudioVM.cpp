/*
 * Keeps the audio mixer's state: microphone rows, mutes, levels and the chosen speaker. Device and
 * capture events lead to the row syncs, which match rows to devices, renew the snapshot, announce
 * the list and queue a save; a changed row value leads through its slot to the n_ callbacks or a
 * signal and to the same save. Rows are used on the GUI thread, while lookups by index read an
 * immutable snapshot behind a mutex, so a change of level, delay, mode or index must be followed
 * by renewSnapshot(). Later speaker enumerations run on a pool thread and are applied on the GUI
 * thread.
 */
#include "AudioVM.h"

#include "Debouncer.h"
#include "FileStoreManager.h"
#include "ListItemConfig.h"
#include "UsbDeviceMac.h"
#include "VmProperty.h"
#include "VmSettingsFile.h"
#include "VnSlowCallGuard.h"
#include "VnTsanPostedCall.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMediaDevices>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSaveDebounceMs = 500;
constexpr int kEnumMergeMs = 300;
constexpr int kMaxVolume = 100;
constexpr double kMaxDelaySec = 3.0;
// Marks a label as the follow-system choice. followLabel() must keep building its text with this
// same start, or a saved selection would no longer be recognised.
const QString kFollowPrefix = QStringLiteral("Follow System");

// A default device described as "Speakers" gives "Follow System(Speakers)", so the label changes
// whenever the system's default does.
QString followLabel(const QAudioDevice& device)
{
    return QStringLiteral("Follow System(%1)").arg(device.description());
}

// Compares formats as well as the id, because a device can keep its id and come back with other
// settings, say 44100 Hz instead of 48000, and the speaker callback has to hear of that too. Two
// null devices compare equal.
bool sameDevice(const QAudioDevice& a, const QAudioDevice& b)
{
    if (a.id() != b.id())
        return false;
    const QAudioFormat fa = a.preferredFormat();
    const QAudioFormat fb = b.preferredFormat();
    return fa.sampleFormat() == fb.sampleFormat() && fa.channelCount() == fb.channelCount() &&
           fa.channelConfig() == fb.channelConfig() && fa.sampleRate() == fb.sampleRate() &&
           a.supportedSampleFormats() == b.supportedSampleFormats() && a.minimumSampleRate() == b.minimumSampleRate() &&
           a.maximumSampleRate() == b.maximumSampleRate() && a.minimumChannelCount() == b.minimumChannelCount() &&
           a.maximumChannelCount() == b.maximumChannelCount();
}

// A mode from a string of digits or a number; nothing for any other value.
std::optional<int> modeValue(const QJsonValue& v)
{
    if (v.isDouble()) {
        // Held to a small range first: a huge or non-finite value has no int.
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // The cast drops the fraction, so 1.9 gives 1; 250.0 is held to 3, and clampMode() then
        // brings it into the range of real modes.
        return int(std::clamp(d, -1.0, 3.0));
    }
    // The usual form, since Value2Json() writes modes as strings of digits. Text such as "2x"
    // fails the conversion and yields nothing, which leaves the row's default mode in place.
    if (v.isString()) {
        bool ok = false;
        const int m = v.toString().toInt(&ok);
        if (ok)
            return m;
    }
    return std::nullopt;
}

// A value out of range goes to the nearer end, so a number that is too large mutes the microphone
// instead of opening it.
MicPickupMode clampMode(int m)
{
    return MicPickupMode(std::clamp(m, 0, int(VnMic::MuteMode)));
}

}  // namespace

QString AudioInputItem::print() const
{
    // Each part is filled in on its own, so a "%1" inside a device name is not taken for a
    // placeholder by a later arg().
    return QStringLiteral("micIndex:%1").arg(micIndex_) + QStringLiteral(" deviceKey:%1").arg(deviceKey_) +
           QStringLiteral(" productName:%1").arg(productName_) + QStringLiteral(" name:%1").arg(name_) +
           QStringLiteral(" value:%1").arg(value_) + QStringLiteral(" masterStoreValue:%1").arg(masterStoreValue_) +
           QStringLiteral(" masterStoreMode:%1").arg(int(masterStoreMode_)) +
           QStringLiteral(" delay:%1").arg(delay_, 0, 'g') + QStringLiteral(" mode:%1").arg(int(mode_)) +
           QStringLiteral(" isMute:%1").arg(int(isMute_)) + QStringLiteral(" is3rdDevice:%1").arg(int(is3rdDevice_)) +
           QStringLiteral(" isShow:%1").arg(int(isShow_)) + QStringLiteral(" isUSB:%1").arg(int(isUSB_));
}

AudioVM::AudioVM(Neighbours neighbours, QObject* parent) : QObject(parent), n_(std::move(neighbours))
{
    {
        vn::LockGuard lock(snapshotMutex_);
        // An empty map and not null, because snapshotSettings() dereferences the pointer without
        // testing it.
        snapshot_ = std::make_shared<const Snapshot>();
    }
    if (n_.watchOutputs)
        mediaDevices_ = new QMediaDevices();
    fileStorePath_ = n_.configDir + "/" + "Audio.json";
    qInfo() << "fileStorePath_ = " << fileStorePath_;
    // Has to run before saveDebouncer_ is made and before the slots below are connected, so that
    // loading the file neither queues a save of the same data nor calls the neighbours.
    readJson();

    enumTimer_ = new vn::ClockTimer(n_.clock, this);
    enumTimer_->setSingleShot(true);
    connect(enumTimer_, &vn::ClockTimer::timeout, this, &AudioVM::startOutputDeviceEnumAsync);
    if (mediaDevices_)
        connect(mediaDevices_, &QMediaDevices::audioOutputsChanged, this, &AudioVM::on_outputDeviceListChanged);

    initInputOutModeOpt();
    // Needs the label read from the file above. It runs before the selection slot is connected, so
    // a label corrected here does not reach onOutputSelectChanged() yet; the posted call at the
    // end announces it.
    refreshOutputDevicesSync();
    connect(this, &AudioVM::micMonitoringChanged, this, [this](const bool& on) {
        if (n_.enableMonitoring)
            n_.enableMonitoring(on);
    });
    connect(this, &AudioVM::outputSoundValueChanged, this, [this](const int& value) {
        if (n_.setOutputVolumePercent)
            n_.setOutputVolumePercent(value);
        qInfo() << QStringLiteral("output value:%1").arg(value);
        writeJson();
    });
    connect(this, &AudioVM::outputDeviceSelectChanged, this, &AudioVM::onOutputSelectChanged);
    initFollowModeOptions();

    saveDebouncer_ = new Debouncer(
        kSaveDebounceMs, [this] { writeFile(); }, this, n_.clock);
    saveDebouncer_->flushOnDestroy = false;

    // Runs from the event loop, after the constructor has returned, so slots that others connect
    // in the meantime hear the selection too, even if no setter has changed it.
    QTimer::singleShot(0, this, [this] {
        qInfo() << "Speaker init sync on startup:" << outputDeviceSelect_;
        emit outputDeviceSelectChanged(outputDeviceSelect_);
    });
}

AudioVM::~AudioVM()
{
    // Goes first, and the pointer is cleared, so that no save runs over rows that are being
    // deleted and a late writeJson() does nothing.
    delete saveDebouncer_;
    saveDebouncer_ = nullptr;
    // Rows, options and mediaDevices_ are created without a parent, so nothing else deletes them.
    for (AudioInputItem* item : std::as_const(inputDeviceList_))
        delete item;
    qDeleteAll(inputOutModeOpt_);
    qDeleteAll(inputCascaderList_);
    qDeleteAll(outputDeviceList_);
    delete mediaDevices_;
}

// --- properties -------------------------------------------------------------------------

VN_VM_SETTER(AudioVM, setInputOutModeOpt, const QList<ListItemConfig*>&, inputOutModeOpt_, inputOutModeOptChanged)
VN_VM_SETTER(AudioVM, setIsOutputMode, const bool&, isOutputMode_, isOutputModeChanged)
VN_VM_SETTER(AudioVM, setMicMonitoring, const bool&, micMonitoring_, micMonitoringChanged)
VN_VM_SETTER(AudioVM, setMonitorUnavailable, const bool&, monitorUnavailable_, monitorUnavailableChanged)
VN_VM_SETTER(AudioVM, setOutputDeviceList, const QList<ListItemConfig*>&, outputDeviceList_, outputDeviceListChanged)
VN_VM_SETTER(AudioVM, setOutputDeviceSelect, const QString&, outputDeviceSelect_, outputDeviceSelectChanged)
VN_VM_SETTER(AudioVM, setOutputSoundValue, const int&, outputSoundValue_, outputSoundValueChanged)
VN_VM_SETTER(AudioVM, setOutputMuteStoreValue, const int&, outputMuteStoreValue_, outputMuteStoreValueChanged)
VN_VM_SETTER(AudioVM, setOutputMute, const bool&, outputMute_, outputMuteChanged)
void AudioVM::setInputDeviceList(const QList<AudioInputItem*>& v)
{
    if (!vn::vm::assign(inputDeviceList_, v))
        return;
    // Comes before the signal, so a listener that asks for a volume or mode by index is answered
    // from the new rows.
    renewSnapshot();
    emit inputDeviceListChanged(inputDeviceList_);
}
VN_VM_SETTER(AudioVM, setInputCascaderList, const QList<ListItemConfig*>&, inputCascaderList_, inputCascaderListChanged)
VN_VM_SETTER(AudioVM, setMasterMute, const bool&, masterMute_, masterMuteChanged)

// --- snapshot for other threads ---------------------------------------------------------

void AudioVM::renewSnapshot()
{
    // Built outside the lock, so readers wait only for the pointer swap. A reader that copied the
    // old pointer finishes on the old map, which its shared_ptr keeps alive.
    auto next = std::make_shared<Snapshot>();
    for (const AudioInputItem* item : std::as_const(inputDeviceList_)) {
        // Should two claimed rows share an index, emplace() keeps the first in list order, the
        // same row that rowByIndex() would return.
        if (item->claimed_)
            next->emplace(item->micIndex(), MicSettings{item->value(), item->delay(), item->mode()});
    }
    vn::LockGuard lock(snapshotMutex_);
    snapshot_ = std::move(next);
}

// May be called from other threads. The lock covers just the copy of the pointer; a published map
// is not changed again, so the search needs no lock.
std::optional<AudioVM::MicSettings> AudioVM::snapshotSettings(quint32 micIndex) const
{
    std::shared_ptr<const Snapshot> s;
    {
        vn::LockGuard lock(snapshotMutex_);
        s = snapshot_;
    }
    const auto it = s->find(micIndex);
    if (it == s->end())
        return std::nullopt;
    return it->second;
}

int AudioVM::getMicVolume(quint32 micIndex) const
{
    const std::optional<MicSettings> m = snapshotSettings(micIndex);
    // A microphone without a claimed row counts as full volume, not as silent.
    return m ? m->volume : 100;
}

double AudioVM::getMicDelay(quint32 micIndex) const
{
    const std::optional<MicSettings> m = snapshotSettings(micIndex);
    return m ? m->delay : 0.0;
}

// There is no default here, unlike volume and delay: the caller has to decide what an unknown
// microphone does.
std::optional<MicPickupMode> AudioVM::micMode(quint32 micIndex) const
{
    const std::optional<MicSettings> m = snapshotSettings(micIndex);
    if (!m)
        return std::nullopt;
    return m->mode;
}

// --- rows -------------------------------------------------------------------------------

AudioInputItem* AudioVM::rowByIndex(quint32 micIndex) const
{
    for (AudioInputItem* item : inputDeviceList_) {
        // Rows loaded from a saved file have index 0 until a device claims them. Without the
        // claimed_ test they would answer for the device that really has index 0.
        if (item->claimed_ && item->micIndex() == micIndex)
            return item;
    }
    return nullptr;
}

AudioInputItem* AudioVM::senderRow() const
{
    // sender() is set only while a slot runs for a signal. Searching the list for that pointer,
    // with no cast, also gives null for a row that has not joined the list or has already left it.
    QObject* s = sender();
    for (AudioInputItem* item : inputDeviceList_) {
        if (item == s)
            return item;
    }
    return nullptr;
}

// Connect a row once, when it is made, and disconnect it before it goes. The connections are not
// unique, so a second connect would run each slot twice per change.
void AudioVM::connectInputMicSignalSlot(AudioInputItem* item, bool on)
{
    if (on) {
        connect(item, &AudioInputItem::valueChanged, this, &AudioVM::on_inputMicValueChanged);
        connect(item, &AudioInputItem::delayChanged, this, &AudioVM::on_inputMicDelayChanged);
        connect(item, &AudioInputItem::modeChanged, this, &AudioVM::on_inputMicModeChanged);
    } else {
        disconnect(item, &AudioInputItem::valueChanged, this, &AudioVM::on_inputMicValueChanged);
        disconnect(item, &AudioInputItem::delayChanged, this, &AudioVM::on_inputMicDelayChanged);
        disconnect(item, &AudioInputItem::modeChanged, this, &AudioVM::on_inputMicModeChanged);
    }
}

// Sends the current values out again although none has changed: when a row gets another index, the
// mixer has to learn the mode, volume and delay under that index. Null is allowed, since
// rowByIndex() may find no row.
void AudioVM::emitInputItemSignals(AudioInputItem* item)
{
    if (!item)
        return;
    emit item->modeChanged(item->mode());
    emit item->valueChanged(item->value());
    emit item->delayChanged(item->delay());
}

// Needs a valid position. Deletion is deferred because QML or a running slot may still hold the
// row. The caller announces the list and queues the save, which lets sync3rdPartyMics() do both
// once for several removals.
void AudioVM::removeRow(qsizetype position)
{
    AudioInputItem* item = inputDeviceList_.takeAt(position);
    connectInputMicSignalSlot(item, false);
    item->deleteLater();
    renewSnapshot();
}

// Works in two passes: the first gives each configured camera its row, matched by deviceKey or
// newly made, and the second drops the rows of cameras that are no longer configured. Rows of
// other makers are left to sync3rdPartyMics().
void AudioVM::updateInputMicList()
{
    const QList<VideoDeviceInfo> devices = n_.configuredDevices ? n_.configuredDevices() : QList<VideoDeviceInfo>{};
    for (const VideoDeviceInfo& device : devices) {
        qInfo() << "index = " << device.deviceIndex() << " key = " << device.deviceKey()
                << " connect tpye = " << int(device.connectedType()) << "connect status " << int(device.connectedSta());
        const bool online = device.connectedSta() == CONNECTED_STA_CONNECTED;
        const bool usb = device.connectedType() == USB_CONNECTED;
        // Asked only for Wi-Fi cameras; a missing callback counts as no.
        const bool vntp = device.connectedType() == WIFI_CONNECTED && n_.usesVntp && n_.usesVntp(device.deviceIndex());
        // The row, new or kept, takes the device's values.
        const auto claim = [&](AudioInputItem* item) {
            // Raises no signal, and the setters below reach no slot that rebuilds the snapshot, so
            // both users of claim() renew it afterwards.
            item->claimed_ = true;
            item->setMicIndex(device.deviceIndex());
            item->setDeviceKey(device.deviceKey());
            item->setProductName(device.productName());
            item->setName(device.productName());
            item->setIsOnline(online);
            item->setIsUSB(usb);
            item->setIsVntp(vntp);
        };
        AudioInputItem* found = nullptr;
        for (AudioInputItem* item : std::as_const(inputDeviceList_)) {
            if (item->deviceKey() == device.deviceKey()) {
                found = item;
                break;
            }
        }
        if (found) {
            // Both values are read before claim() overwrites them. The replay is needed when the
            // index moved, or when a row loaded from the file meets its camera for the first time
            // and its saved levels have to go out.
            const quint32 before = found->micIndex();
            const bool wasClaimed = found->claimed_;
            claim(found);
            renewSnapshot();
            if (before != device.deviceIndex() || !wasClaimed)
                emitInputItemSignals(found);
            writeJson();
        } else {
            auto* item = new AudioInputItem();
            claim(item);
            connectInputMicSignalSlot(item, true);
            inputDeviceList_.append(item);
            renewSnapshot();
            // A camera that appears during a master mute joins muted. The row must already be
            // connected and in the list, since the slots find it through senderRow() when its
            // value drops to 0.
            if (masterMute_)
                applyMasterMuteToItem(item);
            updateMicShowByConnectType();
            emit inputDeviceListChanged(inputDeviceList_);
            writeJson();
        }
    }

    QSet<QString> keys;
    for (const VideoDeviceInfo& device : devices)
        keys.insert(device.deviceKey());
    // A removal shifts the rows behind it, and the signal lets listeners run, so the scan starts
    // again from 0 after each one instead of going on with an old position.
    bool removed = true;
    while (removed) {
        removed = false;
        for (qsizetype i = 0; i < inputDeviceList_.size(); ++i) {
            AudioInputItem* item = inputDeviceList_.at(i);
            // sync3rdPartyMics() gives its rows no deviceKey, so without the first test they would
            // be taken for rows of vanished cameras.
            if (item->is3rdDevice() || keys.contains(item->deviceKey()))
                continue;
            qInfo() << "remove mic" << item->micIndex();
            removeRow(i);
            updateMicShowByConnectType();
            emit inputDeviceListChanged(inputDeviceList_);
            writeJson();
            removed = true;
            break;
        }
    }
}

// Brings the rows of other makers' microphones in step with those present: absent ones go first,
// then the rest are updated or added. Edits are gathered in a flag, so the list is announced and
// saved at most once per call.
void AudioVM::sync3rdPartyMics()
{
    const QList<VnMicDevice> mics = n_.thirdPartyMics ? n_.thirdPartyMics() : QList<VnMicDevice>{};
    QSet<QString> names;
    QSet<QString> paths;
    for (const VnMicDevice& mic : mics) {
        names.insert(QString::fromUtf8(mic.name.c_str()));
        paths.insert(QString::fromUtf8(mic.path.c_str()));
    }
    bool changed = false;
    bool removed = true;
    while (removed) {
        removed = false;
        for (qsizetype i = 0; i < inputDeviceList_.size(); ++i) {
            AudioInputItem* item = inputDeviceList_.at(i);
            if (!item->is3rdDevice())
                continue;
            // A row without a path can be recognised by name alone; once it has a path, the name
            // no longer counts, even if another microphone has the same one.
            const bool present =
                item->micPath().isEmpty() ? names.contains(item->name()) : paths.contains(item->micPath());
            if (present)
                continue;
            qInfo() << "Remove uninstalled 3rd mic:" << item->name();
            removeRow(i);
            changed = true;
            removed = true;
            break;
        }
    }

    for (const VnMicDevice& mic : mics) {
        const QString path = QString::fromUtf8(mic.path.c_str());
        const QString name = QString::fromUtf8(mic.name.c_str());
        AudioInputItem* found = nullptr;
        for (AudioInputItem* item : std::as_const(inputDeviceList_)) {
            // With two microphones both named N, the first takes the row that has no path and
            // fills in its own. That row no longer matches the second, which gets a new row.
            if (item->micPath() == path || (item->micPath().isEmpty() && item->name() == name)) {
                found = item;
                break;
            }
        }
        if (found) {
            if (found->micPath() != path) {
                found->setMicPath(path);
                changed = true;
            }
            // A new index alone does not mark the list as changed: the index is not saved and the
            // rows are the same, so it is enough to replay the row's values under the new number.
            if (found->micIndex() != mic.index || !found->claimed_) {
                qInfo() << "update 3rd mic index:" << found->micIndex() << "->" << mic.index;
                found->claimed_ = true;
                found->setMicIndex(mic.index);
                renewSnapshot();
                emitInputItemSignals(found);
            }
        } else {
            qInfo() << "add 3rd mic:" << mic.index << name;
            auto* item = new AudioInputItem();
            connectInputMicSignalSlot(item, true);
            item->claimed_ = true;
            item->setMicIndex(mic.index);
            item->setMicPath(path);
            item->setName(name);
            item->setIsShow(true);
            item->setIs3rdDevice(true);
            // The row is not in the list yet, so the mode slot finds no sender and emits no
            // micModeChanged. The mode becomes visible to lookups with the snapshot renewed below.
            item->setMode(VnMic::MuteMode);
            // The value is still the default 100, so no valueChanged has fired, and the level is
            // passed on directly.
            if (n_.setInputVolumePercent)
                n_.setInputVolumePercent(item->micIndex(), item->value());
            item->setIsUSB(true);
            inputDeviceList_.append(item);
            renewSnapshot();
            changed = true;
            if (masterMute_)
                applyMasterMuteToItem(item);
        }
    }
    if (changed) {
        updateMicShowByConnectType();
        emit inputDeviceListChanged(inputDeviceList_);
        writeJson();
    }
}

// Shows the rows whose deviceKey belongs to a configured device and hides the others. The flag is
// cleared before the search, so a row that stays visible emits isShowChanged twice, false and then
// true.
void AudioVM::updateMicShowByConnectType()
{
    const QList<VideoDeviceInfo> devices = n_.configuredDevices ? n_.configuredDevices() : QList<VideoDeviceInfo>{};
    for (AudioInputItem* item : std::as_const(inputDeviceList_)) {
        item->setIsShow(false);
        for (const VideoDeviceInfo& device : devices) {
            if (device.deviceKey() == item->deviceKey()) {
                item->setIsShow(true);
                break;
            }
        }
    }
}

void AudioVM::on_micDeviceListChanged()
{
    sync3rdPartyMics();
}
void AudioVM::on_firstMicEnumDone()
{
    sync3rdPartyMics();
}

void AudioVM::on_DeviceConnectedTypeChanged(const QString&, const ConnectedType&, const ConnectedSta&, quint32)
{
    // Whatever the event says, the whole list is compared with the configured devices, so the
    // arguments are not needed.
    updateInputMicList();
}

void AudioVM::on_DeviceConnectedStaChanged(const QString&, const ConnectedSta&, const ConnectedType&, quint32)
{
    updateInputMicList();
}

void AudioVM::on_startVideoCapturerDone(bool success, quint32 index)
{
    // Only indexes with the top bit set, those of network devices, go on: 0x80000001 >> 31 is 1,
    // while 0x00000001 >> 31 is 0 and returns here.
    if (!success || (index >> 31) == 0)
        return;
    if (n_.netDeviceKnown && n_.netDeviceKnown(index)) {
        // Comes first so that the camera's row exists and carries this index when addWirelessMic()
        // looks it up.
        updateInputMicList();
        addWirelessMic(index, QString());
    } else {
        qWarning() << "AudioVM: Net device not found for index:" << index;
    }
}

void AudioVM::on_stopVideoCapturerDone(bool, quint32 index)
{
    if ((index >> 31) != 0)
        updateInputMicList();
}

// Adds no row, since updateInputMicList() makes them. It replays the row's mode, volume and delay
// now that capture has started; an unknown index gives a null row, which is ignored.
void AudioVM::addWirelessMic(quint32 index, const QString&)
{
    emitInputItemSignals(rowByIndex(index));
}

// Takes no row out by index: the sync drops the row only if its camera is no longer configured.
void AudioVM::removeWirelessMic(quint32)
{
    updateInputMicList();
}

void AudioVM::on_deviceAdd(const VideoDeviceInfo& device)
{
    qInfo() << "device = " << device.deviceKey();
    updateMicShowByConnectType();
}

void AudioVM::on_deviceRemove(const QString& key)
{
    qInfo() << "key = " << key;
    updateMicShowByConnectType();
}

// The object is known here only as a QObject, so signals and slots are matched by their text at
// run time. A renamed one would give a warning and no connection, not a build error.
void AudioVM::connectCaptureAnswers(QObject* av)
{
    connect(av, SIGNAL(startVideoCapturerDone(bool, quint32)), this, SLOT(on_startVideoCapturerDone(bool, quint32)));
    connect(av, SIGNAL(stopVideoCapturerDone(bool, quint32)), this, SLOT(on_stopVideoCapturerDone(bool, quint32)));
}

// --- options ----------------------------------------------------------------------------

void AudioVM::initInputOutModeOpt()
{
    const QList<ListItemConfig*> old = inputOutModeOpt_;
    setInputOutModeOpt({new ListItemConfig(true, QCoreApplication::translate("VANTRELSTUDIO", "Output")),
                        new ListItemConfig(false, QCoreApplication::translate("VANTRELSTUDIO", "Input"))});
    // The old options go after the new list has been announced, and through deleteLater(), because
    // QML may still refer to them while it handles the signal.
    for (ListItemConfig* o : old)
        o->deleteLater();
}

void AudioVM::initFollowModeOptions()
{
    const QList<ListItemConfig*> old = inputCascaderList_;
    inputCascaderList_ = {
        new ListItemConfig(0, QCoreApplication::translate("VANTRELSTUDIO", "PickupWithVideoMode")),
        new ListItemConfig(1, QCoreApplication::translate("VANTRELSTUDIO", "PickupMode")),
        new ListItemConfig(2, QCoreApplication::translate("VANTRELSTUDIO", "MuteMode")),
    };
    emit inputCascaderListChanged(inputCascaderList_);
    for (ListItemConfig* o : old)
        o->deleteLater();
}

// Labels are translated when the option objects are made, so another language needs new objects.
void AudioVM::retranslateOptions()
{
    initInputOutModeOpt();
    initFollowModeOptions();
}

// --- levels and mutes -------------------------------------------------------------------

void AudioVM::on_inputMicValueChanged()
{
    // Renewed ahead of the callback, so code that asks for the volume from within it gets the new
    // one. It also covers a call in which no sender row is found.
    renewSnapshot();
    if (AudioInputItem* item = senderRow()) {
        qInfo() << QStringLiteral("micIndex:%1 value:%2").arg(item->micIndex()).arg(item->value());
        if (n_.setInputVolumePercent)
            n_.setInputVolumePercent(item->micIndex(), item->value());
    }
    writeJson();
}

void AudioVM::on_inputMicDelayChanged()
{
    renewSnapshot();
    if (AudioInputItem* item = senderRow()) {
        if (n_.setAudioDelay)
            n_.setAudioDelay(item->micIndex(), item->delay());
    }
    writeJson();
}

void AudioVM::on_inputMicModeChanged()
{
    // Must come before micModeChanged: AvDeviceManager listens to that signal and has a lookup
    // that reads the mode from this snapshot.
    renewSnapshot();
    if (AudioInputItem* item = senderRow())
        emit micModeChanged(item->micIndex(), item->mode());
    writeJson();
}

void AudioVM::on_InputValudChanged(quint32 micIndex, int value)
{
    // A level set now would sound in spite of the master mute, and would be lost when
    // masterStoreValue is put back.
    if (masterMute_) {
        qWarning() << "ignored: master mute is on, micIndex =" << micIndex;
        return;
    }
    AudioInputItem* item = rowByIndex(micIndex);
    if (!item)
        return;
    item->setValue(value);
    // Moving the slider ends the row's own mute. A row muted at 70 and moved to 30 ends with value
    // 30, unmuted, and the stored 70 replaced by 0.
    item->setIsMute(false);
    item->setMuteStoreValue(0);
    writeJson();
}

void AudioVM::on_InputMuteChanged(quint32 micIndex, bool mute)
{
    if (masterMute_) {
        qWarning() << "ignored: master mute is on, micIndex =" << micIndex;
        return;
    }
    qInfo() << QStringLiteral("micIndex:%1 mute:%2").arg(micIndex).arg(mute);
    AudioInputItem* item = rowByIndex(micIndex);
    if (!item)
        return;
    qInfo() << QStringLiteral("mute:%1").arg(mute);
    // A repeated mute or unmute changes nothing: an unmute after a slider move would
    // otherwise restore the stored 0.
    if (item->isMute() == mute)
        return;
    item->setIsMute(mute);
    if (mute) {
        // Stored before the value is zeroed; the other way round, the 0 itself would be stored and
        // an unmute would stay silent.
        item->setMuteStoreValue(item->value());
        item->setValue(0);
    } else {
        item->setValue(item->muteStoreValue());
    }
    writeJson();
}

void AudioVM::on_OutputValudChanged(int value)
{
    setOutputSoundValue(value);
    setOutputMute(false);
    setOutputMuteStoreValue(0);
    writeJson();
}

void AudioVM::on_OutputMuteChanged(bool mute)
{
    // Read before the setter overwrites the flag. Without it, a repeated mute would store the 0
    // set by the first one, and the speaker's level would be lost.
    const bool changed = outputMute_ != mute;
    setOutputMute(mute);
    qInfo() << QStringLiteral("mute:%1").arg(mute);
    if (!changed)
        return;
    if (mute) {
        setOutputMuteStoreValue(outputSoundValue_);
        setOutputSoundValue(0);
    } else {
        setOutputSoundValue(outputMuteStoreValue_);
    }
    writeJson();
}

void AudioVM::on_MasterMuteChanged(bool mute)
{
    if (mute == masterMute_)
        return;
    qInfo() << "masterMute:" << (mute ? "true" : "false");
    setMasterMute(mute);
    scheduleMasterMuteStep();
    writeJson();
}

// Keeps at most one step posted, so quick toggling cannot start a second chain. The running chain
// reads masterMute_ afresh in each step and turns round by itself.
void AudioVM::scheduleMasterMuteStep()
{
    if (masterMuteStepPending_)
        return;
    masterMuteStepPending_ = true;
    QTimer::singleShot(0, this, &AudioVM::processMasterMuteStep);
}

// Treats one row per pass of the event loop: the first whose masterMuteApplied_ differs from
// masterMute_. Three such rows take three steps, and a fourth finds none and queues the final
// save. As the list is searched anew each time, rows may come, go or be toggled between steps.
void AudioVM::processMasterMuteStep()
{
    // Cleared at the start, or the call at the end would see a pending step and end the chain
    // after one row.
    masterMuteStepPending_ = false;
    AudioInputItem* item = nullptr;
    for (AudioInputItem* row : std::as_const(inputDeviceList_)) {
        if (row->masterMuteApplied_ != masterMute_) {
            item = row;
            break;
        }
    }
    if (!item) {
        writeJson();
        return;
    }
    if (masterMute_) {
        applyMasterMuteToItem(item);
    } else {
        item->setValue(item->masterStoreValue());
        item->setMode(item->masterStoreMode());
        item->masterMuteApplied_ = false;
    }
    scheduleMasterMuteStep();
}

// Must not run on a row that is already muted this way: the second run would store 0 and MuteMode
// over the levels to be restored. masterMuteApplied_ keeps processMasterMuteStep() from doing so.
void AudioVM::applyMasterMuteToItem(AudioInputItem* item)
{
    item->setMasterStoreValue(item->value());
    item->setMasterStoreMode(item->mode());
    item->setValue(0);
    item->setMode(VnMic::MuteMode);
    item->masterMuteApplied_ = true;
    qInfo().noquote() << "master mute applied:" << item->print();
}

// --- Audio.json -------------------------------------------------------------------------

void AudioVM::writeJson()
{
    // The pointer is null while the constructor loads the file and once destruction has begun; a
    // request is then dropped.
    if (saveDebouncer_)
        saveDebouncer_->emitSignal();
}

void AudioVM::writeFile()
{
    qInfo() << "write to json file.";
    // The document is built at the time of writing, so it holds the state as it is then, including
    // changes made after the save was requested.
    FileStoreManager::writeJsonDocumentToFile(fileStorePath_, QJsonDocument(Value2Json()));  // a failure is logged
}

QJsonObject AudioVM::Value2Json() const
{
    QJsonArray rows;
    for (const AudioInputItem* item : inputDeviceList_) {
        QJsonObject row;
        const QMetaObject* meta = item->metaObject();
        // Walks the properties, so the property names are the keys in the file: a new property is
        // saved without a change here, and renaming one makes the reader ignore its saved value.
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            const QString name = QString::fromLatin1(p.name());
            if (name == QLatin1String("objectName"))
                continue;
            const QVariant v = p.read(item);
            if (p.metaType() == QMetaType::fromType<MicPickupMode>())
                row.insert(name, QString::number(int(v.value<MicPickupMode>())));
            else
                row.insert(name, QJsonValue::fromVariant(v));
        }
        // Indexes are handed out anew by the device lists, so a saved one would mean nothing. Rows
        // are found again by key, path or name.
        row.remove(QStringLiteral("micIndex"));
        rows.append(row);
    }
    QJsonObject root;
    root.insert(QStringLiteral("inputArray"), rows);
    root.insert(QStringLiteral("outputSelect"), outputDeviceSelect_);
    root.insert(QStringLiteral("outputSoundValue"), outputSoundValue_);
    root.insert(QStringLiteral("outputMuteStoreValue"), outputMuteStoreValue_);
    root.insert(QStringLiteral("outputMute"), outputMute_);
    root.insert(QStringLiteral("masterMute"), masterMute_);
    return root;
}

void AudioVM::readJson()
{
    vn::vm::readSettingsJson(fileStorePath_, [this](const QJsonObject& object) { Value2Json(object); });
    updateMicShowByConnectType();
    // Rows just loaded are still unclaimed, so the new snapshot leaves them out until a device
    // claims them.
    renewSnapshot();
    emit inputDeviceListChanged(inputDeviceList_);
}

// Each key is optional and checked for its type; a missing or mistyped one leaves the present
// value. Numbers are held to their range here, because the setters do not do it.
void AudioVM::Value2Json(const QJsonObject& root)
{
    // Read ahead of the rows, since the loop below checks each row against masterMute_.
    if (root.value("masterMute").isBool())
        setMasterMute(root.value("masterMute").toBool());
    if (root.value("inputArray").isArray()) {
        qInfo() << "clear before read json file";
        for (AudioInputItem* item : std::as_const(inputDeviceList_)) {
            connectInputMicSignalSlot(item, false);
            item->deleteLater();
        }
        inputDeviceList_.clear();
        for (const QJsonValue& element : root.value("inputArray").toArray()) {
            const QJsonObject o = element.toObject();
            auto* item = new AudioInputItem();
            const QMetaObject* meta = item->metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty p = meta->property(i);
                const QString name = QString::fromLatin1(p.name());
                // A key missing from the file leaves the new row's default, for instance a volume
                // of 100.
                if (name == QLatin1String("objectName") || !o.contains(name))
                    continue;
                const QJsonValue v = o.value(name);
                if (p.metaType() == QMetaType::fromType<MicPickupMode>()) {
                    if (const auto m = modeValue(v))
                        p.write(item, QVariant::fromValue(clampMode(*m)));
                } else if (p.metaType() == QMetaType::fromType<QString>()) {
                    if (v.isString())
                        p.write(item, v.toString());
                } else if (p.metaType() == QMetaType::fromType<bool>()) {
                    if (v.isBool())
                        p.write(item, v.toBool());
                } else if (p.metaType() == QMetaType::fromType<int>()) {
                    // Covers value and both stored levels: 250 becomes 100 and -5 becomes 0. The
                    // clamp works on the double, because converting one that does not fit an int
                    // is undefined.
                    if (v.isDouble())
                        p.write(item, int(std::clamp(v.toDouble(), 0.0, double(kMaxVolume))));
                } else if (p.metaType() == QMetaType::fromType<double>()) {
                    // NaN fails both comparisons and becomes 0.
                    if (v.isDouble()) {
                        const double d = v.toDouble();
                        // A delay of 7.5 is cut to 3.0 seconds and -1 becomes 0.
                        p.write(item, d >= 0.0 ? std::min(d, kMaxDelaySec) : 0.0);
                    }
                } else if (p.metaType() == QMetaType::fromType<quint32>()) {
                    if (v.isDouble())
                        p.write(item, quint32(std::clamp(v.toDouble(), 0.0, 4294967295.0)));
                }
            }
            // The saved flag does not count; readJson() works out which rows to show once all are
            // loaded.
            item->setIsShow(false);
            // The master mute reaches rows one by one, so a file written in between can have it on
            // with some rows still open. Those are muted here and their levels stored; rows
            // already in MuteMode keep the stored values from the file.
            if (masterMute_ && item->mode() != VnMic::MuteMode) {
                qWarning().noquote() << "master mute inconsistency fixed:" << item->print();
                applyMasterMuteToItem(item);
            }
            // This flag is not in the file. Setting it from masterMute_ marks each loaded row as
            // in step, so the next master mute step does not treat it again.
            item->masterMuteApplied_ = masterMute_;
            // Connected only after all values are written, so loading a row sends no levels to the
            // mixer.
            connectInputMicSignalSlot(item, true);
            inputDeviceList_.append(item);
        }
    }
    // Taken as plain text, as no speakers are known yet during construction;
    // applyOutputDeviceList() checks it against the real ones.
    if (root.value("outputSelect").isString())
        setOutputDeviceSelect(root.value("outputSelect").toString());
    if (root.value("outputSoundValue").isDouble())
        setOutputSoundValue(int(std::clamp(root.value("outputSoundValue").toDouble(), 0.0, double(kMaxVolume))));
    if (root.value("outputMuteStoreValue").isDouble())
        setOutputMuteStoreValue(
            int(std::clamp(root.value("outputMuteStoreValue").toDouble(), 0.0, double(kMaxVolume))));
    if (root.value("outputMute").isBool())
        setOutputMute(root.value("outputMute").toBool());
}

// --- speakers ---------------------------------------------------------------------------

QAudioDevice AudioVM::resolveOutputDevice(const QString& label) const
{
    // The device named in the brackets is not looked at, so a follow label saved under another
    // default still resolves to the present one.
    if (label.startsWith(kFollowPrefix))
        return defaultOutput_;
    for (const QAudioDevice& d : outputDevices_) {
        // If two speakers share a description, the first in the list is taken; with no match the
        // result is a null device.
        if (d.description() == label)
            return d;
    }
    return {};
}

// Enumerates on the calling thread and blocks it meanwhile, which the constructor accepts so that
// the selection is settled before it ends. Later changes go through startOutputDeviceEnumAsync().
void AudioVM::refreshOutputDevicesSync()
{
    QElapsedTimer watch;
    watch.start();
    const auto [def, list] =
        n_.enumerateOutputs ? n_.enumerateOutputs() : std::pair<QAudioDevice, QList<QAudioDevice>>{};
    qInfo() << "[耗时] AudioVM::refreshOutputDevicesSync | 启动时枚举扬声器 =>" << watch.elapsed()
            << "ms, count:" << list.size();
    applyOutputDeviceList(def, list);
}

void AudioVM::on_outputDeviceListChanged()
{
    // The single-shot wait lets notices that arrive close together share one enumeration.
    enumTimer_->start(kEnumMergeMs);
}

void AudioVM::startOutputDeviceEnumAsync()
{
    // One enumeration runs at a time. Notices that come during it only set the pending flag, and
    // applyOutputDeviceList() then starts a single further run, however many there were.
    if (outputEnumRunning_) {
        outputEnumPending_ = true;
        return;
    }
    outputEnumRunning_ = true;
    outputEnumPending_ = false;
    QPointer<AudioVM> guard(this);
    // Copied so that the worker does not touch the view model, which may be destroyed while the
    // enumeration runs.
    auto enumerate = n_.enumerateOutputs;
    QThreadPool::globalInstance()->start(vn::tsanPosted([guard, enumerate] {
        QElapsedTimer watch;
        watch.start();
        const auto result = enumerate ? enumerate() : std::pair<QAudioDevice, QList<QAudioDevice>>{};
        const qint64 ms = watch.elapsed();
        if (ms < 100)
            qInfo() << "[耗时] AudioVM::startOutputDeviceEnumAsync | 工作线程枚举扬声器 =>" << ms
                    << "ms, count:" << result.second.size();
        else
            qWarning() << "[耗时] AudioVM::startOutputDeviceEnumAsync | 工作线程枚举扬声器 =>" << ms
                       << "ms（已移出 GUI 线程）, count:" << result.second.size();
        // The guard is only read on the GUI thread, where the view model lives.
        QMetaObject::invokeMethod(QCoreApplication::instance(), vn::tsanPosted([guard, result] {
                                      if (guard)
                                          guard->applyOutputDeviceList(result.first, result.second);
                                  }),
                                  Qt::QueuedConnection);
    }));
}

// Rebuilds the speaker options and settles the selection: a follow choice stays one under its new
// label, a named speaker is kept while it is offered, and otherwise the selection falls back to
// following the system. Runs on the GUI thread and also closes an asynchronous enumeration.
void AudioVM::applyOutputDeviceList(const QAudioDevice& defaultDevice, const QList<QAudioDevice>& devices)
{
    VnSlowCallGuard slow("AudioVM::applyOutputDeviceList", 50, n_.clock);
    // Resolved against the old list and old default, so it has to come before both are replaced
    // below.
    const QAudioDevice previous = resolveOutputDevice(outputDeviceSelect_);
    // Our own virtual sink would loop the mix into the virtual microphone, also as the
    // system's default.
    QList<QAudioDevice> offered;
    for (const QAudioDevice& d : devices)
        if (!UsbDiscoveryRules::isOwnVirtualDevice(d.description().toStdString(), d.id().toStdString()))
            offered.append(d);
    outputDevices_ = offered;
    defaultOutput_ = UsbDiscoveryRules::followedOutput(defaultDevice, offered);
    const QString previousLabel = outputDeviceSelect_;
    const QString follow = followLabel(defaultOutput_);
    QList<ListItemConfig*> list;
    auto* first = new ListItemConfig();
    first->setLabel(follow);
    list.append(first);
    bool found = false;
    if (previousLabel.startsWith(kFollowPrefix)) {
        // If the default moved from A to B, the label changes with it, and the setter's signal
        // brings the new speaker to onOutputSelectChanged().
        setOutputDeviceSelect(follow);
        found = true;
    }
    for (const QAudioDevice& d : offered) {
        qInfo() << "Output Device:" << d.description();
        auto* entry = new ListItemConfig();
        entry->setLabel(d.description());
        list.append(entry);
        if (!found && d.description() == previousLabel)
            found = true;
    }
    if (!found) {
        qInfo() << "Previous selected device not found, fallback to default:" << follow;
        setOutputDeviceSelect(follow);
    }
    // An unchanged label raises no signal, yet it may now stand for another device, such as one
    // plugged in again under a new id, so the devices are compared here. While monitorUnavailable_
    // is set, the speaker is reported even if it is the same.
    if (outputDeviceSelect_ == previousLabel) {
        const QAudioDevice current = resolveOutputDevice(outputDeviceSelect_);
        if (monitorUnavailable_ || !sameDevice(current, previous)) {
            if (n_.speakerChanged)
                n_.speakerChanged(current);
        }
    }
    const QList<ListItemConfig*> old = outputDeviceList_;
    setOutputDeviceList(list);
    for (ListItemConfig* o : old)
        o->deleteLater();
    // Cleared before the restart; otherwise startOutputDeviceEnumAsync() would see a run in
    // progress and merely set the pending flag again.
    outputEnumRunning_ = false;
    if (outputEnumPending_)
        startOutputDeviceEnumAsync();
}

void AudioVM::onOutputSelectChanged(const QString& label)
{
    const QAudioDevice device = resolveOutputDevice(label);
    if (!device.isNull())
        qInfo() << "Speaker changed:" << device.description();
    // A label that matches no speaker is passed on as a null device, so the callback has to cope
    // with one.
    if (n_.speakerChanged)
        n_.speakerChanged(device);
    writeJson();
}
