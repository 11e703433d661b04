/*
 * Turns the formats a camera reports into the option lists for recording to its card, and turns
 * the user's choices back into camera commands. A format report is first held in pending_, then
 * copied to saved_ once the debounce timer fires and no recording is running, and
 * generateOptions() builds the lists from there. When a recording ends, the formats are requested
 * again, which makes up for reports ignored meanwhile. Device state is looked up in the registry
 * by key for each operation, and commands leave through the peers object.
 */
#include "SdCardOptVM.h"

#include "LanguageManagerV2.h"
#include "VideoDeviceManage.h"
#include "VmProperty.h"
#include "VnClockTimer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaType>

#include <set>

namespace {

// The index is the resolution number that findResolutionBySize() returns and that is sent to the
// camera, so 2 must remain "1080P". Reordering the labels would change what a choice means.
const char* const kResolutionLabels[] = {"4K", "2K", "1080P", "720P", "480P", "360P"};

struct SegRow {
    // This number is the option's value and comes back as val in changeSdRecordSegDuration(); 0
    // belongs to the "NoLimit" entry.
    int seconds;
    const char* key;
};
const SegRow kSegRows[] = {
    {7200, "Min120"}, {3600, "Min60"}, {1800, "Min30"}, {900, "Min15"}, {0, "NoLimit"},
};

// Not named tr: inside the class, QObject::tr would hide it and translate in the class's context.
QString trKey(const char* key)
{
    // When no translation is found, Qt returns the key itself, so the user would see text such as
    // "Min120".
    return QCoreApplication::translate("VANTRELSTUDIO", key);
}

void release(const QList<ListItemConfig*>& items)
{
    // Deletion waits for the event loop, so code still running with a pointer from the old list
    // does not lose the object under it.
    for (ListItemConfig* item : items)
        item->deleteLater();
}

}  // namespace

SdCardOptVM::SdCardOptVM(VideoDeviceManage* registry, SdCardPeers* peers, vn::Clock clock, bool connectLanguage,
                         QObject* parent)
    : QObject(parent), registry_(registry), peers_(peers), clock_(clock)
{
    // Lets Qt carry this type by name in queued signal calls.
    qRegisterMetaType<SDCardRecordInfo>("SDCardRecordInfo");
    // Only the file lengths are known without a camera; the resolution and frame rate lists stay
    // empty until a format report arrives.
    buildSegOptions();
    debounce_ = new vn::ClockTimer(clock_, this);
    // One start gives one timeout, so the lists are not rebuilt again until another report comes
    // in.
    debounce_->setSingleShot(true);
    connect(debounce_, &vn::ClockTimer::timeout, this, &SdCardOptVM::onParamDebounceTimeout);
    // Both registry and peers may be null; the methods below check them before use.
    if (registry_) {
        connect(registry_, &VideoDeviceManage::controlledDeviceChanged, this, &SdCardOptVM::onControlledDeviceChanged);
        connect(registry_, &VideoDeviceManage::sigSdCardRecordInfoChanged, this,
                &SdCardOptVM::onSdCardRecordInfoChanged);
    }
    if (peers_) {
        connect(peers_, &SdCardPeers::showSdCardRecordAbnormalInfo, this, &SdCardOptVM::onShowSdCardRecordAbnormalInfo);
        connect(peers_, &SdCardPeers::sdRecordSupportVideoParamChanged, this,
                &SdCardOptVM::onSdRecordSupportVideoParamChanged);
    }
    if (connectLanguage)
        connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
                &SdCardOptVM::retranslateOptions);
}

SdCardOptVM::~SdCardOptVM() = default;

VN_VM_SETTER(SdCardOptVM, setSdRecordResolutions, const QList<ListItemConfig*>&, resolutions_,
             sdRecordResolutionsChanged)

VN_VM_SETTER(SdCardOptVM, setSdRecordFpsOptions, const QList<ListItemConfig*>&, fpsOptions_, sdRecordFpsOptionsChanged)

VN_VM_SETTER(SdCardOptVM, setSdRecordSegDurationOptions, const QList<ListItemConfig*>&, segOptions_,
             sdRecordSegDurationOptionsChanged)

VN_VM_SETTER(SdCardOptVM, setSdCardRecordInfo, const QJsonObject&, recordInfo_, sdCardRecordInfoChanged)

