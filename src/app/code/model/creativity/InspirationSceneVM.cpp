#include "InspirationSceneVM.h"

#include "InspirationScene.h"
#include "LanguageManagerV2.h"
#include "RpcClient.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTextDocument>

#include <algorithm>

namespace {

const char* const kContext = "VANTRELSTUDIO";
const QString kIconFolder = QStringLiteral("qrc:res2/data/image/icon/creativity/scene/");
const QString kDash = QStringLiteral("—");
const QString kDot = QStringLiteral(" · ");
constexpr qint64 kPdfMinFreeBytes = 5242880;  // 5 MiB
constexpr int kTabCount = 6;

QString translated(const QString& key)
{
    if (key.isEmpty())
        return key;
    return QCoreApplication::translate(kContext, key.toUtf8().constData());
}

QString joined(const QString& first, const QString& second, const QString& sep)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + sep + second;
}

QString subtitleFor(const QString& platform, const QString& duration, int sceneIndex)
{
    if (platform.isEmpty() && duration.isEmpty())
        return sceneIndex == 0 ? translated(QStringLiteral("AutoMatchDuration")) : kDash + kDot + kDash;
    const QString p = platform.isEmpty() ? kDash : translated(platform);
    const QString d = duration.isEmpty() ? kDash : translated(duration);
    return joined(p, d, kDot);
}

struct SceneRow {
    const char* titleKey;
    const char* icon;
    const char* iconColor;
    const char* gradient;
    const char* underline;
    const char* themePack;
};
constexpr SceneRow kScenes[] = {
    {"SceneRandomTry", "random", "#F4EDFF", "#C1A0FE", "#BD99FF", "scene_random"},
    {"ScenePetHealing", "pet", "#FFF3DF", "#FFDB99", "#FFDB99", "scene_pet"},
    {"SceneWorkplaceResonance", "workplace", "#DEE9FF", "#9EBEFF", "#99BBFF", "scene_workplace"},
    {"SceneTravelStory", "travel", "#DFF3FF", "#99DAFF", "#99DAFF", "scene_travel"},
    {"SceneCampusYouth", "campus", "#E7FCE4", "#ABFF9C", "#A8FF99", "scene_campus"},
    {"SceneBrandWarmth", "brand", "#FFECEC", "#FF9D9D", "#FF9999", "scene_brand"},
    {"SceneMysteryTwist", "mystery", "#F3EAFF", "#CDC8D2", "#CBC7D1", "scene_mystery"},
    {"SceneFamilyLove", "family", "#FFE8F0", "#FF9EBE", "#FF99BB", "scene_family"},
    {"SceneTechSeed", "tech", "#E3FCFA", "#9CFFF7", "#99FFF7", "scene_tech"},
    {"SceneCharityDoc", "charity", "#FDFDCE", "#FFFF6B", "#FFFF66", "scene_charity"},
};

const char* const kHeadings[kTabCount] = {"## 剧本方向摘要", "## 一句话故事", "## 故事结构",
                                          "## 场景大纲",     "## 完整剧本",   "## 后续分镜建议"};

InspirationSceneVM* makeInspirationSceneVM()
{
    return new InspirationSceneVM();
}

constinit vn::Installed<InspirationSceneVM> g_installed{"InspirationSceneVM", &makeInspirationSceneVM};

}  // namespace

InspirationSceneVM* InspirationSceneVM::instance()
{
    return g_installed.get();
}

vn::Installed<InspirationSceneVM>& InspirationSceneVM::installed()
{
    return g_installed;
}

InspirationSceneVM::InspirationSceneVM(QObject* parent) : QObject(parent), api_(new AiCreativityApi())
{
    freeSpace_ = [](const QString& folder) -> qint64 {
        const QStorageInfo info(folder);
        return info.isValid() && info.isReady() ? info.bytesAvailable() : -1;
    };
    initFixedScenes();
    connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, this,
            &InspirationSceneVM::refreshTranslations);
}

InspirationSceneVM::~InspirationSceneVM()
{
    delete api_;
}

void InspirationSceneVM::initFixedScenes()
{
    for (const SceneRow& r : kScenes) {
        InspirationScene::Fixed f{QString::fromLatin1(r.titleKey),
                                  kIconFolder + QStringLiteral("icon_") + QString::fromLatin1(r.icon) +
                                      QStringLiteral(".png"),
                                  QString::fromLatin1(r.iconColor),
                                  QString::fromLatin1(r.gradient),
                                  QString::fromLatin1(r.underline),
                                  QString::fromLatin1(r.themePack)};
        scenes_ << new InspirationScene(std::move(f), this);
    }
    emit scenesChanged();
}

