#pragma once

#include "AiCreativityApi.h"
#include "VnInstalled.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class InspirationScene;

// The inspiration feature: ten scene cards refreshed from the cloud, script generation
// from a card or a custom form, the six result texts with their unsaved tab drafts, and
// the Markdown and PDF export. GUI thread only.
class InspirationSceneVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> scenes READ scenes NOTIFY scenesChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool hasLoadedScenes READ hasLoadedScenes NOTIFY refreshingChanged)
    Q_PROPERTY(QString resultCardTitle READ resultCardTitle NOTIFY scriptResultChanged)
    Q_PROPERTY(QString resultCardSubtitle READ resultCardSubtitle NOTIFY scriptResultChanged)
    Q_PROPERTY(QString resultCardDesc READ resultCardDesc NOTIFY scriptResultChanged)
    Q_PROPERTY(QString resultCardIconAsset READ resultCardIconAsset NOTIFY scriptResultChanged)
    Q_PROPERTY(QString resultCardIconColor READ resultCardIconColor NOTIFY scriptResultChanged)
    Q_PROPERTY(QString resultCardGradientColor READ resultCardGradientColor NOTIFY scriptResultChanged)
    Q_PROPERTY(QString resultCardTitleUnderlineColor READ resultCardTitleUnderlineColor NOTIFY scriptResultChanged)
    Q_PROPERTY(bool resultIsCustom READ resultIsCustom NOTIFY scriptResultChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY isGeneratingChanged)
    Q_PROPERTY(QString scriptSummary READ scriptSummary NOTIFY scriptResultChanged)
    Q_PROPERTY(QString scriptStory READ scriptStory NOTIFY scriptResultChanged)
    Q_PROPERTY(QString scriptStructure READ scriptStructure NOTIFY scriptResultChanged)
    Q_PROPERTY(QString scriptScene READ scriptScene NOTIFY scriptResultChanged)
    Q_PROPERTY(QString scriptFull READ scriptFull NOTIFY scriptResultChanged)
    Q_PROPERTY(QString scriptStoryboard READ scriptStoryboard NOTIFY scriptResultChanged)
public:
    // Free bytes on the volume of a folder, or -1 when unknown (the check is skipped).
    using FreeSpaceProbe = std::function<qint64(const QString& folder)>;

    // The process's view model: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static InspirationSceneVM* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<InspirationSceneVM>& installed();
    explicit InspirationSceneVM(QObject* parent = nullptr);
    ~InspirationSceneVM() override;

    QList<QObject*> scenes() const { return scenes_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool hasLoadedScenes() const { return hasLoadedScenes_; }
    QString resultCardTitle() const { return resultCardTitle_; }
    QString resultCardSubtitle() const { return resultCardSubtitle_; }
    QString resultCardDesc() const { return resultCardDesc_; }
    QString resultCardIconAsset() const { return resultCardIconAsset_; }
    QString resultCardIconColor() const { return resultCardIconColor_; }
    QString resultCardGradientColor() const { return resultCardGradientColor_; }
    QString resultCardTitleUnderlineColor() const { return resultCardTitleUnderlineColor_; }
    bool resultIsCustom() const { return resultIsCustom_; }
    bool isGenerating() const { return isGenerating_; }
    QString scriptSummary() const { return texts_[0]; }
    QString scriptStory() const { return texts_[1]; }
    QString scriptStructure() const { return texts_[2]; }
    QString scriptScene() const { return texts_[3]; }
    QString scriptFull() const { return texts_[4]; }
    QString scriptStoryboard() const { return texts_[5]; }

    Q_INVOKABLE void refreshScenes();
    Q_INVOKABLE void generateCommonScript(QObject* scene);
    Q_INVOKABLE void generateFromCommonSelect(int selectedSceneIndex);
    Q_INVOKABLE void generateCustomScript(QString theme, QString contentType, QString platform, QString duration,
                                          QStringList genres, QStringList styles, QStringList shootingRestrictions,
                                          QString extraDescription);
    Q_INVOKABLE void regenerateScript();
    // The translation key that tells a failed generation's error text (a "code:N ..." of
    // the API) to the user: "PleaseCheckNetwork" when the request never reached the
    // server, else "AIModelGenerationFailed".
    Q_INVOKABLE QString generationFailureKey(const QString& error) const;
    Q_INVOKABLE QString formatSceneSubtitle(QString platform, QString duration, int sceneIndex) const;

    Q_INVOKABLE void setTabDraft(int tabIndex, QString text);
    Q_INVOKABLE QString tabDraft(int tabIndex) const;
    Q_INVOKABLE QString tabContentForIndex(int tabIndex) const;
    Q_INVOKABLE QString activeTabContent(int tabIndex) const;
    Q_INVOKABLE void clearTabDrafts();
    Q_INVOKABLE void saveTabContent(int tabIndex, QString text);

    Q_INVOKABLE void copyToClipboard(QString text);

    Q_INVOKABLE void exportMarkdown(QUrl fileUrl);
    Q_INVOKABLE void exportPdf(QUrl fileUrl);
    Q_INVOKABLE QString exportFileBaseName() const;

    QString buildFullMarkdown() const;
    void setFreeSpaceProbe(FreeSpaceProbe probe) { freeSpace_ = std::move(probe); }

    // A generated text without its leading "【…】" heading line and the blank lines
    // after it, trimmed.
    static QString cleanScriptText(const QString& text);

signals:
    void scenesChanged();
    void refreshingChanged();
    void generationStarted();
    void generationFinished(bool success, QString error);
    void isGeneratingChanged();
    void scriptResultChanged();
    void exportFailed(QString errorType);
    void refreshFailed(QString error);

private slots:
    void refreshTranslations();

private:
    using CustomRequest = AiCreativityApi::CustomScriptRequest;
    void beginGeneration();
    // Ends the generation under way and tells its outcome.
    void finishGeneration(bool ok, const QString& error);
    // The callbacks of one generation request, inert once this is gone: a script shows its
    // result card (`showCard`) and is applied; a failure is logged under `method`.
    AiCreativityApi::ScriptCallback scriptReceiver(std::function<void(InspirationSceneVM*)> showCard);
    AiCreativityApi::ErrorCallback generationFailure(const char* method);

    void initFixedScenes();
    void applyGeneratedScript(const AiCreativityApi::GeneratedScript& script);
    void setCommonResultCard(InspirationScene* scene);
    void setCustomResultCard(const QString& theme, const QString& contentType, const QString& platform,
                             const QString& duration);
    // The export's file path ("" for none); false (and PermissionDenied) for a URL that
    // is not a local file.
    bool exportPath(const QUrl& url, const char* op, QString* path);
    qint64 freeBytesFor(const QString& path) const;
    // False, after a log line and exportFailed("NotEnoughDiskSpace"), when the volume of
    // `path` reports less than `needed` bytes free; an unknown free size passes.
    bool roomFor(const char* op, const QString& path, qint64 needed);

    AiCreativityApi* api_ = nullptr;
    QList<QObject*> scenes_;
    bool isRefreshing_ = false;
    bool hasLoadedScenes_ = false;
    QString resultCardTitle_;
    QString resultCardSubtitle_;
    QString resultCardDesc_;
    QString resultCardIconAsset_;
    QString resultCardIconColor_;
    QString resultCardGradientColor_;
    QString resultCardTitleUnderlineColor_;
    bool resultIsCustom_ = false;
    bool isGenerating_ = false;
    QString texts_[6];
    int selectedIndex_ = -1;
    CustomRequest lastCustom_;
    QMap<QString, QString> drafts_;
    FreeSpaceProbe freeSpace_;
};
