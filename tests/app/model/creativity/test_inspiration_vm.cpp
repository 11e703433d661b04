/*
 * Drives the view model behind the script ideas in two parts: requests for scene cards and
 * scripts, answered by a fake cloud whose recorded requests are inspected, and export of the six
 * script sections to Markdown and PDF. The fake is shared, so the first fixture clears its
 * requests and answers before each test. Replies arrive asynchronously, so helpers wait on the
 * view model before results are checked. The export fixture fills the sections directly and
 * controls the reported free space.
 */
#include "AuthCloudFixture.h"
#include "InspirationScene.h"
#include "InspirationSceneVM.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using vn::test::AuthCloud;

namespace {

// The seed is built from the pack name, so a value seen later can be traced to its card: pack9
// gives seed-pack9.
QJsonObject card(const QString& pack, const QString& platform, const QString& label)
{
    return QJsonObject{{"themePackName", pack},
                       {"platform", platform},
                       {"duration", "Duration1To3Min"},
                       {"dynamicThemeLabel", label},
                       {"storySeed", "seed-" + pack}};
}

// Each card carries its position in its texts, which shows whether a result landed on the right
// scene.
QJsonObject cards(int n)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a << card(QString("pack%1").arg(i), QString("Platform%1").arg(i), QString("idea %1").arg(i));
    return AuthCloud::reply("AiDramaProto.RefreshScenesResp", {{"scenes", a}});
}

QJsonObject script(const QJsonObject& values)
{
    return AuthCloud::reply("AiDramaProto.GeneratedScript", values);
}

// Looks the key up as the expected text, so the checks hold with or without a loaded translation;
// without one Qt returns the key itself.
QString tr(const char* key)
{
    return QCoreApplication::translate("VANTRELSTUDIO", key);
}

// The cast is unchecked and the index must lie within the scene list.
InspirationScene* sceneAt(InspirationSceneVM& vm, int i)
{
    return static_cast<InspirationScene*>(vm.scenes().at(i));
}

class InspirationVMTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so a fake that did not
        // start is reported once with its error.
        ASSERT_TRUE(cloud().fake().isRunning()) << cloud().fake().error().toStdString();
        cloud().fake().clearRequests();
        // Drops the replies of the previous test; a call without a set answer then gets an empty
        // reply.
        cloud().answer({});
    }
    static AuthCloud& cloud() { return AuthCloud::get(); }

    // True means only that the refresh ended, whether it succeeded or failed, so callers check the
    // outcome themselves. It relies on isRefreshing() being true as soon as refreshScenes()
    // returns.
    bool refreshed(InspirationSceneVM& vm)
    {
        QSignalSpy spy(&vm, &InspirationSceneVM::refreshingChanged);
        vm.refreshScenes();
        return vn::test::waitUntil([&] { return !vm.isRefreshing(); }, 20000);
    }
    // Waits for generationFinished; its success flag.
    std::optional<bool> generated(InspirationSceneVM& vm, const std::function<void()>& start)
    {
        // The spy is attached before the start, so a result sent during start() is recorded too.
        QSignalSpy spy(&vm, &InspirationSceneVM::generationFinished);
        start();
        // wait() reports only signals that arrive while it runs. The second test accepts one that
        // came earlier, so an empty optional means a real timeout and stays distinct from a failed
        // generation.
        if (!spy.wait(20000) && spy.isEmpty())
            return std::nullopt;
        return spy.first().at(0).toBool();
    }
};

TEST_F(InspirationVMTest, TenFixedScenes)
{
    InspirationSceneVM vm;
    ASSERT_EQ(vm.scenes().size(), 10);
    EXPECT_EQ(sceneAt(vm, 0)->iconAsset(), "qrc:res2/data/image/icon/creativity/scene/icon_random.png");
    EXPECT_EQ(sceneAt(vm, 0)->titleKey(), "SceneRandomTry");
    EXPECT_EQ(sceneAt(vm, 9)->themePackName(), "scene_charity");
    EXPECT_EQ(sceneAt(vm, 6)->cardGradientColor(), "#CDC8D2");
    // The platform comes from a refresh, so it is empty on a new view model, unlike the fixed
    // title and icon.
    EXPECT_TRUE(sceneAt(vm, 3)->platform().isEmpty());
}

