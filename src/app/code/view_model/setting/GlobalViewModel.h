/*
 * Declares the object through which QML reads and writes settings state: private fields hold the
 * values, inline getters expose them, and NOTIFY signals tell bindings to read again. Requests
 * from QML enter through the change... methods, while the on...Changed slots take a new and an old
 * value from outside. The feedback part runs in stages, from submitFeedback through
 * doFeedbackUploadAndSubmit to finishFeedbackSubmission, and ends in sigFeedbackSubmitted.
 * isSubmittingFeedback_ stays true across those stages and keeps a second submission out.
 */
#pragma once

#include "GlobalSettingInfo.h"
#include "ListItemConfig.h"
#include "SettingEnums.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// Pointers to these classes are all the header holds, so forward declarations are enough. A source
// file that calls into one of them has to include its header itself.
class GlobalSettingManage;
class HotkeyManager;
class QVariantAnimation;

// The settings dialog's and the application window's view model: mirrors the user
// settings record into properties and option lists, forwards each choice to the
// settings manager and follows its change signals back. GUI thread only.
class GlobalViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString vantrelStudio_ READ getVantrelStudio CONSTANT)
    Q_PROPERTY(bool isDebug_ READ getIsDebug CONSTANT)
    Q_PROPERTY(bool isInternal READ getIsInternal CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QVariantList hotkeyRows READ hotkeyRows CONSTANT)

    Q_PROPERTY(QString activeMenu READ activeMenu NOTIFY activeMenuChanged)
    Q_PROPERTY(bool hotkeysEnabled READ hotkeysEnabled NOTIFY hotkeysEnabledChanged)
    Q_PROPERTY(bool globalHotkeysEnabled READ globalHotkeysEnabled NOTIFY globalHotkeysEnabledChanged)

    Q_PROPERTY(bool isReleaseModeFromFile READ isReleaseModeFromFile WRITE setIsReleaseModeFromFile NOTIFY
                   isReleaseModeFromFileChanged)
    Q_PROPERTY(bool isAccountOpen READ isAccountOpen WRITE setIsAccountOpen NOTIFY isAccountOpenChanged)
    Q_PROPERTY(bool isTestLive READ isTestLive WRITE setIsTestLive NOTIFY isTestLiveChanged)
    Q_PROPERTY(bool showPaletteGuideRings READ showPaletteGuideRings WRITE setShowPaletteGuideRings NOTIFY
                   showPaletteGuideRingsChanged)
    Q_PROPERTY(bool showTranslationKeyEntry READ showTranslationKeyEntry WRITE setShowTranslationKeyEntry NOTIFY
                   showTranslationKeyEntryChanged)
    Q_PROPERTY(bool isOfflineUpgradeOpen READ isOfflineUpgradeOpen WRITE setIsOfflineUpgradeOpen NOTIFY
                   isOfflineUpgradeOpenChanged)
    Q_PROPERTY(bool isLandscape READ isLandscape WRITE setIsLandscape NOTIFY isLandscapeChanged)
    Q_PROPERTY(bool isPortrait READ isPortrait WRITE setIsPortrait NOTIFY isPortraitChanged)
    Q_PROPERTY(bool isPortraitApplied READ isPortraitApplied WRITE setIsPortraitApplied NOTIFY isPortraitAppliedChanged)
    Q_PROPERTY(double aspectRatioProgress READ aspectRatioProgress WRITE setAspectRatioProgress NOTIFY
                   aspectRatioProgressChanged)
    Q_PROPERTY(bool aspectRatioAnimating READ aspectRatioAnimating WRITE setAspectRatioAnimating NOTIFY
                   aspectRatioAnimatingChanged)
    Q_PROPERTY(QList<ListItemConfig*> recordSegDurationOptions READ recordSegDurationOptions WRITE
                   setRecordSegDurationOptions NOTIFY recordSegDurationOptionsChanged)
    Q_PROPERTY(
        int recordSegDurationId READ recordSegDurationId WRITE setRecordSegDurationId NOTIFY recordSegDurationIdChanged)
    Q_PROPERTY(QString recordFilePath READ recordFilePath WRITE setRecordFilePath NOTIFY recordFilePathChanged)
    Q_PROPERTY(QList<ListItemConfig*> recordQualityOptions READ recordQualityOptions WRITE setRecordQualityOptions
                   NOTIFY recordQualityOptionsChanged)
    Q_PROPERTY(int recordQualityId READ recordQualityId WRITE setRecordQualityId NOTIFY recordQualityIdChanged)
    Q_PROPERTY(QList<ListItemConfig*> liveResolutions READ liveResolutions WRITE setLiveResolutions NOTIFY
                   liveResolutionsChanged)
    Q_PROPERTY(
        QList<ListItemConfig*> liveBitOptions READ liveBitOptions WRITE setLiveBitOptions NOTIFY liveBitOptionsChanged)
    Q_PROPERTY(int liveResolutionId READ liveResolutionId WRITE setLiveResolutionId NOTIFY liveResolutionIdChanged)
    Q_PROPERTY(int liveBitrateId READ liveBitrateId WRITE setLiveBitrateId NOTIFY liveBitrateIdChanged)
    Q_PROPERTY(QList<ListItemConfig*> languageOptions READ languageOptions WRITE setLanguageOptions NOTIFY
                   languageOptionsChanged)
    Q_PROPERTY(int languageId READ languageId WRITE setLanguageId NOTIFY languageIdChanged)
    Q_PROPERTY(bool landscapeModeTips READ landscapeModeTips WRITE setLandscapeModeTips NOTIFY landscapeModeTipsChanged)
    Q_PROPERTY(bool objectTrackManualGuideHidden READ objectTrackManualGuideHidden WRITE setObjectTrackManualGuideHidden
                   NOTIFY objectTrackManualGuideHiddenChanged)
    Q_PROPERTY(int themeModeId READ themeModeId WRITE setThemeModeId NOTIFY themeModeIdChanged)
    Q_PROPERTY(bool appQuitting READ appQuitting WRITE setAppQuitting NOTIFY appQuittingChanged)
    Q_PROPERTY(
        QString activeSettingMenu READ activeSettingMenu WRITE setActiveSettingMenu NOTIFY activeSettingMenuChanged)
    Q_PROPERTY(bool isDownloadingLog READ isDownloadingLog WRITE setIsDownloadingLog NOTIFY isDownloadingLogChanged)
    Q_PROPERTY(QString logZipTempPath READ logZipTempPath WRITE setLogZipTempPath NOTIFY logZipTempPathChanged)
    Q_PROPERTY(bool isSubmittingFeedback READ isSubmittingFeedback WRITE setIsSubmittingFeedback NOTIFY
                   isSubmittingFeedbackChanged)

