/*
 * Presents the global settings, option lists, hotkey switches and canvas orientation as
 * properties. A change method passes the user's choice to the settings manager; the manager's
 * signal then returns through an on...Changed handler, which sets the property, so the property
 * follows what was stored. Orientation takes a longer path: changeAspectRatio animates
 * aspectRatioProgress first, and the setting is updated shortly after the animation ends. Option
 * items are owned by the lists here and replaced when the language changes.
 */
#include "GlobalViewModel.h"

#include "AppConfig.h"
#include "GlobalSettingManage.h"
#include "HotkeyManager.h"
#include "LanguageManagerV2.h"
#include "ListItemConfig.h"
#include "VersionUtil.h"
#include "VmProperty.h"
#include "VnApplication.h"
#include "VnGlobalSignalSlot.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Translations are looked up under this context name. If it does not match the catalogue,
// translate returns the key itself and the user sees that.
constexpr const char* kContext = "VANTRELSTUDIO";
constexpr int kAnimationMs = 125;
// Counted from the end of the animation, so a full switch reaches the settings about 125 + 24 =
// 149 ms after it began.
constexpr int kApplyDelayMs = 24;

// Both counters serve the log alone. They can drift apart: a switch that is interrupted, or that
// needs no animation, raises the first and not the second.
std::atomic_int g_changeCount{0};
std::atomic_int g_finishCount{0};

QString trKey(const char* key)
{
    return QCoreApplication::translate(kContext, key);
}

// Only an exact or near-exact match passes.
bool sameProgress(double a, double b)
{
    // The tolerance is relative to the smaller value. Against 1.0 a difference of about 1e-12
    // still passes; against 0.0 the right side is 0, so nothing but an exact 0 matches.
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

double targetProgress(int aspect)
{
    // The progress runs from 0 for landscape to 1 for portrait. Any other value is treated like
    // landscape.
    return aspect == AspectRatio_Portrait ? 1.0 : 0.0;
}

const char* languageKey(int lang)
{
    // The strings are translation keys, not display text, and are looked up exactly as spelled.
    // English and unlisted languages share the default.
    switch (lang) {
    case zh_CN: return "SimplifiedChinese";
    case zh_TW: return "TraditionalChinese";
    case ja_JP: return "Japanese";
    case de_DE: return "German";
    case fr_FR: return "French";
    case es_ES: return "Spanish";
    case it_IT: return "Italian";
    case po_PO: return "Portuguese";
    case ta_TA: return "Thai";
    case va_VA: return "Vietnamese";
    case in_IN: return "Indonesian";
    case ml_ML: return "Malay";
    case fi_FI: return "Filipino";
    default: return "EngLish";
    }
}

}  // namespace

GlobalViewModel::GlobalViewModel(QObject* parent) : GlobalViewModel(Deps{}, parent) {}