TEST_F(InspirationVMTest, RefreshAppliesResultsByPosition)
{
    // Twelve cards for ten scenes: the last two have no scene to go to and must do no harm.
    cloud().answer({{"aidrama.refreshScenes", cards(12)}});
    InspirationSceneVM vm;
    QSignalSpy changed(sceneAt(vm, 9), &InspirationScene::dynamicDataChanged);
    ASSERT_TRUE(refreshed(vm));
    EXPECT_TRUE(vm.hasLoadedScenes());
    EXPECT_EQ(sceneAt(vm, 9)->platform(), "Platform9");
    EXPECT_EQ(sceneAt(vm, 9)->storySeed(), "seed-pack9");
    EXPECT_EQ(sceneAt(vm, 9)->themePackName(), "scene_charity") << "the fixed pack stays";
    // One signal covers the whole card, although several of its fields change.
    EXPECT_EQ(changed.size(), 1);

    const auto reqs = cloud().requests("aidrama.refreshScenes");
    ASSERT_EQ(reqs.size(), 1);
    // Without a signed-in user the request carries user 0 and an empty token.
    EXPECT_EQ(reqs[0].value("userid").toString(), "0");
    EXPECT_EQ(reqs[0].value("envelope").toObject().value("user_token").toString(), "");
    EXPECT_EQ(reqs[0].value("req_hex").toString(), "") << "no UI language set: no language field";

    // With fewer cards than scenes, positions 0 to 2 are filled and the rest stay empty, yet the
    // set still counts as loaded.
    cloud().answer({{"aidrama.refreshScenes", cards(3)}});
    InspirationSceneVM three;
    ASSERT_TRUE(refreshed(three));
    EXPECT_TRUE(three.hasLoadedScenes());
    EXPECT_EQ(sceneAt(three, 2)->dynamicThemeLabel(), "idea 2");
    EXPECT_TRUE(sceneAt(three, 3)->dynamicThemeLabel().isEmpty());
}

TEST_F(InspirationVMTest, RefreshFailures)
{
    InspirationSceneVM vm;
    QSignalSpy failed(&vm, &InspirationSceneVM::refreshFailed);
    ASSERT_TRUE(refreshed(vm));  // the fake's default: an empty reply
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "场景刷新返回为空");
    EXPECT_FALSE(vm.hasLoadedScenes());

    cloud().answer({{"aidrama.refreshScenes", AuthCloud::serverError(20001, "busy")}});
    ASSERT_TRUE(refreshed(vm));
    ASSERT_EQ(failed.size(), 2);
    // A server error is shown as its code followed by its message; an empty reply, as above, has a
    // fixed text instead.
    EXPECT_EQ(failed[1][0].toString(), "code:20001 busy");
    EXPECT_FALSE(vm.isRefreshing());
}

TEST_F(InspirationVMTest, CommonSelectionIsClampedAndSendsTheCard)
{
    cloud().answer({{"aidrama.refreshScenes", cards(10)},
                    {"aidrama.generateCommonScript", script({{"scriptFull", "【完整剧本】\n\n\n  正文\n第二行  \n"},
                                                             {"scriptStory", "【开头\n故事"}})}});
    InspirationSceneVM vm;
    ASSERT_TRUE(refreshed(vm));
    // With ten scenes, 42 becomes index 9 and -3 becomes index 0, as the two recorded requests
    // show.
    ASSERT_EQ(generated(vm, [&] { vm.generateFromCommonSelect(42); }), std::optional<bool>(true));
    ASSERT_EQ(generated(vm, [&] { vm.generateFromCommonSelect(-3); }), std::optional<bool>(true));
    const auto reqs = cloud().requests("aidrama.generateCommonScript");
    ASSERT_EQ(reqs.size(), 2);
    const QJsonObject nine = reqs[0].value("req").toObject();
    EXPECT_EQ(nine.value("themePackName").toString(), "scene_charity");
    EXPECT_EQ(nine.value("platform").toString(), "Platform9");
    EXPECT_EQ(nine.value("duration").toString(), "Duration1To3Min");
    EXPECT_EQ(nine.value("dynamicThemeLabel").toString(), "idea 9");
    EXPECT_EQ(nine.value("storySeed").toString(), "seed-pack9");
    EXPECT_EQ(reqs[1].value("req").toObject().value("themePackName").toString(), "scene_random");
    EXPECT_EQ(reqs[1].value("userid").toString(), "0");

    // The reply opens with a bracketed heading, two blank lines and an indented line. The heading,
    // the blank lines and the outer spaces go, while the break between the two text lines stays.
    EXPECT_EQ(vm.scriptFull(), "正文\n第二行") << "heading and blank lines dropped, trimmed";
    EXPECT_EQ(vm.scriptStory(), "【开头\n故事") << "an unclosed heading stays";
    EXPECT_FALSE(vm.resultIsCustom());
    // The result card describes the latest generation, the one for scene 0. Its title comes from
    // the fixed scene and its description from the refreshed label.
    EXPECT_EQ(vm.resultCardTitle(), sceneAt(vm, 0)->title());
    EXPECT_EQ(vm.resultCardDesc(), "idea 0");
    EXPECT_EQ(vm.resultCardSubtitle(), tr("Platform0") + " · " + tr("Duration1To3Min"));
    EXPECT_EQ(vm.resultCardIconColor(), "#F4EDFF");
}

