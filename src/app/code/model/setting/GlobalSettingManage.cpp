#include "GlobalSettingManage.h"

#include "Debouncer.h"
#include "FileStoreManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMutexLocker>

#include <cassert>
#include <mutex>

namespace {

QMutex g_applierMutex;
std::function<void(LanguageType)> g_languageApplier;

QJsonDocument readJson(QMutex& fileMutex, const QString& path)
{
    QMutexLocker lock(&fileMutex);
    return FileStoreManager::readJsonDocumentFromFile(path);
}

GlobalSettingManage* makeManager()
{
    return new GlobalSettingManage();
}

constinit vn::Installed<GlobalSettingManage> g_installed{"GlobalSettingManage", &makeManager};

}  // namespace

GlobalSettingManage* GlobalSettingManage::Instance()
{
    GlobalSettingManage* manager = g_installed.get();
    assert(manager);
    return manager;
}

vn::Installed<GlobalSettingManage>& GlobalSettingManage::installed()
{
    return g_installed;
}

GlobalSettingManage::GlobalSettingManage(int saveDelayMs, vn::Clock clock) : saveDelayMs_(saveDelayMs), clock_(clock)
{
    registerSettingMetaTypes();
    connect(this, &GlobalSettingManage::sigLanguageChanged, this, &GlobalSettingManage::onLanguageChanged);
    initialize();
}

GlobalSettingManage::~GlobalSettingManage()
{
    // A pending save runs now, while the record and the paths still exist.
    delete debouncer_.data();
}

void GlobalSettingManage::initialize()
{
    initGlobalSettingFilePath();
    initLanguageSettingFilePath();
    updateRecordFilePath(FileStoreManager::getMoviePath(), false);
    const bool loaded = loadGlobalSettingConfig();
    loadLanguageSettingConfig();
    debouncer_ = new Debouncer(saveDelayMs_, this, clock_);
    if (!loaded) {
        updateThemeMode(Theme_Dark, false);
        onSaveGlobalSettingFile();
    }
}

void GlobalSettingManage::initGlobalSettingFilePath()
{
    globalFilePath_ = FileStoreManager::getConfigPath() + QStringLiteral("/globalSettingConfig.json");
}

void GlobalSettingManage::initLanguageSettingFilePath()
{
    languageFilePath_ = FileStoreManager::getConfigPath() + QStringLiteral("/languageSetting.json");
}

GlobalSettingInfo GlobalSettingManage::settingInfo() const
{
    std::shared_lock lock(recordLock_);
    return GlobalSettingInfo(info_);
}

template <typename T, typename Sig>
void GlobalSettingManage::updateField(T val, bool save, T (GlobalSettingInfo::*get)() const,
                                      void (GlobalSettingInfo::*set)(T), Sig sig)
{
    T old;
    {
        std::unique_lock lock(recordLock_);
        old = (info_.*get)();
        if (old == val)
            return;
        (info_.*set)(val);
    }
    emit(this->*sig)(val, old);
    if (save)
        saveGlobalSettingFile();
}

void GlobalSettingManage::updateAspectRatio(AspectRatioType val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::aspectRatio, &GlobalSettingInfo::setAspectRatio,
                &GlobalSettingManage::sigAspectRatioChanged);
}

void GlobalSettingManage::updateRecordResolution(VideoResolution val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::recordResolution, &GlobalSettingInfo::setRecordResolution,
                &GlobalSettingManage::sigRecordResolutionChanged);
}

void GlobalSettingManage::updateRecordFps(VideoFps val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::recordFps, &GlobalSettingInfo::setRecordFps,
                &GlobalSettingManage::sigRecordFpsChanged);
}

void GlobalSettingManage::updateRecordBitrate(VideoBitrate val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::recordBitrate, &GlobalSettingInfo::setRecordBitrate,
                &GlobalSettingManage::sigRecordBitrateChanged);
}

void GlobalSettingManage::updateRecordQuality(RecordQuality val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::recordQuality, &GlobalSettingInfo::setRecordQuality,
                &GlobalSettingManage::sigRecordQualityChanged);
}

void GlobalSettingManage::updateRecordSegDuration(TimeType val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::recordSegDuration, &GlobalSettingInfo::setRecordSegDuration,
                &GlobalSettingManage::sigRecordSegDurationChanged);
}

void GlobalSettingManage::updateRecordFilePath(QString val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::recordFilePath, &GlobalSettingInfo::setRecordFilePath,
                &GlobalSettingManage::sigRecordFilePathChanged);
}

void GlobalSettingManage::updateLiveResolution(VideoResolution val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::liveResolution, &GlobalSettingInfo::setLiveResolution,
                &GlobalSettingManage::sigLiveResolutionChanged);
}

void GlobalSettingManage::updateLiveFps(VideoFps val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::liveFps, &GlobalSettingInfo::setLiveFps,
                &GlobalSettingManage::sigLiveFpsChanged);
}

void GlobalSettingManage::updateLiveBitrate(VideoBitrate val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::liveBitrate, &GlobalSettingInfo::setLiveBitrate,
                &GlobalSettingManage::sigLiveBitrateChanged);
}

void GlobalSettingManage::updateLandscapeModeTips(bool val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::landscapeModeTips, &GlobalSettingInfo::setLandscapeModeTips,
                &GlobalSettingManage::sigLandscapeModeTipsChanged);
}

void GlobalSettingManage::updateThemeMode(ThemeMode val, bool save)
{
    updateField(val, save, &GlobalSettingInfo::themeMode, &GlobalSettingInfo::setThemeMode,
                &GlobalSettingManage::sigThemeModeChanged);
}