// A dependency left null is replaced by the process-wide instance. The hotkey manager may still be
// null after that and is tested before each use; the settings manager must exist.
GlobalViewModel::GlobalViewModel(Deps deps, QObject* parent)
    : QObject(parent), settings_(deps.settings ? deps.settings : GlobalSettingManage::Instance()),
      hotkeys_(deps.hotkeys ? deps.hotkeys : HotkeyManager::Instance()), availableBytes_(std::move(deps.availableBytes))
{
    registerSettingMetaTypes();
    isInternal_ = VnApplication::Instance() ? VnApplication::Instance()->getInternal() : true;
    appVersion_ = VersionUtil::getVersionStr();
    if (hotkeys_)
        hotkeyRows_ = hotkeys_->hotkeyRows();

    // The fields are set directly, without signals, because nothing can be connected to an object
    // still under construction.
    const AppConfig* config = AppConfig::Instance();
    isReleaseModeFromFile_ = config->isReleaseMode();
    isAccountOpen_ = config->isAccountOpen();
    isTestLive_ = config->isTestLive();
    showPaletteGuideRings_ = config->showPaletteGuideRings();
    showTranslationKeyEntry_ = config->showTranslationKeyEntry();
    objectTrackManualGuideHidden_ = config->objectTrackManualGuideHidden();

    GlobalSettingManage* s = settings_;
    connect(s, &GlobalSettingManage::sigAspectRatioChanged, this, &GlobalViewModel::onAspectRatioChanged);
    connect(s, &GlobalSettingManage::sigRecordSegDurationChanged, this, &GlobalViewModel::onRecordSegDurationChanged);
    connect(s, &GlobalSettingManage::sigRecordQualityChanged, this, &GlobalViewModel::onRecordQualityChanged);
    connect(s, &GlobalSettingManage::sigRecordFilePathChanged, this, &GlobalViewModel::onRecordFilePathChanged);
    connect(s, &GlobalSettingManage::sigLiveResolutionChanged, this, &GlobalViewModel::onLiveResolutionChanged);
    connect(s, &GlobalSettingManage::sigLiveBitrateChanged, this, &GlobalViewModel::onLiveBitrateChanged);
    connect(s, &GlobalSettingManage::sigLanguageChanged, this, &GlobalViewModel::onLanguageChanged);
    connect(s, &GlobalSettingManage::sigLandscapeModeTipsChanged, this, &GlobalViewModel::onLandscapeModeTipsChanged);
    connect(s, &GlobalSettingManage::sigThemeModeChanged, this, &GlobalViewModel::onThemeModeChanged);
    connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
            &GlobalViewModel::retranslateOptions);

    // Fills the properties through the same handlers that serve later changes, so that both follow
    // the same conversions. The handlers ignore the old value, so the snapshot can stand for both
    // arguments.
    const GlobalSettingInfo snapshot = s->settingInfo();
    onSettingInfoChanged(snapshot, snapshot);

    setRecordSegDurationOptions(buildSegDurationOptions());
    setRecordQualityOptions(buildQualityOptions());
    setLiveResolutions(buildLiveResolutions());
    setLiveBitOptions(buildLiveBitOptions());
    setLanguageOptions(buildLanguageOptions());

    if (hotkeys_) {
        // The hotkey states are not stored here: the getters ask the manager each time, and these
        // connections pass its change signals on.
        connect(hotkeys_, &HotkeyManager::sigHotketOpen, this, &GlobalViewModel::hotkeysEnabledChanged);
        connect(hotkeys_, &HotkeyManager::sigGlobalUsed, this, &GlobalViewModel::globalHotkeysEnabledChanged);
    }
}

GlobalViewModel::~GlobalViewModel()
{
    // The lists own their items, so an item may stand in one list and only once, or it would be
    // deleted twice. Items replaced earlier have left the lists and are deleted by the event loop.
    for (auto* list :
         {&recordSegDurationOptions_, &recordQualityOptions_, &liveResolutions_, &liveBitOptions_, &languageOptions_})
        qDeleteAll(*list);
}

QString GlobalViewModel::getDeviceImage(quint16 deviceType)
{
    // Several types share a picture, and a type not listed gets the default one, so the result is
    // not empty.
    switch (deviceType) {
    case 0x009B: return QStringLiteral(":res2/data/image/background/device/device_quenta.png");
    case 0x00C0:
    case 0x0102:
    case 0x0116:
    case 0x0118: return QStringLiteral(":res2/data/image/background/device/dravik_device.png");
    case 0x00C6:
    case 0x00C7:
    case 0x00C8: return QStringLiteral(":res2/data/image/background/device/kessa_device.png");
    case 0x00E6: return QStringLiteral(":res2/data/image/background/device/device_orvel.png");
    case 0x0101: return QStringLiteral(":res2/data/image/picture/device/Kessa_Dual.png");
    default: return QStringLiteral(":res2/data/image/background/device/device_morrin4k.png");
    }
}

bool GlobalViewModel::hotkeysEnabled() const
{
    return hotkeys_ && hotkeys_->isHotketOpen();
}

bool GlobalViewModel::globalHotkeysEnabled() const
{
    return hotkeys_ && hotkeys_->isGlobalUsed();
}

// --- property setters: store and signal only on change ---

#define VN_GVM_SETTER(Type, name, Name) VN_VM_SETTER(GlobalViewModel, set##Name, Type, name##_, name##Changed)

