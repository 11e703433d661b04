// platform_auth.json on arbitrary bytes: the load ends in a state its rule allows, and
// a save afterwards always leaves a file that parses with the member in it.
#include "../app/FuzzQuiet.h"
#include "OAuthBase.h"
#include "VnSecureStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using vn::fuzz::check;

namespace {

// Writes the input as the credentials file, loads it through a minimal platform object, checks the
// resulting login state, then saves known credentials and checks the JSON on disk. Construction
// does the load, so the file must be in place before the object under test is created. The secure
// store is set up once per process and shared by the inputs.
class FuzzPlatform : public LivePlatform::OAuthBase {
public:
    FuzzPlatform() : OAuthBase(nullptr) { loadCredentials(); }
    QString platformName() const override { return QStringLiteral("Twitch"); }
    void startLogin() override {}
    void fetchStreamInfo() override {}
    using OAuthBase::setCredentials;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::silenceQtLogging();
    vn::fuzz::usePrivateHome();
    static QCoreApplication app(*argc, *argv);
    // The in-memory store must be installed before the first platform object, whose constructor
    // loads credentials.
    vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Serves only to learn the file path; its own load sees whatever was there before this input.
    FuzzPlatform probe;
    const QString path = probe.credentialsFilePath();
    const QString dir = QFileInfo(path).path();
    // The trailing wildcard also removes siblings with a longer suffix, so a file left by an
    // earlier input can't affect this load.
    for (const QString& f : QDir(dir).entryList({QStringLiteral("platform_auth.json*")}, QDir::Files))
        QFile::remove(dir + QLatin1Char('/') + f);
    {
        // The inner scope closes the file, flushing the bytes before the next load reads them.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(vn::fuzz::bytesOf(data, size));
    }
    FuzzPlatform p;
    const auto s = p.state();
    check(s == LivePlatform::NotLoggedIn || s == LivePlatform::LoggedIn || s == LivePlatform::TokenExpired,
          "a load ends in one of three states");
    check(s == LivePlatform::NotLoggedIn || !p.credentials().accessToken.isEmpty(), "a link needs a token");
    p.setCredentials(LivePlatform::OAuthCredentials{"a", "r", 1, "u", "n"});
    QFile f(path);
    check(f.open(QIODevice::ReadOnly), "the save wrote the file");
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    check(doc.isObject() && doc.object().value(QStringLiteral("twitch")).isObject(), "the file parses with the member");
    // The member must exist without its accessToken key, so a token written in plain JSON aborts
    // the run.
    check(!doc.object().value(QStringLiteral("twitch")).toObject().contains(QStringLiteral("accessToken")),
          "the token is in the store");
    return 0;
}