void GlobalSettingManage::updateLanguage(const LanguageType& val, bool save)
{
    LanguageType old;
    {
        std::unique_lock lock(recordLock_);
        old = info_.language();
        if (old == val)
            return;
        info_.setLanguage(val);
    }
    qInfo() << "emit sigLanguageChanged" << int(val) << int(old);
    emit sigLanguageChanged(val, old);
    if (save)
        saveLanguageSettingFile();
}

void GlobalSettingManage::setSettingInfo(const GlobalSettingInfo& info, bool save)
{
    GlobalSettingInfo previous;
    {
        std::unique_lock lock(recordLock_);
        previous = info_;
        info_ = info;
    }
#define VN_EMIT_IF_CHANGED(getter, signal)  \
    if (previous.getter() != info.getter()) \
        emit signal(info.getter(), previous.getter());
    VN_EMIT_IF_CHANGED(aspectRatio, sigAspectRatioChanged)
    VN_EMIT_IF_CHANGED(recordResolution, sigRecordResolutionChanged)
    VN_EMIT_IF_CHANGED(recordFps, sigRecordFpsChanged)
    VN_EMIT_IF_CHANGED(recordBitrate, sigRecordBitrateChanged)
    VN_EMIT_IF_CHANGED(recordQuality, sigRecordQualityChanged)
    VN_EMIT_IF_CHANGED(recordSegDuration, sigRecordSegDurationChanged)
    VN_EMIT_IF_CHANGED(recordFilePath, sigRecordFilePathChanged)
    VN_EMIT_IF_CHANGED(liveResolution, sigLiveResolutionChanged)
    VN_EMIT_IF_CHANGED(liveFps, sigLiveFpsChanged)
    VN_EMIT_IF_CHANGED(liveBitrate, sigLiveBitrateChanged)
    VN_EMIT_IF_CHANGED(language, sigLanguageChanged)
    VN_EMIT_IF_CHANGED(landscapeModeTips, sigLandscapeModeTipsChanged)
#undef VN_EMIT_IF_CHANGED
    if (save)
        saveGlobalSettingFile();
}

void GlobalSettingManage::saveGlobalSettingFile()
{
    savePending_.store(true);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (debouncer_)
                debouncer_->emitSignal([this] { onSaveGlobalSettingFile(); });
        },
        Qt::QueuedConnection);
}

void GlobalSettingManage::flushPendingSave()
{
    if (!savePending_.load())
        return;
    if (debouncer_ && debouncer_->isPending())
        debouncer_->emitImmediately();
    else
        onSaveGlobalSettingFile();
}

void GlobalSettingManage::onSaveGlobalSettingFile()
{
    savePending_.store(false);
    QJsonObject obj;
    {
        std::shared_lock lock(recordLock_);
        obj = info_.toJson();
    }
    QMutexLocker lock(&globalFileMutex_);
    ++globalFileWrites_;
    FileStoreManager::writeJsonDocumentToFile(globalFilePath_, QJsonDocument(obj));
}

void GlobalSettingManage::saveLanguageSettingFile()
{
    QJsonObject obj;
    {
        std::shared_lock lock(recordLock_);
        obj.insert(QStringLiteral("language"), int(info_.language()));
    }
    QMutexLocker lock(&languageFileMutex_);
    FileStoreManager::writeJsonDocumentToFile(languageFilePath_, QJsonDocument(obj));
}

bool GlobalSettingManage::loadGlobalSettingConfig()
{
    const QJsonDocument doc = readJson(globalFileMutex_, globalFilePath_);
    if (doc.isNull() || !doc.isObject()) {
        qWarning() << "Failed to load or parse globalSettingFile.";
        return false;
    }
    const QJsonObject obj = doc.object();
    if (obj.isEmpty()) {
        qInfo() << "globalSettingFile isEmpty.";
        return false;
    }
    GlobalSettingInfo temporary;
    {
        std::shared_lock lock(recordLock_);
        temporary = info_;
    }
    temporary.fromJson(obj);
    setSettingInfo(temporary, false);
    const QJsonValue stored = obj.value(QStringLiteral("themeMode"));
    const QJsonValue written = temporary.toJson().value(QStringLiteral("themeMode"));
    if (!stored.isDouble() || stored.toDouble() != written.toDouble())
        onSaveGlobalSettingFile();
    return true;
}

bool GlobalSettingManage::loadLanguageSettingConfig()
{
    const QJsonDocument doc = readJson(languageFileMutex_, languageFilePath_);
    if (doc.isNull() || !doc.isObject()) {
        qInfo() << "languageSetting.json does not exist. Will use system language or install-time selection.";
        std::unique_lock lock(recordLock_);
        info_.setLanguage(Language_NotChosen);
        return false;
    }
    const QJsonValue v = doc.object().value(QStringLiteral("language"));
    if (!v.isDouble())
        return false;
    const qint32 value = settingInt32(v);
    std::unique_lock lock(recordLock_);
    info_.setLanguage(static_cast<LanguageType>(value));
    return true;
}

void GlobalSettingManage::setLanguageApplier(std::function<void(LanguageType)> apply)
{
    QMutexLocker lock(&g_applierMutex);
    g_languageApplier = std::move(apply);
}

void GlobalSettingManage::onLanguageChanged(LanguageType val, LanguageType oldVal)
{
    if (val == oldVal)
        return;
    std::function<void(LanguageType)> apply;
    {
        QMutexLocker lock(&g_applierMutex);
        apply = g_languageApplier;
    }
    if (apply)
        apply(val);
}