// The two spellings build the member names: isTestLive, IsTestLive defines setIsTestLive, which
// stores to isTestLive_ and emits isTestLiveChanged. These setters change the view's state; a
// choice that must be kept goes through the matching change method.
VN_GVM_SETTER(bool, isReleaseModeFromFile, IsReleaseModeFromFile)
VN_GVM_SETTER(bool, isAccountOpen, IsAccountOpen)
VN_GVM_SETTER(bool, isTestLive, IsTestLive)
VN_GVM_SETTER(bool, showPaletteGuideRings, ShowPaletteGuideRings)
VN_GVM_SETTER(bool, showTranslationKeyEntry, ShowTranslationKeyEntry)
VN_GVM_SETTER(bool, isOfflineUpgradeOpen, IsOfflineUpgradeOpen)
VN_GVM_SETTER(bool, isLandscape, IsLandscape)
VN_GVM_SETTER(bool, isPortrait, IsPortrait)
VN_GVM_SETTER(bool, isPortraitApplied, IsPortraitApplied)
VN_GVM_SETTER(bool, aspectRatioAnimating, AspectRatioAnimating)
VN_GVM_SETTER(int, recordSegDurationId, RecordSegDurationId)
VN_GVM_SETTER(const QString&, recordFilePath, RecordFilePath)
VN_GVM_SETTER(int, recordQualityId, RecordQualityId)
VN_GVM_SETTER(int, liveResolutionId, LiveResolutionId)
VN_GVM_SETTER(int, liveBitrateId, LiveBitrateId)
VN_GVM_SETTER(int, languageId, LanguageId)
VN_GVM_SETTER(bool, landscapeModeTips, LandscapeModeTips)
VN_GVM_SETTER(bool, objectTrackManualGuideHidden, ObjectTrackManualGuideHidden)
VN_GVM_SETTER(int, themeModeId, ThemeModeId)
VN_GVM_SETTER(bool, appQuitting, AppQuitting)
VN_GVM_SETTER(bool, isDownloadingLog, IsDownloadingLog)
VN_GVM_SETTER(const QString&, logZipTempPath, LogZipTempPath)
VN_GVM_SETTER(bool, isSubmittingFeedback, IsSubmittingFeedback)
#undef VN_GVM_SETTER

VN_VM_SETTER(GlobalViewModel, setAspectRatioProgress, double, aspectRatioProgress_, aspectRatioProgressChanged)

bool GlobalViewModel::setActiveSettingMenu(const QString& v)
{
    // The result tells the caller whether the key was new; setting the same key again emits
    // nothing.
    if (!vn::vm::assign(activeSettingMenu_, v))
        return false;
    emit activeSettingMenuChanged(v);
    return true;
}

void GlobalViewModel::replaceList(QList<ListItemConfig*>& list, const QList<ListItemConfig*>& v)
{
    // Takes ownership of the new items. The old ones are released with deleteLater, because the
    // view may still show them until it has handled the change signal that follows. An item
    // present in both lists is kept.
    QList<ListItemConfig*> old = list;
    list = v;
    for (ListItemConfig* item : old)
        if (!v.contains(item))
            item->deleteLater();
}