public:
    // Collaborators a caller may supply in place of the usual ones. A default-constructed Deps
    // leaves all of them unset, which selects the fallbacks named beside the fields.
    struct Deps {
        // The program's singletons when null.
        GlobalSettingManage* settings = nullptr;
        HotkeyManager* hotkeys = nullptr;
        // Bytes available on the volume of a path; QStorageInfo when empty.
        std::function<qint64(const QString&)> availableBytes;
    };

    // explicit keeps a bare QObject pointer from turning silently into a view model.
    explicit GlobalViewModel(QObject* parent = nullptr);
    GlobalViewModel(Deps deps, QObject* parent = nullptr);
    // Destruction may happen while feedback is still in progress. The later stages hold a
    // QPointer, not a plain this, so they notice the loss, delete the temporary files and emit no
    // result.
    ~GlobalViewModel() override;

    // The device's background picture by model identifier (not callable from QML).
    static QString getDeviceImage(quint16 deviceType);

    // Serves a CONSTANT property, which has no change signal, so the value must stay the same for
    // the whole run.
    static QString getVantrelStudio() { return QStringLiteral("VANTRELSTUDIO"); }
    static bool getIsDebug() { return false; }
    bool getIsInternal() const { return isInternal_; }
    QString appVersion() const { return appVersion_; }
    QVariantList hotkeyRows() const { return hotkeyRows_; }

    // QML can only read this one, as its property has no WRITE, and asks for a change through
    // changeActiveMenu. activeSettingMenu differs: it can be assigned directly as well.
    QString activeMenu() const { return activeMenu_; }
    // No field here stores the two hotkey flags, so each read has to fetch the answer from
    // elsewhere. Their change signals carry no value for the same reason; a receiver calls the
    // getter again.
    bool hotkeysEnabled() const;
    bool globalHotkeysEnabled() const;

    bool isReleaseModeFromFile() const { return isReleaseModeFromFile_; }
    bool isAccountOpen() const { return isAccountOpen_; }
    bool isTestLive() const { return isTestLive_; }
    bool showPaletteGuideRings() const { return showPaletteGuideRings_; }
    bool showTranslationKeyEntry() const { return showTranslationKeyEntry_; }
    bool isOfflineUpgradeOpen() const { return isOfflineUpgradeOpen_; }
    bool isLandscape() const { return isLandscape_; }
    bool isPortrait() const { return isPortrait_; }
    bool isPortraitApplied() const { return isPortraitApplied_; }
    double aspectRatioProgress() const { return aspectRatioProgress_; }
    bool aspectRatioAnimating() const { return aspectRatioAnimating_; }
    // The returned QList is a cheap shared copy, but its items are the same objects the view model
    // uses. Don't keep the pointers beyond the next change of the list, because replaceList
    // releases replaced items later.
    QList<ListItemConfig*> recordSegDurationOptions() const { return recordSegDurationOptions_; }
    int recordSegDurationId() const { return recordSegDurationId_; }
    QString recordFilePath() const { return recordFilePath_; }
    QList<ListItemConfig*> recordQualityOptions() const { return recordQualityOptions_; }
    int recordQualityId() const { return recordQualityId_; }
    QList<ListItemConfig*> liveResolutions() const { return liveResolutions_; }
    QList<ListItemConfig*> liveBitOptions() const { return liveBitOptions_; }
    int liveResolutionId() const { return liveResolutionId_; }
    int liveBitrateId() const { return liveBitrateId_; }
    QList<ListItemConfig*> languageOptions() const { return languageOptions_; }
    int languageId() const { return languageId_; }
    bool landscapeModeTips() const { return landscapeModeTips_; }
    bool objectTrackManualGuideHidden() const { return objectTrackManualGuideHidden_; }
    int themeModeId() const { return themeModeId_; }
    bool appQuitting() const { return appQuitting_; }
    QString activeSettingMenu() const { return activeSettingMenu_; }
    bool isDownloadingLog() const { return isDownloadingLog_; }
    QString logZipTempPath() const { return logZipTempPath_; }
    bool isSubmittingFeedback() const { return isSubmittingFeedback_; }

    // The setters from here on are the WRITE side of the properties, so an assignment in QML lands
    // in them. They are not Q_INVOKABLE, so QML can't call them by name.
    void setIsReleaseModeFromFile(bool v);
    void setIsAccountOpen(bool v);
    void setIsTestLive(bool v);
    void setShowPaletteGuideRings(bool v);
    void setShowTranslationKeyEntry(bool v);
    void setIsOfflineUpgradeOpen(bool v);
    void setIsLandscape(bool v);
    void setIsPortrait(bool v);
    void setIsPortraitApplied(bool v);
    void setAspectRatioProgress(double v);
    void setAspectRatioAnimating(bool v);
    void setRecordSegDurationOptions(const QList<ListItemConfig*>& v);
    void setRecordSegDurationId(int v);
    void setRecordFilePath(const QString& v);
    void setRecordQualityOptions(const QList<ListItemConfig*>& v);
    void setRecordQualityId(int v);
    void setLiveResolutions(const QList<ListItemConfig*>& v);
    void setLiveBitOptions(const QList<ListItemConfig*>& v);
    void setLiveResolutionId(int v);
    void setLiveBitrateId(int v);
    void setLanguageOptions(const QList<ListItemConfig*>& v);
    void setLanguageId(int v);
    void setLandscapeModeTips(bool v);
    void setObjectTrackManualGuideHidden(bool v);
    void setThemeModeId(int v);
    void setAppQuitting(bool v);
    // Returns a bool, unlike the other setters, but a property assignment throws the result away.
    // QML code that needs it must call changeActiveSettingMenu instead.
    bool setActiveSettingMenu(const QString& v);
    void setIsDownloadingLog(bool v);
    void setLogZipTempPath(const QString& v);
    void setIsSubmittingFeedback(bool v);

    // Takes the option's id as a plain int, the same type as the recordSegDurationId property,
    // whereas the slot that reports a change of this setting receives a TimeType.
    Q_INVOKABLE void changeRecordSegDuration(int id);
    Q_INVOKABLE void changeRecordQuality(int id);
    Q_INVOKABLE void changeRecordFilePath();
    Q_INVOKABLE void applyRecordFilePath(const QString& path);
    Q_INVOKABLE void changeLiveResolution(int id);
    Q_INVOKABLE void changeLiveBitrate(int id);
    Q_INVOKABLE void changeLanguage(int id);
    Q_INVOKABLE void changeLandscapeModeTips(bool val);
    Q_INVOKABLE void changeObjectTrackManualGuideHidden(bool hidden);
    Q_INVOKABLE void changeThemeMode(int id);
    // Returned by value, so the caller holds its own record and has to ask again to see later
    // changes.
    Q_INVOKABLE GlobalSettingInfo settingInfo() const;
    Q_INVOKABLE void changeHotkeysEnabled(bool enabled);
    Q_INVOKABLE void changeGlobalHotkeysEnabled(bool enabled);
    Q_INVOKABLE bool changeActiveMenu(const QString& menuKey);
    Q_INVOKABLE bool changeActiveSettingMenu(const QString& menuKey);
    Q_INVOKABLE void reportAboutClicked() {}
    Q_INVOKABLE void openWindowsServicesConsole() {}
    Q_INVOKABLE void changeAspectRatio(int aspectRatioType);

    // Log archives and diagnostics.
    Q_INVOKABLE qint64 getFileSize(const QString& urlString) const;
    Q_INVOKABLE void openLogFolder();
    Q_INVOKABLE void downloadLogZip();
    Q_INVOKABLE void saveLogZipTo(const QString& destPath);
    // deviceDetailsJson parses this text as a JSON object and adds to it. Text that is not a JSON
    // object counts there as an empty one, so a change of format would lose the system details
    // without an error.
    Q_INVOKABLE QString collectSystemInfo() const;
    // Expected by deviceDetailsJson to be a JSON array. Anything else is left out of the feedback
    // report without an error.
    Q_INVOKABLE QString collectDeviceInfo() const;
    Q_INVOKABLE static QString filterSpecialCharacters(const QString& text);
    Q_INVOKABLE QString readTextFile(const QString& fileUrl) const;
    static QString zipFiles(const QStringList& files, const QString& zipPath);
    static QStringList collectLogFiles(const QString& logFolder, bool withCrash);
    static QStringList collectCrashFiles(const QString& crashFolder);
    // submitFeedback calls this on a thread-pool thread, so it must not touch widgets, QML or
    // other state of the GUI thread. An empty result means there is no archive, and the upload is
    // then skipped.
    static QString createLogZipForFeedback();
    // Runs on the same worker as createLogZipForFeedback and under the same rules: no GUI-thread
    // state, and an empty path when there is nothing to send.
    static QString createCrashLogZipForFeedback();
    // Feedback submission.
    Q_INVOKABLE void submitFeedback(const QString& description, const QString& contact, const QStringList& images,
                                    bool sendDeviceDetails, bool sendLogs, bool sendCrashedLogs);
    // Static, so the reply handlers can use it without going through an instance.
    static QString feedbackErrorMessage(int code);

    // Our own folder of crash reports, inside the log folder.
    static QString getCrashLogPath();

