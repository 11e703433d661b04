// Quick Test of the inspiration page against the fake cloud: a private home, the fake
// for both regions, and the page's view model as "inspirationSceneVM".
#include "AuthCloudFixture.h"
#include "InspirationSceneVM.h"
#include "VnSecureStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantList>
#include <QtQuickTest>

namespace {

// Runs the QML tests of the inspiration page with canned cloud replies in place of a server. Quick
// Test calls the slots of Setup: first the secure store is swapped for one in memory, then, once
// the engine exists, the fake cloud gets its answers and the view model and a helper object become
// context properties. The QML side drives the view model and uses the helper to look at recorded
// requests and at files.
QJsonObject reply(const char* msg, const QJsonObject& values)
{
    return vn::test::AuthCloud::reply(msg, values);
}

// The index goes into four fields, so card 3 carries pack3, Platform3, "Idea number 3..." and
// seed3, and a value found in a request can be traced to its card.
QJsonObject cards()
{
    QJsonArray a;
    for (int i = 0; i < 10; ++i)
        a << QJsonObject{{"themePackName", QString("pack%1").arg(i)},
                         {"platform", QString("Platform%1").arg(i)},
                         {"duration", "Duration1To3Min"},
                         {"dynamicThemeLabel", QString("Idea number %1 for a short video").arg(i)},
                         {"storySeed", QString("seed%1").arg(i)}};
    return reply("AiDramaProto.RefreshScenesResp", {{"scenes", a}});
}

// Every field opens with a bracketed heading on its own line, followed by zero, one or two blank
// lines; the full script is also padded with two spaces at both ends.
QJsonObject script()
{
    return reply("AiDramaProto.GeneratedScript", {{"scriptSummary", "【剧本方向摘要】\n\n\nA warm travel diary."},
                                                  {"scriptStory", "【一句话故事】\nA lost map leads home."},
                                                  {"scriptStructure", "【故事结构】\n\nStart\nMiddle\nEnd"},
                                                  {"scriptScene", "【场景大纲】\nStation, bus, hill."},
                                                  {"scriptFull", "【完整剧本】\n\n  NARRATOR: It began with a map.  "},
                                                  {"scriptStoryboard", "【后续分镜建议】\nWide shot of the hill."}});
}

}  // namespace

// What the QML test reads of the fake and of files.
class QuickProbe : public QObject {
    Q_OBJECT
public:
    explicit QuickProbe(QObject* parent) : QObject(parent) {}
    // Converts each request to a variant map, which QML reads as a plain JavaScript object.
    Q_INVOKABLE QVariantList requests(const QString& method) const
    {
        QVariantList out;
        for (const QJsonObject& r : vn::test::AuthCloud::get().requests(method))
            out << r.toVariantMap();
        return out;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file; fileSize()
    // likewise gives 0 for a missing one.
    Q_INVOKABLE QString fileText(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    Q_INVOKABLE qint64 fileSize(const QString& path) const { return QFileInfo(path).size(); }
    Q_INVOKABLE void remove(const QString& path) const { QFile::remove(path); }
    Q_INVOKABLE QString tempDir() const { return dir_.path(); }
    // The macro must be a string literal set at build time, as QStringLiteral takes nothing else.
    Q_INVOKABLE QString screenshotDir() const { return QStringLiteral(VN_SCREENSHOT_DIR); }

private:
    // The directory and its contents are deleted with this object.
    QTemporaryDir dir_;
};

// Quick Test finds these slots by name through the meta-object, so renaming one silently stops it
// from being called.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore()); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        auto& cloud = vn::test::AuthCloud::get();
        // Set before the view model exists, so that even its earliest request finds an answer.
        cloud.answer({{"aidrama.refreshScenes", cards()}, {"aidrama.generateCommonScript", script()}});
        auto* vm = new InspirationSceneVM(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("inspirationSceneVM"), vm);
        // setContextProperty() takes no ownership; the engine as parent deletes the helper.
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), new QuickProbe(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(inspiration_page, Setup)

#include "inspiration_quick_main.moc"