void SdCardOptVM::buildSegOptions()
{
    // Keep the old pointers before the setter replaces the list, and release them only after the
    // new list is published. Otherwise readers of the property could meet items already due for
    // deletion.
    const QList<ListItemConfig*> old = segOptions_;
    QList<ListItemConfig*> items;
    for (const SegRow& row : kSegRows)
        items << new ListItemConfig(row.seconds, trKey(row.key), this);
    setSdRecordSegDurationOptions(items);
    release(old);
}

void SdCardOptVM::onControlledDeviceChanged(std::pair<QString, quint32> controlledDevice, std::pair<QString, quint32>)
{
    const auto device = registry_ ? registry_->findVideoDeviceByKey(controlledDevice.first) : std::nullopt;
    // An unknown key leaves the lists and the record info as they are.
    if (!device) {
        qInfo().noquote() << "[SdCardOptVM] Device not found for key:" << controlledDevice.first;
        return;
    }
    // The reply arrives later through onSdRecordSupportVideoParamChanged(), while the record info
    // below is applied at once from what the registry already holds.
    if (peers_)
        peers_->sendGetSdcardRecordSupportVideoParam(device->deviceKey());
    onSdCardRecordInfoChanged(device->deviceKey(), device->sdCardRecordInfo());
}

void SdCardOptVM::onSdCardRecordInfoChanged(const QString& deviceKey, std::optional<SDCardRecordInfo> info)
{
    // Reports about a camera other than the controlled one are dropped, as are reports without a
    // value.
    if (!registry_ || deviceKey != registry_->controlledDeviceKey() || !info)
        return;
    const bool recording = info->sdRecordSta() == RecordSta::Recording;
    // Acts only on the change from recording to not recording. Format reports are discarded during
    // a recording, so this request is what brings the lists up to date.
    if (wasRecording_ && !recording) {
        qInfo().noquote() << "[SdCardOptVM] Recording stopped, refreshing SD record support params";
        if (peers_)
            peers_->sendGetSdcardRecordSupportVideoParam(deviceKey);
    }
    // Must come after the comparison above, which needs the previous state.
    wasRecording_ = recording;
    setSdCardRecordInfo(info->toJson());
}

void SdCardOptVM::onSdRecordSupportVideoParamChanged(const QString& deviceKey, const QList<SupportVideoParam>& list)
{
    const QString current = registry_ ? registry_->controlledDeviceKey() : QString();
    if (deviceKey != current) {
        qInfo().noquote() << "[SdCardOptVM] Skip: not current controlled device. Current key:" << current
                          << "report key:" << deviceKey;
        return;
    }
    for (const SupportVideoParam& p : list)
        qInfo().noquote() << "[SdCardOptVM] support param width:" << p.width << "height:" << p.height << "fps:" << p.fps
                          << "bitrate:" << p.bitrate << "format:" << p.format;
    // A newer report replaces one that is still waiting, so the rebuild uses the latest list and
    // does not merge the two.
    pending_ = list;
    debounce_->start(kDebounceMs);
}

void SdCardOptVM::onParamDebounceTimeout()
{
    if (registry_) {
        const auto device = registry_->findVideoDeviceByKey(registry_->controlledDeviceKey());
        // Checked when the timer fires and not when the report arrives, so a recording started
        // during the wait also blocks the update.
        if (device && device->sdCardRecordInfo() && device->sdCardRecordInfo()->sdRecordSta() == RecordSta::Recording) {
            qInfo().noquote() << "[SdCardOptVM] Currently recording, ignoring param update. Will refresh after "
                                 "recording stops.";
            return;
        }
    }
    // saved_ keeps the accepted formats so that a language switch can rebuild the labels without
    // asking the camera.
    saved_ = pending_;
    generateOptions(saved_, true);
}