void InspirationSceneVM::refreshScenes()
{
    if (isRefreshing_)
        return;
    isRefreshing_ = true;
    emit refreshingChanged();
    QPointer<InspirationSceneVM> self(this);
    api_->refreshScenes(
        [self](QList<SceneRefreshResult> results) {
            if (!self)
                return;
            qInfo().noquote() << "=== [灵感一现] 刷新场景结果（共" << results.size() << "条）===";
            const qsizetype n = std::min(results.size(), self->scenes_.size());
            for (qsizetype i = 0; i < n; ++i) {
                const SceneRefreshResult& r = results[i];
                static_cast<InspirationScene*>(self->scenes_[i])
                    ->updateFromServer(r.platform, r.duration, r.dynamicThemeLabel, r.storySeed);
                qInfo().noquote() << "[" + QString::number(i) + "]"
                                  << "主题包:" << r.themePackName << "平台:" << r.platform << "时长:" << r.duration
                                  << "摘要:" << r.dynamicThemeLabel;
            }
            self->isRefreshing_ = false;
            self->hasLoadedScenes_ = true;
            emit self->refreshingChanged();
        },
        [self](QString error) {
            if (!self)
                return;
            qWarning().noquote() << "[InspirationSceneVM] refreshScenes failed:" << error;
            self->isRefreshing_ = false;
            emit self->refreshingChanged();
            emit self->refreshFailed(error);
        });
}

void InspirationSceneVM::generateCommonScript(QObject* object)
{
    auto* scene = qobject_cast<InspirationScene*>(object);
    if (!scene)
        return;
    resultIsCustom_ = false;
    selectedIndex_ = static_cast<int>(scenes_.indexOf(scene));
    beginGeneration();
    qInfo().noquote() << "=== [灵感一现] 立即生成 ===";
    qInfo().noquote() << "主题包:" << scene->themePackName();
    qInfo().noquote() << "标题:" << scene->title();
    QPointer<InspirationScene> card(scene);
    api_->generateCommonScript(scene->themePackName(), scene->dynamicThemeLabel(), scene->storySeed(),
                               scene->platform(), scene->duration(),
                               scriptReceiver([card](InspirationSceneVM* vm) { vm->setCommonResultCard(card); }),
                               generationFailure("generateCommonScript"));
}

void InspirationSceneVM::generateFromCommonSelect(int selectedSceneIndex)
{
    if (scenes_.isEmpty())
        return;
    const int last = static_cast<int>(scenes_.size()) - 1;
    generateCommonScript(scenes_[std::clamp(selectedSceneIndex, 0, last)]);
}

void InspirationSceneVM::generateCustomScript(QString theme, QString contentType, QString platform, QString duration,
                                              QStringList genres, QStringList styles, QStringList shootingRestrictions,
                                              QString extraDescription)
{
    resultIsCustom_ = true;
    lastCustom_ =
        CustomRequest{theme, contentType, platform, duration, genres, styles, shootingRestrictions, extraDescription};
    beginGeneration();
    qInfo().noquote() << "=== [灵感一现] 按配置生成 ===";
    qInfo().noquote() << "主题:" << theme;
    api_->generateCustomScript(AiCreativityApi::CustomScriptRequest{theme, contentType, platform, duration, genres,
                                                                    styles, shootingRestrictions, extraDescription},
                               scriptReceiver([theme, contentType, platform, duration](InspirationSceneVM* vm) {
                                   vm->setCustomResultCard(theme, contentType, platform, duration);
                               }),
                               generationFailure("generateCustomScript"));
}

void InspirationSceneVM::beginGeneration()
{
    isGenerating_ = true;
    emit isGeneratingChanged();
    emit generationStarted();
}

AiCreativityApi::ScriptCallback InspirationSceneVM::scriptReceiver(std::function<void(InspirationSceneVM*)> showCard)
{
    QPointer<InspirationSceneVM> self(this);
    return [self, showCard = std::move(showCard)](AiCreativityApi::GeneratedScript script) {
        if (!self)
            return;
        showCard(self);
        self->applyGeneratedScript(script);
        self->finishGeneration(true, QString());
    };
}

AiCreativityApi::ErrorCallback InspirationSceneVM::generationFailure(const char* method)
{
    QPointer<InspirationSceneVM> self(this);
    return [self, method](QString error) {
        if (!self)
            return;
        qWarning().noquote() << "[InspirationSceneVM]" << method << "failed:" << error;
        self->finishGeneration(false, error);
    };
}