signals:
    // A NOTIFY signal may carry the new value as its one parameter, as most of these do; a binding
    // still reads the property through its getter.
    void isReleaseModeFromFileChanged(bool value);
    void isAccountOpenChanged(bool value);
    void isTestLiveChanged(bool value);
    void showPaletteGuideRingsChanged(bool value);
    void showTranslationKeyEntryChanged(bool value);
    void isOfflineUpgradeOpenChanged(bool value);
    void isLandscapeChanged(bool value);
    void isPortraitChanged(bool value);
    void isPortraitAppliedChanged(bool value);
    void aspectRatioProgressChanged(double value);
    void aspectRatioAnimatingChanged(bool value);
    // Carries raw item pointers. A receiver on a queued connection could run after replaceList has
    // released the items of an older list, so connect directly or read the property afresh.
    void recordSegDurationOptionsChanged(QList<ListItemConfig*> value);
    void recordSegDurationIdChanged(int value);
    void recordFilePathChanged(QString value);
    void recordQualityOptionsChanged(QList<ListItemConfig*> value);
    void recordQualityIdChanged(int value);
    void liveResolutionsChanged(QList<ListItemConfig*> value);
    void liveBitOptionsChanged(QList<ListItemConfig*> value);
    void liveResolutionIdChanged(int value);
    void liveBitrateIdChanged(int value);
    void languageOptionsChanged(QList<ListItemConfig*> value);
    void languageIdChanged(int value);
    void landscapeModeTipsChanged(bool value);
    void objectTrackManualGuideHiddenChanged(bool value);
    void themeModeIdChanged(int value);
    void appQuittingChanged(bool value);
    void activeSettingMenuChanged(QString value);
    void isDownloadingLogChanged(bool value);
    void logZipTempPathChanged(QString value);
    void isSubmittingFeedbackChanged(bool value);
    void hotkeysEnabledChanged();
    void globalHotkeysEnabledChanged();
    void activeMenuChanged();
    void globalSettingOpen();
    void sigRequestSelectDirectory(QString currentPath);
    void sigLogZipReady(QString zipPath);
    void sigLogZipFailed(QString errorType);
    // Emitted after isSubmittingFeedback has gone back to false, so a handler may start another
    // submission at once. The message is empty on success and a translated text on failure.
    void sigFeedbackSubmitted(bool success, QString message);