// The comparison is between pointers, not labels: a freshly built list differs from the old one
// even when its texts are the same, so it is installed and signalled.
#define VN_GVM_LIST_SETTER(name, Name)                               \
    void GlobalViewModel::set##Name(const QList<ListItemConfig*>& v) \
    {                                                                \
        if (name##_ == v)                                            \
            return;                                                  \
        replaceList(name##_, v);                                     \
        emit name##Changed(name##_);                                 \
    }

VN_GVM_LIST_SETTER(recordSegDurationOptions, RecordSegDurationOptions)
VN_GVM_LIST_SETTER(recordQualityOptions, RecordQualityOptions)
VN_GVM_LIST_SETTER(liveResolutions, LiveResolutions)
VN_GVM_LIST_SETTER(liveBitOptions, LiveBitOptions)
VN_GVM_LIST_SETTER(languageOptions, LanguageOptions)
#undef VN_GVM_LIST_SETTER

// --- option lists ---

QList<ListItemConfig*> GlobalViewModel::buildSegDurationOptions() const
{
    // The ids are seconds, such as 7200 for 120 minutes. changeRecordSegDuration casts them to
    // TimeType, so each must be a value of that type.
    return {new ListItemConfig(7200, trKey("Min120")), new ListItemConfig(3600, trKey("Min60")),
            new ListItemConfig(1800, trKey("Min30")), new ListItemConfig(900, trKey("Min15"))};
}

QList<ListItemConfig*> GlobalViewModel::buildQualityOptions() const
{
    // changeRecordQuality accepts ids 0 to 2. An option added here needs that check widened, or
    // choosing it has no effect.
    return {new ListItemConfig(0, trKey("Lossless")), new ListItemConfig(1, trKey("High")),
            new ListItemConfig(2, trKey("Middle"))};
}

QList<ListItemConfig*> GlobalViewModel::buildLiveResolutions() const
{
    return {new ListItemConfig(2, QStringLiteral("1080P")), new ListItemConfig(3, QStringLiteral("720P"))};
}

QList<ListItemConfig*> GlobalViewModel::buildLiveBitOptions() const
{
    // The ids are cast to VideoBitrate when chosen and compared with liveBitrateId for the
    // selection, so they must follow that type's values, not the row order.
    return {new ListItemConfig(0, trKey("Auto")), new ListItemConfig(1, trKey("High")),
            new ListItemConfig(2, trKey("Middle")), new ListItemConfig(3, trKey("Low"))};
}

QList<ListItemConfig*> GlobalViewModel::buildLanguageOptions() const
{
    QList<ListItemConfig*> items;
    for (LanguageType lang : LanguageManagerV2::supportedLanguages())
        items.append(new ListItemConfig(static_cast<int>(lang), trKey(languageKey(lang))));
    return items;
}

void GlobalViewModel::retranslateOptions()
{
    // Labels were translated when the items were made, so a new language needs new items. The ids
    // stay the same and the selected ids remain valid. The resolutions are plain literals and need
    // no rebuild.
    setRecordSegDurationOptions(buildSegDurationOptions());
    setRecordQualityOptions(buildQualityOptions());
    setLiveBitOptions(buildLiveBitOptions());
}

// --- operations ---

void GlobalViewModel::changeRecordSegDuration(int id)
{
    // recordSegDurationId is not touched here: it changes when the manager signals the new value
    // to onRecordSegDurationChanged. The other methods that call the manager's update functions
    // work the same way.
    settings_->updateRecordSegDuration(static_cast<TimeType>(id), true);
}

void GlobalViewModel::changeRecordQuality(int id)
{
    // The cast below would accept any int, so -1 or 3 must be turned away first; the stored
    // quality then stays as it was.
    if (id < 0 || id > 2) {
        qWarning() << "changeRecordQuality invalid id:" << id;
        return;
    }
    settings_->updateRecordQuality(static_cast<RecordQuality>(id), true);
}

void GlobalViewModel::changeRecordFilePath()
{
    // Sends the current folder as a file URL. The listener is expected to answer through
    // applyRecordFilePath, which takes the same form.
    emit sigRequestSelectDirectory(QUrl::fromLocalFile(recordFilePath_).toString());
}

void GlobalViewModel::applyRecordFilePath(const QString& path)
{
    // toLocalFile gives an empty string for anything but a file URL, a bare path such as /data/rec
    // included. Such input, or an empty one, leaves the setting unchanged.
    const QString local = QUrl(path).toLocalFile();
    if (local.isEmpty())
        return;
    settings_->updateRecordFilePath(local, true);
}

void GlobalViewModel::changeLiveResolution(int id)
{
    settings_->updateLiveResolution(static_cast<VideoResolution>(id), true);
}

void GlobalViewModel::changeLiveBitrate(int id)
{
    settings_->updateLiveBitrate(static_cast<VideoBitrate>(id), true);
}

void GlobalViewModel::changeLanguage(int id)
{
    // Two steps are needed: the first stores the choice, the second switches the running
    // translation. Without the second the option lists would keep their old language, since
    // retranslateOptions is tied to the language manager's signal.
    settings_->updateLanguage(static_cast<LanguageType>(id), true);
    LanguageManagerV2::getInstance()->setCurrentLanguage(static_cast<LanguageType>(id));
}

void GlobalViewModel::changeLandscapeModeTips(bool val)
{
    settings_->updateLandscapeModeTips(val, true);
}

void GlobalViewModel::changeObjectTrackManualGuideHidden(bool hidden)
{
    AppConfig::Instance()->setObjectTrackManualGuideHidden(hidden);
    // This value lives in AppConfig, which has no change signal connected here, so the property is
    // set by hand.
    setObjectTrackManualGuideHidden(hidden);
}

void GlobalViewModel::changeThemeMode(int id)
{
    settings_->updateThemeMode(static_cast<ThemeMode>(id), true);
}

GlobalSettingInfo GlobalViewModel::settingInfo() const
{
    return settings_->settingInfo();
}

void GlobalViewModel::changeHotkeysEnabled(bool enabled)
{
    if (hotkeys_)
        hotkeys_->setHotketOpen(enabled);
}

void GlobalViewModel::changeGlobalHotkeysEnabled(bool enabled)
{
    if (hotkeys_)
        hotkeys_->setGlobalUsed(enabled);
}

bool GlobalViewModel::changeActiveMenu(const QString& menuKey)
{
    // Choosing the menu that is already active returns false and goes no further, so neither the
    // signal nor the program-wide notice is repeated.
    if (!vn::vm::assign(activeMenu_, menuKey))
        return false;
    emit activeMenuChanged();
    VnGlobalSignalSlot::instance()->setActiveMenu(menuKey);
    return true;
}

bool GlobalViewModel::changeActiveSettingMenu(const QString& menuKey)
{
    // Reports true even when the key was already set, unlike changeActiveMenu.
    setActiveSettingMenu(menuKey);
    return true;
}

// --- settings manager changes ---

void GlobalViewModel::onSettingInfoChanged(const GlobalSettingInfo& info, const GlobalSettingInfo& oldInfo)
{
    onAspectRatioChanged(info.aspectRatio(), oldInfo.aspectRatio());
    onRecordSegDurationChanged(info.recordSegDuration(), oldInfo.recordSegDuration());
    onRecordQualityChanged(info.recordQuality(), oldInfo.recordQuality());
    onRecordFilePathChanged(info.recordFilePath(), oldInfo.recordFilePath());
    onLiveResolutionChanged(info.liveResolution(), oldInfo.liveResolution());
    onLiveBitrateChanged(info.liveBitrate(), oldInfo.liveBitrate());
    onLanguageChanged(info.language(), oldInfo.language());
    onLandscapeModeTipsChanged(info.landscapeModeTips(), oldInfo.landscapeModeTips());
    onThemeModeChanged(info.themeMode(), oldInfo.themeMode());
}

void GlobalViewModel::onAspectRatioChanged(AspectRatioType val, AspectRatioType)
{
    setIsLandscape(val == AspectRatio_Landscape);
    setIsPortrait(val == AspectRatio_Portrait);
    // isPortrait turns as soon as a switch starts, whereas this one follows the stored setting and
    // turns when the switch is applied.
    setIsPortraitApplied(val == AspectRatio_Portrait);
    // Sets the end value without animation. After an animated switch the progress is already
    // there, so this changes nothing; at start-up or after a change made elsewhere it jumps.
    setAspectRatioProgress(targetProgress(val));
}

void GlobalViewModel::onRecordSegDurationChanged(TimeType val, TimeType)
{
    setRecordSegDurationId(static_cast<int>(val));
}

void GlobalViewModel::onRecordQualityChanged(RecordQuality val, RecordQuality)
{
    setRecordQualityId(static_cast<int>(val));
}

void GlobalViewModel::onRecordFilePathChanged(const QString& val, const QString&)
{
    setRecordFilePath(val);
}

void GlobalViewModel::onLiveResolutionChanged(VideoResolution val, VideoResolution)
{
    setLiveResolutionId(static_cast<int>(val));
}

void GlobalViewModel::onLiveBitrateChanged(VideoBitrate val, VideoBitrate)
{
    setLiveBitrateId(static_cast<int>(val));
}

void GlobalViewModel::onLanguageChanged(LanguageType val, LanguageType)
{
    // The marker for no choice has no row in the language list, so the system language is shown as
    // selected. Only the local copy changes; the stored setting keeps the marker.
    if (val == Language_NotChosen) {
        val = LanguageManagerV2::getLocalLanguage();
        qInfo() << "Language is Local, converting to system language:" << static_cast<int>(val);
    }
    setLanguageId(static_cast<int>(val));
}

void GlobalViewModel::onLandscapeModeTipsChanged(bool val, bool)
{
    setLandscapeModeTips(val);
}

void GlobalViewModel::onThemeModeChanged(ThemeMode val, ThemeMode)
{
    setThemeModeId(static_cast<int>(val));
}

// --- canvas orientation ---

void GlobalViewModel::changeAspectRatio(int aspectRatioType)
{
    const int cnt = ++g_changeCount;
    qInfo().nospace() << "[AspectSwitch] changeAspectRatio(" << aspectRatioType
                      << ") called, progress=" << aspectRatioProgress_
                      << " setting=" << static_cast<int>(settings_->settingInfo().aspectRatio()) << " cnt=" << cnt;
    // Narrowing to quint8 keeps the low eight bits, so 257 would arrive as 1. Callers must pass a
    // value of AspectRatioType.
    startAspectRatioAnim(static_cast<AspectRatioType>(static_cast<quint8>(aspectRatioType)));
}

void GlobalViewModel::startAspectRatioAnim(AspectRatioType target)
{
    // Kept in a member because onAnimationFinished has no argument that tells it the target. A new
    // switch during the animation overwrites it, so the last choice wins.
    animTarget_ = target;
    setIsPortrait(target == AspectRatio_Portrait);
    setIsLandscape(target == AspectRatio_Landscape);
    const double end = targetProgress(target);
    // Without a distance to cover there is no animation whose end would store the setting, so it
    // is stored at once.
    if (sameProgress(aspectRatioProgress_, end)) {
        qInfo() << "[AspectSwitch] startAspectRatioAnim: already at target" << end << "(no animation)";
        settings_->updateAspectRatio(target, true);
        return;
    }
    qInfo() << "[AspectSwitch] startAspectRatioAnim: START anim from" << aspectRatioProgress_ << "to" << end;
    // Made on the first switch and then reused, so the signals are connected once. As a child of
    // this object it is deleted with it.
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::Linear);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setAspectRatioProgress(value.toDouble()); });
        connect(animation_, &QAbstractAnimation::finished, this, &GlobalViewModel::onAnimationFinished);
    }
    {
        // A stopped animation reports the value at its old time under the new bounds:
        // keep that out of the progress.
        const QSignalBlocker block(animation_);
        if (animation_->state() == QAbstractAnimation::Running)
            animation_->stop();
        animation_->setDuration(kAnimationMs);
        // Starts from the present progress, so reversing midway does not jump: at 0.4 on the way
        // to 1, a switch back runs from 0.4 to 0. It still takes the full 125 ms.
        animation_->setStartValue(aspectRatioProgress_);
        animation_->setEndValue(end);
        animation_->setCurrentTime(0);
    }
    // The signal blocker's scope has ended here. Were it still active, start would deliver neither
    // progress values nor the finished signal, and the setting would not be stored.
    setAspectRatioAnimating(true);
    // KeepWhenStopped leaves the object alive for the next switch, which configures it again.
    animation_->start(QAbstractAnimation::KeepWhenStopped);
}

void GlobalViewModel::onAnimationFinished()
{
    setAspectRatioAnimating(false);
    const int cnt = ++g_finishCount;
    qInfo().nospace() << "[AspectSwitch] anim finished, target=" << static_cast<int>(animTarget_)
                      << " progress=" << aspectRatioProgress_ << " cnt=" << cnt;
    const AspectRatioType target = animTarget_;
    // The manager may be destroyed during the delay, so the timer holds a guarded pointer and
    // tests it. Passing this as the context drops the call if the view model goes first.
    QPointer<GlobalSettingManage> settings = settings_;
    // The update comes back through onAspectRatioChanged, which then sets isPortraitApplied. The
    // target is captured by value, so the call stores the one whose animation has finished.
    QTimer::singleShot(kApplyDelayMs, Qt::PreciseTimer, this, [settings, target] {
        if (settings)
            settings->updateAspectRatio(target, true);
    });
}