TEST_F(InspirationVMTest, Subtitles)
{
    InspirationSceneVM vm;
    // Only index 0 with both parts empty gets the automatic text. Any other index, or one known
    // part, gives the two-part form with a dash for whatever is missing.
    EXPECT_EQ(vm.formatSceneSubtitle("", "", 0), tr("AutoMatchDuration"));
    EXPECT_EQ(vm.formatSceneSubtitle("", "", 3), "— · —");
    EXPECT_EQ(vm.formatSceneSubtitle("PlatformXiaohongshu", "", 3), tr("PlatformXiaohongshu") + " · —");
    EXPECT_EQ(vm.formatSceneSubtitle("", "Duration1To3Min", 0), "— · " + tr("Duration1To3Min"));
}

TEST_F(InspirationVMTest, DraftsAndSaves)
{
    cloud().answer({{"aidrama.generateCommonScript", {script({{"scriptStory", "first"}})}}});
    InspirationSceneVM vm;
    vm.setTabDraft(1, "x");
    EXPECT_EQ(vm.tabContentForIndex(1), "x");
    // The existence of a draft decides, not its length; otherwise a user who cleared a tab would
    // see the old script come back.
    vm.setTabDraft(4, "");
    EXPECT_EQ(vm.tabContentForIndex(4), "") << "an empty draft counts";
    // Drafts accept any index, but only 0 to 5 have a section, so the active content for 77 is
    // empty.
    vm.setTabDraft(77, "far");
    EXPECT_EQ(vm.tabDraft(77), "far");
    EXPECT_EQ(vm.activeTabContent(77), "");
    ASSERT_EQ(generated(vm, [&] { vm.generateFromCommonSelect(1); }), std::optional<bool>(true));
    EXPECT_EQ(vm.tabContentForIndex(1), "first") << "a new result discards the drafts";
    EXPECT_EQ(vm.tabDraft(77), "");

    QSignalSpy changed(&vm, &InspirationSceneVM::scriptResultChanged);
    // Index 6 is just past the last section, so the save is ignored and nothing is announced.
    vm.saveTabContent(6, "x");
    EXPECT_EQ(changed.size(), 0);
    vm.setTabDraft(2, "draft");
    // Saving tab 2 writes the structure section, announces it once and drops that tab's draft,
    // which would otherwise keep hiding the saved text.
    vm.saveTabContent(2, "saved");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(vm.scriptStructure(), "saved");
    EXPECT_EQ(vm.tabDraft(2), "");
    vm.setTabDraft(3, "d");
    // With the draft gone, the tab falls back to the script's own section.
    vm.clearTabDrafts();
    EXPECT_EQ(vm.tabContentForIndex(3), vm.scriptScene());
}