void SdCardOptVM::generateOptions(const QList<SupportVideoParam>& params, bool repairSelection)
{
    const QList<ListItemConfig*> oldResolutions = resolutions_;
    const QList<ListItemConfig*> oldFps = fpsOptions_;

    // The sets remove duplicates and sort: rates run from high to low, which makes the first one
    // the highest. Formats mapped to 0 at 30 fps, 2 at 60 and 2 at 30 give 4K and 1080P, and 60
    // and 30.
    std::set<int> resolutionSet;
    std::set<int, std::greater<>> fpsSet;
    for (const SupportVideoParam& p : params) {
        // A size the registry does not know adds no resolution, but its frame rate is still
        // listed.
        if (const auto r = registry_ ? registry_->findResolutionBySize(p.width, p.height) : std::nullopt)
            resolutionSet.insert(*r);
        fpsSet.insert(p.fps);
    }
    QList<ListItemConfig*> resolutions;
    // Walking the label table gives the order from 4K down and leaves out any number without a
    // label.
    for (int value = 0; value < int(std::size(kResolutionLabels)); ++value)
        if (resolutionSet.count(value))
            resolutions << new ListItemConfig(value, QString::fromLatin1(kResolutionLabels[value]), this);
    QList<ListItemConfig*> fps;
    for (int f : fpsSet)
        fps << new ListItemConfig(f, QStringLiteral("%1 %2").arg(f).arg(trKey("FPS")), this);
    // Publish both new lists before releasing the old items, for the same reason as in
    // buildSegOptions().
    setSdRecordResolutions(resolutions);
    setSdRecordFpsOptions(fps);
    release(oldResolutions);
    release(oldFps);

    // The repair takes the first entry of a list as its fallback, so neither list may be empty.
    if (repairSelection && !resolutions.isEmpty() && !fps.isEmpty() && registry_) {
        const auto device = registry_->findVideoDeviceByKey(registry_->controlledDeviceKey());
        if (device && device->sdCardRecordInfo()) {
            SDCardRecordInfo record = *device->sdCardRecordInfo();
            bool changed = false;
            const auto res = record.sdRecordResolution();
            // A selection that is still offered is kept. If the camera holds 25 fps and the list
            // is 60 and 30, the rate becomes 60.
            if (!res || !resolutionSet.count(int(*res))) {
                record.setSdRecordResolution(VideoResolution(resolutions.first()->value().toInt()));
                changed = true;
            }
            const auto rate = record.sdRecordFps();
            if (!rate || !fpsSet.count(int(*rate))) {
                record.setSdRecordFps(VideoFps(fps.first()->value().toInt()));
                changed = true;
            }
            // Both corrections travel in one command, and nothing is sent when the selection was
            // already valid.
            if (changed && peers_)
                peers_->sendSetSdcardRecordParam(device->deviceKey(), record);
        }
    }
    // The record info itself has not changed; the signal makes its readers evaluate the selection
    // again against the new lists.
    emit sdCardRecordInfoChanged(recordInfo_);
}

// A language switch relabels the lists; it never writes to the camera (the selection
// repair runs only when the device reports its formats).
void SdCardOptVM::retranslateOptions()
{
    if (!saved_.isEmpty())
        generateOptions(saved_, false);
    else {
        // The frame rate labels contain translated text, so without saved formats to rebuild from
        // they are removed. Resolution labels are not translated and can stay.
        const QList<ListItemConfig*> old = fpsOptions_;
        setSdRecordFpsOptions({});
        release(old);
    }
    buildSegOptions();
}

void SdCardOptVM::changeSdRecordResolution(const QString& deviceKey, int val)
{
    changeSdRecordParam(deviceKey, val, Resolution);
}

void SdCardOptVM::changeSdRecordFps(const QString& deviceKey, int fps)
{
    changeSdRecordParam(deviceKey, fps, Fps);
}

void SdCardOptVM::changeSdRecordSegDuration(const QString& deviceKey, int val)
{
    changeSdRecordParam(deviceKey, val, SegDuration);
}

void SdCardOptVM::changeSdRecordParam(const QString& deviceKey, int val, int type)
{
    const auto device = registry_ ? registry_->findVideoDeviceByKey(deviceKey) : std::nullopt;
    // Without record info there is no full record to modify, and the command for resolution and
    // rate sends the whole record.
    if (!device || !device->sdCardRecordInfo() || !peers_)
        return;
    // Works on a copy, so this method does not alter what the registry holds.
    SDCardRecordInfo record = *device->sdCardRecordInfo();
    switch (type) {
    case Resolution:
        // An unset resolution counts as different, so a first choice is sent; choosing the current
        // value again sends nothing. The frame rate follows the same rule.
        if (!record.sdRecordResolution() || quint8(*record.sdRecordResolution()) != quint8(val)) {
            record.setSdRecordResolution(VideoResolution(quint8(val)));
            peers_->sendSetSdcardRecordParam(deviceKey, record);
        }
        break;
    case Fps:
        if (!record.sdRecordFps() || quint8(*record.sdRecordFps()) != quint8(val)) {
            record.setSdRecordFps(VideoFps(quint8(val)));
            peers_->sendSetSdcardRecordParam(deviceKey, record);
        }
        break;
    case SegDuration:
        // The length has its own command and is compared as an int, since 7200 would not fit in
        // eight bits.
        if (int(record.sdRecordSegDuration()) != val)
            peers_->sendSetSdRecordSegmentDuration(deviceKey, TimeType(val));
        break;
    default: break;
    }
}

