// Quick Test of the account pages against the fake cloud. VN_ACCOUNT_REGION=domestic
// starts the region manager with the domestic channel flag; otherwise the global region.
#include "AccountCloud.h"
#include "AccountVM.h"
#include "LoginVM.h"
#include "RegionManager.h"
#include "RegisterVM.h"
#include "VnSecureStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QVariantList>
#include <QtQuickTest>

namespace {

// Unset or any other value means the global region. Both the region setup and the probe's property
// use this answer, so the QML test and the application agree on the region.
bool domestic()
{
    return qEnvironmentVariable("VN_ACCOUNT_REGION") == QLatin1String("domestic");
}

}  // namespace

// What the QML test reads of the fake and sets up in it.
class QuickProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool domestic READ isDomestic CONSTANT)
public:
    explicit QuickProbe(QObject* parent) : QObject(parent) {}
    bool isDomestic() const { return domestic(); }

    // QML reads each request as a plain object, so the JSON objects are turned into variant maps.
    Q_INVOKABLE QVariantList requests(const QString& method) const
    {
        QVariantList out;
        for (const QJsonObject& r : vn::test::AuthCloud::get().requests(method))
            out << r.toVariantMap();
        return out;
    }
    // The fake answers the sign-in with this user, whose avatar it serves.
    Q_INVOKABLE QString prepareUser()
    {
        auto& cloud = vn::test::AuthCloud::get();
        QDir().mkpath(cloud.fake().dir() + "/files");
        // Written to the folder the fake serves under /files, so the address stored in headimg
        // leads to a real image.
        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(QColor(0x20, 0xb0, 0x60));
        img.save(cloud.fake().dir() + "/files/face.png");
        // Set before the replies are built below, because they copy the user's fields at that
        // moment.
        user_.headimg = cloud.fake().origin() + "/files/face.png";
        user_.nickname = "Ada";
        // Both sign-in methods list a refusal first and a success second, so a page can show the
        // error and then get in on the next try.
        const QJsonObject wrong = vn::test::AuthCloud::serverError(20201, "wrong password");
        cloud.answer({{"login.loginWithEmailPwd", QJsonArray{wrong, user_.loginReply()}},
                      {"login.loginWithPhonePwd", QJsonArray{wrong, user_.loginReply()}},
                      {"user.getUserInfo", user_.profileReply()}});
        return user_.headimg;
    }
    Q_INVOKABLE QString screenshotDir() const { return QStringLiteral(VN_SCREENSHOT_DIR); }
    Q_INVOKABLE void remove(const QString& path) const { QFile::remove(path); }
    Q_INVOKABLE qint64 fileSize(const QString& path) const { return QFileInfo(path).size(); }

private:
    vn::test::AccountUser user_;
};

// Quick Test calls these slots by name: applicationAvailable before there is an engine,
// qmlEngineAvailable before any test QML is loaded. Renaming one would silently drop its setup.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        // Installed before the account classes are first used, so tokens stay in memory and out of
        // the system's store.
        vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore());
        // installTranslator does not take ownership, so the application is made the parent.
        auto* tr = new QTranslator(qApp);
        if (tr->load(QStringLiteral(VN_QM_DIR "/VANTRELSTUDIO_en_US.qm")))
            QCoreApplication::installTranslator(tr);
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // The result is not needed; the call brings up the fake before the region manager and the
        // view models start.
        vn::test::AuthCloud::get();
        if (domestic())
            RegionManager::Instance()->initialize(true, true, false);
        else
            RegionManager::Instance()->switchRegion(RegionType::Global);
        QQmlContext* root = engine->rootContext();
        // Context properties are not owned by the context, so the objects created here are given
        // the engine; accountVM is the shared instance. The names must be set before a page binds
        // to them.
        root->setContextProperty(QStringLiteral("loginVM"), new LoginVM(engine));
        root->setContextProperty(QStringLiteral("registerVM"), new RegisterVM(engine));
        root->setContextProperty(QStringLiteral("accountVM"), AccountVM::Instance());
        root->setContextProperty(QStringLiteral("probe"), new QuickProbe(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(account_pages, Setup)

#include "account_quick_main.moc"