TEST_F(InspirationVMTest, CustomRequestAndItsRegeneration)
{
    // The array is answered one element per request: the first call fails and the second succeeds.
    cloud().answer({{"aidrama.generateCustomScript",
                     QJsonArray{AuthCloud::serverError(500, "down"), script({{"scriptSummary", "ok"}})}}});
    InspirationSceneVM vm;
    const QStringList genres{"GenreLifeFlow"}, styles{"StyleRealistic"}, shoot{"ShootLowCost"};
    ASSERT_EQ(generated(vm,
                        [&] {
                            vm.generateCustomScript("", "ContentTypeShortVideoStory", "PlatformXiaohongshu", "", genres,
                                                    styles, shoot, "more");
                        }),
              std::optional<bool>(false));
    EXPECT_TRUE(vm.resultIsCustom()) << "set when the request starts";
    EXPECT_TRUE(vm.resultCardTitle().isEmpty()) << "the card changes only on success";
    // The request is remembered even though it failed, so a retry needs no arguments.
    ASSERT_EQ(generated(vm, [&] { vm.regenerateScript(); }), std::optional<bool>(true));
    const auto reqs = cloud().requests("aidrama.generateCustomScript");
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].value("req"), reqs[1].value("req")) << "the same request again";
    const QJsonObject req = reqs[1].value("req").toObject();
    EXPECT_EQ(req.value("contentType").toString(), "ContentTypeShortVideoStory");
    EXPECT_EQ(req.value("shootingRestrictions").toArray(), QJsonArray{"ShootLowCost"});
    EXPECT_EQ(req.value("extraDescription").toString(), "more");
    // The title argument was empty, so the translated word for a custom script takes its place.
    EXPECT_EQ(vm.resultCardTitle(), tr("Custom"));
    // The duration was empty too; here it is left out rather than shown as a dash.
    EXPECT_EQ(vm.resultCardSubtitle(), tr("PlatformXiaohongshu"));
    EXPECT_EQ(vm.resultCardIconAsset(), "qrc:res2/data/image/icon/creativity/scene/icon_custom.png");
    EXPECT_EQ(vm.resultCardGradientColor(), "#FFB4EF");
    EXPECT_EQ(vm.scriptSummary(), "ok");
}

TEST_F(InspirationVMTest, NothingToRepeat)
{
    InspirationSceneVM vm;
    QSignalSpy started(&vm, &InspirationSceneVM::generationStarted);
    vm.regenerateScript();
    // The argument is a valid object of the wrong type; it must be refused like null, without
    // starting a generation.
    vm.generateCommonScript(&vm);  // not a scene
    vm.generateCommonScript(nullptr);
    EXPECT_EQ(started.size(), 0);
    // Lets queued work run first, so a request sent late would still be seen by the check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cloud().fake().requests().isEmpty());
}

// Export -----------------------------------------------------------------------------

class InspirationExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The probe reads free_ at each call, so a test can change the reported space between two
        // exports.
        vm_.setFreeSpaceProbe([this](const QString& folder) {
            probedFolder_ = folder;
            return free_;
        });
    }
    void fill()
    {
        QFile g(QStringLiteral(VN_CREATIVITY_TEST_DIR "/golden/script.md"));
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        // Splitting at the blank line before each heading gives six parts. Dropping each part's
        // first line then removes the heading and leaves the body to be saved.
        const QStringList parts = QString::fromUtf8(g.readAll()).split("\n\n## ");
        ASSERT_EQ(parts.size(), 6);
        for (int i = 0; i < 6; ++i)
            vm_.saveTabContent(i, parts[i].section('\n', 1));
    }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir_.filePath(name)); }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The tools called must be installed. One that cannot start yields empty text, which makes the
    // checks on its output fail.
    static QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    InspirationSceneVM vm_;
    QTemporaryDir dir_;
    // Exports go ahead with this negative start value, so only tests that set a size meet the
    // space check.
    qint64 free_ = -1;
    QString probedFolder_;
};