public slots:
    // In all these slots the new value comes first and the old one second. Both have the same
    // type, so swapping them in a call compiles without complaint.
    void onSettingInfoChanged(const GlobalSettingInfo& info, const GlobalSettingInfo& oldInfo);
    void onAspectRatioChanged(AspectRatioType val, AspectRatioType oldVal);
    void onRecordSegDurationChanged(TimeType val, TimeType oldVal);
    void onRecordQualityChanged(RecordQuality val, RecordQuality oldVal);
    void onRecordFilePathChanged(const QString& val, const QString& oldVal);
    void onLiveResolutionChanged(VideoResolution val, VideoResolution oldVal);
    void onLiveBitrateChanged(VideoBitrate val, VideoBitrate oldVal);
    void onLanguageChanged(LanguageType val, LanguageType oldVal);
    void onLandscapeModeTipsChanged(bool val, bool oldVal);
    void onThemeModeChanged(ThemeMode val, ThemeMode oldVal);

private slots:
    void retranslateOptions();

private:
    void startAspectRatioAnim(AspectRatioType target);
    void onAnimationFinished();
    // The build... methods are const and so cannot store what they return. A built list takes
    // effect once the caller puts it in the matching field.
    QList<ListItemConfig*> buildSegDurationOptions() const;
    QList<ListItemConfig*> buildQualityOptions() const;
    QList<ListItemConfig*> buildLiveBitOptions() const;
    QList<ListItemConfig*> buildLiveResolutions() const;
    QList<ListItemConfig*> buildLanguageOptions() const;
    // Replaces a list; the replaced items are released on a later event-loop turn, after
    // QML has re-read the list.
    void replaceList(QList<ListItemConfig*>& list, const QList<ListItemConfig*>& v);

    qint64 availableBytes(const QString& path) const;
    // Yields at least an empty JSON object, so an empty string in the later stage means that the
    // user chose not to send details.
    QString deviceDetailsJson() const;
    // Second stage, run on the GUI thread once the worker has prepared the files. An empty log
    // path means no such upload. temporaryImages names the entries of imagePaths that are
    // compressed copies and must be deleted at the end. Several neighbouring parameters share a
    // type, so the compiler won't notice a swapped pair.
    void doFeedbackUploadAndSubmit(const QString& description, const QString& contact, const QStringList& imagePaths,
                                   const QString& runtimeLogPath, const QString& crashLogPath,
                                   const QStringList& temporaryImages, bool sendDeviceDetails);
    // Last stage, run when no upload is pending. A URL is empty, or missing from imageUrls, when
    // its upload failed or was never asked for. The local paths are passed along just so that the
    // files can be deleted after the reply.
    void finishFeedbackSubmission(const QString& description, const QString& contact, const QStringList& imageUrls,
                                  const QString& runtimeLogUrl, const QString& crashLogUrl,
                                  const QString& runtimeLogPath, const QString& crashLogPath,
                                  const QStringList& temporaryImages, const QString& deviceDetails, qint32 userId,
                                  const QString& accessToken);
    void onLogZipResult(const QString& zipPath, const QString& errorType);

    // A raw pointer, which is not cleared when the manager is destroyed, so the manager has to
    // outlive its last use here.
    GlobalSettingManage* settings_;
    // Turns null by itself when the hotkey manager is destroyed, so test it before each use, even
    // if it was set at construction.
    QPointer<HotkeyManager> hotkeys_;
    // May be empty, and calling an empty std::function throws std::bad_function_call, so it has to
    // be tested before a call.
    std::function<qint64(const QString&)> availableBytes_;

    bool isInternal_ = true;
    QString appVersion_;
    // Behind a CONSTANT property, as appVersion_ is. No signal makes QML read it again, so it has
    // to be filled before the first binding looks at it.
    QVariantList hotkeyRows_;
    QString activeMenu_;

    bool isReleaseModeFromFile_ = true;
    bool isAccountOpen_ = true;
    bool isTestLive_ = false;
    bool showPaletteGuideRings_ = false;
    bool showTranslationKeyEntry_ = false;
    bool isOfflineUpgradeOpen_ = false;
    // Separate flags, both false at the start. Code must not take one for the opposite of the
    // other: until something sets them, the state is neither landscape nor portrait, although
    // animTarget_ already says landscape.
    bool isLandscape_ = false;
    bool isPortrait_ = false;
    bool isPortraitApplied_ = false;
    double aspectRatioProgress_ = 0.0;
    bool aspectRatioAnimating_ = false;
    QList<ListItemConfig*> recordSegDurationOptions_;
    // An id, not a position in the list: it starts at 3600 while the option list starts empty.
    // Until the options are filled, a lookup of the id finds nothing.
    int recordSegDurationId_ = 3600;
    QString recordFilePath_;
    QList<ListItemConfig*> recordQualityOptions_;
    int recordQualityId_ = 0;
    QList<ListItemConfig*> liveResolutions_;
    QList<ListItemConfig*> liveBitOptions_;
    int liveResolutionId_ = 2;
    int liveBitrateId_ = 0;
    QList<ListItemConfig*> languageOptions_;
    int languageId_ = 1;
    bool landscapeModeTips_ = false;
    bool objectTrackManualGuideHidden_ = false;
    int themeModeId_ = 0;
    bool appQuitting_ = false;
    // Starts on a key, whereas activeMenu_ starts empty, so code that compares activeMenu_ must
    // expect an empty string before the first change.
    QString activeSettingMenu_ = QStringLiteral("AspectRatio");
    bool isDownloadingLog_ = false;
    QString logZipTempPath_;
    // Both the busy state shown to QML and the lock of submitFeedback, which returns at once while
    // it is true. Each way a submission can end must clear it, or later submissions would be
    // ignored without a message. A plain bool is enough because it is read and written on the GUI
    // thread.
    bool isSubmittingFeedback_ = false;

    AspectRatioType animTarget_ = AspectRatio_Landscape;
    // Starts null, so code must not use it before an animation has been created.
    QVariantAnimation* animation_ = nullptr;
};