void InspirationSceneVM::finishGeneration(bool ok, const QString& error)
{
    isGenerating_ = false;
    emit isGeneratingChanged();
    emit generationFinished(ok, error);
}

void InspirationSceneVM::regenerateScript()
{
    if (resultIsCustom_) {
        const CustomRequest r = lastCustom_;
        generateCustomScript(r.theme, r.contentType, r.platform, r.duration, r.genres, r.styles, r.shootingRestrictions,
                             r.extraDescription);
    } else if (selectedIndex_ >= 0 && selectedIndex_ < scenes_.size()) {
        generateCommonScript(scenes_[selectedIndex_]);
    }
}

QString InspirationSceneVM::generationFailureKey(const QString& error) const
{
    static const QRegularExpression code(QStringLiteral("^code:(-?\\d+)"));
    const auto m = code.match(error);
    if (m.hasMatch() && RpcClient::isNetworkFailure(m.captured(1).toInt()))
        return QStringLiteral("PleaseCheckNetwork");
    return QStringLiteral("AIModelGenerationFailed");
}

QString InspirationSceneVM::formatSceneSubtitle(QString platform, QString duration, int sceneIndex) const
{
    return subtitleFor(platform, duration, sceneIndex);
}

void InspirationSceneVM::setCommonResultCard(InspirationScene* scene)
{
    if (!scene)
        return;
    resultCardTitle_ = scene->title();
    resultCardIconAsset_ = scene->iconAsset();
    resultCardIconColor_ = scene->iconColor();
    resultCardGradientColor_ = scene->cardGradientColor();
    resultCardTitleUnderlineColor_ = scene->titleUnderlineColor();
    resultCardDesc_ = scene->dynamicThemeLabel();
    resultCardSubtitle_ = subtitleFor(scene->platform(), scene->duration(), static_cast<int>(scenes_.indexOf(scene)));
}

void InspirationSceneVM::setCustomResultCard(const QString& theme, const QString&, const QString& platform,
                                             const QString& duration)
{
    resultCardTitle_ = theme.isEmpty() ? translated(QStringLiteral("Custom")) : theme;
    resultCardIconAsset_ = kIconFolder + QStringLiteral("icon_custom.png");
    resultCardIconColor_ = QStringLiteral("#FDEBFA");
    resultCardGradientColor_ = QStringLiteral("#FFB4EF");
    resultCardTitleUnderlineColor_ = QStringLiteral("#FFB4EF");
    resultCardDesc_.clear();
    resultCardSubtitle_ = joined(translated(platform), translated(duration), kDot);
}

QString InspirationSceneVM::cleanScriptText(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty()) {
        const QString first = lines.first().trimmed();
        if (first.startsWith(QStringLiteral("【")) && first.endsWith(QStringLiteral("】")))
            lines.removeFirst();
    }
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    return lines.join(QLatin1Char('\n')).trimmed();
}

void InspirationSceneVM::applyGeneratedScript(const AiCreativityApi::GeneratedScript& script)
{
    const QString raw[kTabCount] = {script.scriptSummary, script.scriptStory, script.scriptStructure,
                                    script.scriptScene,   script.scriptFull,  script.scriptStoryboard};
    for (int i = 0; i < kTabCount; ++i)
        texts_[i] = cleanScriptText(raw[i]);
    drafts_.clear();
    emit scriptResultChanged();
}

QString InspirationSceneVM::activeTabContent(int tabIndex) const
{
    return tabIndex >= 0 && tabIndex < kTabCount ? texts_[tabIndex] : QString();
}

void InspirationSceneVM::setTabDraft(int tabIndex, QString text)
{
    drafts_.insert(QString::number(tabIndex), text);
}

QString InspirationSceneVM::tabDraft(int tabIndex) const
{
    return drafts_.value(QString::number(tabIndex));
}

QString InspirationSceneVM::tabContentForIndex(int tabIndex) const
{
    const auto it = drafts_.constFind(QString::number(tabIndex));
    return it != drafts_.cend() ? *it : activeTabContent(tabIndex);
}

void InspirationSceneVM::clearTabDrafts()
{
    drafts_.clear();
}

void InspirationSceneVM::saveTabContent(int tabIndex, QString text)
{
    if (tabIndex < 0 || tabIndex >= kTabCount)
        return;
    texts_[tabIndex] = text;
    drafts_.remove(QString::number(tabIndex));
    emit scriptResultChanged();
}