TEST_F(InspirationExportTest, MarkdownMatchesTheGoldenFile)
{
    fill();
    // The draft must not reach the file: the export has to match the saved sections exactly.
    vm_.setTabDraft(0, "unsaved draft");
    QFile old(dir_.filePath("s.md"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Old content left behind by a write without truncation would show up in the comparison.
    old.write(QByteArray(10000, 'z'));  // replaced whole
    old.close();
    QSignalSpy failed(&vm_, &InspirationSceneVM::exportFailed);
    vm_.exportMarkdown(url("s.md"));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(read(dir_.filePath("s.md")), read(VN_CREATIVITY_TEST_DIR "/golden/script.md"));
    // The probe is asked about the target's folder, not about the file, which may not exist yet.
    EXPECT_EQ(probedFolder_, dir_.path());

    // An empty script still exports all six headings, with empty bodies between them.
    InspirationSceneVM empty;
    empty.exportMarkdown(url("e.md"));
    EXPECT_EQ(read(dir_.filePath("e.md")), "## 剧本方向摘要\n\n\n## 一句话故事\n\n\n## 故事结构\n\n\n## 场景大纲\n\n\n"
                                           "## 完整剧本\n\n\n## 后续分镜建议\n");
}

TEST_F(InspirationExportTest, MarkdownFailures)
{
    fill();
    // The space needed is counted in UTF-8 bytes, not characters; a Chinese character here takes
    // three.
    const qint64 n = vm_.buildFullMarkdown().toUtf8().size();
    QSignalSpy failed(&vm_, &InspirationSceneVM::exportFailed);
    // One byte too few is refused before a file is created, while exactly n bytes are enough.
    free_ = n - 1;
    vm_.exportMarkdown(url("a.md"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "NotEnoughDiskSpace");
    EXPECT_FALSE(QFile::exists(dir_.filePath("a.md")));
    free_ = n;
    vm_.exportMarkdown(url("a.md"));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(QFile::exists(dir_.filePath("a.md")));

    // The reported space is still n, so this failure comes from opening the file.
    vm_.exportMarkdown(url("missing/folder/a.md"));
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[1][0].toString(), "PermissionDenied");

    // Only local files can be written, so a web address ends with the same error as an unwritable
    // folder.
    vm_.exportMarkdown(QUrl("https://files.vantrel.invalid/a.md"));
    ASSERT_EQ(failed.size(), 3);
    EXPECT_EQ(failed[2][0].toString(), "PermissionDenied");

    vm_.exportMarkdown(QUrl());
    vm_.exportPdf(QUrl());
    EXPECT_EQ(failed.size(), 3) << "an empty target ends silently";
}

TEST_F(InspirationExportTest, ShortWriteDeletesTheFile)
{
    fill();
    vn::test::LogCapture log;
    QSignalSpy failed(&vm_, &InspirationSceneVM::exportFailed);
    // The file-size limit cuts the write short, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // Writing past the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the export can handle.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    vm_.exportMarkdown(url("cut.md"));
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // whole test process limited to 64-byte files.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "NotEnoughDiskSpace");
    EXPECT_FALSE(QFile::exists(dir_.filePath("cut.md")));
    EXPECT_TRUE(log.contains("[InspirationSceneVM] exportMarkdown: write incomplete, wrote 64 of"))
        << log.messages().join('\n').toStdString();
}

TEST_F(InspirationExportTest, PdfIsA4WithTheSixHeadings)
{
    fill();
    QSignalSpy failed(&vm_, &InspirationSceneVM::exportFailed);
    // PDF export asks for a fixed 5 MiB, since its size is not known beforehand: 5 x 1024 x 1024 =
    // 5242880, and one byte less is refused.
    free_ = 5242879;
    vm_.exportPdf(url("s.pdf"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "NotEnoughDiskSpace");
    EXPECT_FALSE(QFile::exists(dir_.filePath("s.pdf")));

    free_ = 5242880;
    vm_.exportPdf(url("s.pdf"));
    EXPECT_EQ(failed.size(), 1);
    const QString info = run("pdfinfo", {dir_.filePath("s.pdf")});
    // Qt 6.4 writes the page box in whole points: A4 is 595 x 842 there.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size: +595 x 842 pts \\(A4\\)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages: +1\n"))) << info.toStdString();
    // The CJK font maps some glyphs to their radical forms; NFKC folds them back.
    const QString text =
        run("pdftotext", {"-enc", "UTF-8", dir_.filePath("s.pdf"), "-"}).normalized(QString::NormalizationForm_KC);
    for (const char* h : {"剧本方向摘要", "一句话故事", "故事结构", "场景大纲", "完整剧本", "后续分镜建议"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(h))) << h << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains("客厅")) << "the table's cell";

    // Space is still sufficient here; unlike Markdown, the same missing folder is reported as lack
    // of space.
    vm_.exportPdf(url("missing/folder/s.pdf"));
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[1][0].toString(), "NotEnoughDiskSpace") << "an unwritable PDF ends as missing output";
}

TEST_F(InspirationExportTest, BaseName)
{
    EXPECT_EQ(vm_.exportFileBaseName(), "灵感一现剧本");
    // This fixture does not reset the shared fake, so the test sets the reply it needs.
    AuthCloud::get().answer({{"aidrama.generateCustomScript", script({{"scriptFull", "x"}})}});
    QSignalSpy done(&vm_, &InspirationSceneVM::generationFinished);
    vm_.generateCustomScript("A/B: C?", "", "", "", {}, {}, {}, "");
    ASSERT_TRUE(done.wait(20000));
    // The slash, colon and question mark each become an underscore and the space stays.
    EXPECT_EQ(vm_.exportFileBaseName(), "A_B_ C_");
}

}  // namespace