void SdCardOptVM::toggleRecord(const QString& deviceKey)
{
    if (peers_)
        peers_->toggleSdRecordSta(deviceKey);
}

bool SdCardOptVM::isFetchTimerActive() const
{
    return fetchTimer_ && fetchTimer_->isActive();
}

void SdCardOptVM::timedFetchSdInfo(const QString& deviceKey, bool isStart)
{
    // A stop always stops: once the card page is gone the card is not polled any more.
    if (!isStart) {
        if (fetchTimer_ && fetchTimer_->isActive())
            fetchTimer_->stop();
        // With the key cleared, onTimedFetchTriggered() does nothing even if it is still called.
        fetchKey_.clear();
        return;
    }
    const auto device = registry_ ? registry_->findVideoDeviceByKey(deviceKey) : std::nullopt;
    // Polling starts only for a camera that is recording at this moment.
    if (!device || !device->sdCardRecordInfo() || device->sdCardRecordInfo()->sdRecordSta() != RecordSta::Recording)
        return;
    // Created at the first start and reused afterwards, so the signal is connected only once.
    if (!fetchTimer_) {
        fetchTimer_ = new vn::ClockTimer(clock_, this);
        fetchTimer_->setSingleShot(false);
        connect(fetchTimer_, &vn::ClockTimer::timeout, this, &SdCardOptVM::onTimedFetchTriggered);
    }
    fetchTimer_->start(kFetchMs);
    fetchKey_ = device->deviceKey();
    // The first request goes out at once; the timer alone would leave the page without fresh
    // figures for ten seconds.
    if (!fetchKey_.isEmpty() && peers_)
        peers_->sendGetSdcardInfo(fetchKey_);
}

void SdCardOptVM::onTimedFetchTriggered()
{
    if (!fetchKey_.isEmpty() && peers_)
        peers_->sendGetSdcardInfo(fetchKey_);
}

void SdCardOptVM::onShowSdCardRecordAbnormalInfo(const QString& deviceKey, SdRecordErrType err)
{
    const auto device = registry_ ? registry_->findVideoDeviceByKey(deviceKey) : std::nullopt;
    // Notices from a camera that is no longer connected are not shown.
    if (!device || device->connectedSta() != CONNECTED_STA_CONNECTED)
        return;
    struct Row {
        const char* key;
        bool dialog;
    };
    // The position is the error code minus one, so the order of the rows is fixed by
    // SdRecordErrType.
    static const Row rows[] = {
        {"SdCardSpeedLow", false}, {"SdCardCapacityLow", false},       {"SdCardCapacityNo", true},
        {"SdCardUnMounted", true}, {"SdCardAutoEnd", false},           {"SdCardNotExist", true},
        {"SdCardConflict", true},  {"SdCardPrivacyModeEnabled", true}, {"SdCardDuringInitEnabled", true},
    };
    const int e = int(err);
    // Codes outside 1 to 9 have no row and show nothing. Code 4 reads rows[3], "SdCardUnMounted",
    // which opens a dialog.
    if (e < 1 || e > int(std::size(rows)))
        return;
    const Row& row = rows[e - 1];
    if (row.dialog)
        emit sigShowSdCardRecordAbnormalDlg(deviceKey, trKey(row.key));
    else
        emit sigShowSdCardRecordAbnormalToast(deviceKey, trKey(row.key));
    // For an unmounted card the record state is also set to not recording, in addition to the
    // dialog.
    if (e == 4 && peers_)
        peers_->setSdRecordStaConfig(deviceKey, RecordSta::NotRecording);
}