void InspirationSceneVM::refreshTranslations()
{
    for (QObject* s : scenes_)
        emit static_cast<InspirationScene*>(s)->dynamicDataChanged();
    if (resultIsCustom_)
        setCustomResultCard(lastCustom_.theme, lastCustom_.contentType, lastCustom_.platform, lastCustom_.duration);
    else if (selectedIndex_ >= 0 && selectedIndex_ < scenes_.size())
        setCommonResultCard(static_cast<InspirationScene*>(scenes_[selectedIndex_]));
    emit scriptResultChanged();
}

void InspirationSceneVM::copyToClipboard(QString text)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setText(text, QClipboard::Clipboard);
}

QString InspirationSceneVM::exportFileBaseName() const
{
    QString name = resultCardTitle_.isEmpty() ? QStringLiteral("灵感一现剧本") : resultCardTitle_;
    for (QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        name.replace(c, QLatin1Char('_'));
    return name;
}

QString InspirationSceneVM::buildFullMarkdown() const
{
    QStringList sections;
    for (int i = 0; i < kTabCount; ++i)
        sections << QString::fromUtf8(kHeadings[i]) + QLatin1Char('\n') + texts_[i];
    return sections.join(QStringLiteral("\n\n"));
}

bool InspirationSceneVM::exportPath(const QUrl& url, const char* op, QString* path)
{
    path->clear();
    if (url.isLocalFile()) {
        *path = url.toLocalFile();
        return true;
    }
    const QString text = url.toString();
    if (text.isEmpty())
        return true;
    // Only local files: another URL's text is no place to write to.
    qWarning().noquote() << "[InspirationSceneVM]" << QString::fromLatin1(op) + ": not a local file:" << text;
    emit exportFailed(QStringLiteral("PermissionDenied"));
    return false;
}

qint64 InspirationSceneVM::freeBytesFor(const QString& path) const
{
    return freeSpace_ ? freeSpace_(QFileInfo(path).absolutePath()) : -1;
}

bool InspirationSceneVM::roomFor(const char* op, const QString& path, qint64 needed)
{
    const qint64 free = freeBytesFor(path);
    if (free < 0 || free >= needed)
        return true;
    qWarning().noquote() << "[InspirationSceneVM]" << QString::fromLatin1(op) + ": not enough disk space at"
                         << QFileInfo(path).absolutePath();
    emit exportFailed(QStringLiteral("NotEnoughDiskSpace"));
    return false;
}

void InspirationSceneVM::exportMarkdown(QUrl fileUrl)
{
    QString path;
    if (!exportPath(fileUrl, "exportMarkdown", &path) || path.isEmpty())
        return;
    const QByteArray bytes = buildFullMarkdown().toUtf8();
    const qint64 n = bytes.size();
    if (!roomFor("exportMarkdown", path, n))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered)) {
        qWarning().noquote() << "[InspirationSceneVM] exportMarkdown: failed to open" << path;
        emit exportFailed(QStringLiteral("PermissionDenied"));
        return;
    }
    const qint64 written = std::max<qint64>(file.write(bytes), 0);
    file.close();
    if (written == n) {
        qInfo().noquote() << "[InspirationSceneVM] exportMarkdown saved:" << path;
        return;
    }
    qWarning().noquote() << "[InspirationSceneVM] exportMarkdown: write incomplete, wrote" << written << "of" << n
                         << "bytes";
    QFile::remove(path);
    emit exportFailed(QStringLiteral("NotEnoughDiskSpace"));
}

void InspirationSceneVM::exportPdf(QUrl fileUrl)
{
    QString path;
    if (!exportPath(fileUrl, "exportPdf", &path) || path.isEmpty())
        return;
    if (!roomFor("exportPdf", path, kPdfMinFreeBytes))
        return;
    QTextDocument doc;
    doc.setMarkdown(buildFullMarkdown(), QTextDocument::MarkdownDialectGitHub);
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        doc.setPageSize(writer.pageLayout().paintRectPoints().size());
        doc.print(&writer);
    }
    const QFileInfo out(path);
    if (!out.exists() || out.size() == 0) {
        qWarning().noquote() << "[InspirationSceneVM] exportPdf: output file missing or empty" << path;
        QFile::remove(path);
        emit exportFailed(QStringLiteral("NotEnoughDiskSpace"));
        return;
    }
    qInfo().noquote() << "[InspirationSceneVM] exportPdf saved:" << path;
}
