/*
 * Gives the live tests a bare platform over OAuthBase, helpers for programs and files, and ways to
 * stage what an earlier run stored. restoreLink splits a link between the secure store and
 * platform_auth.json, so it has to run after the test has installed its store and before the
 * platform that should load the link is built. Several helpers report through gtest, so a failure
 * shows up in the test that called them.
 */
#pragma once

#include "FileStoreManager.h"
#include "OAuthBase.h"
#include "VnChildProcess.h"
#include "VnSecureStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vn::test {

// A platform of the tests' own over the base, with its protected members opened.
class TestPlatform : public LivePlatform::OAuthBase {
public:
    TestPlatform(QString name, vn::Clock clock = vn::Clock::wall()) : OAuthBase(nullptr, clock), name_(std::move(name))
    {
        // Loaded here and not in the base: during the base constructor a call to platformName()
        // could not reach this override, and name_ would not exist yet.
        loadCredentials();
    }
    QString platformName() const override { return name_; }
    void startLogin() override { setState(LivePlatform::Authorizing); }
    void fetchStreamInfo() override {}

    using OAuthBase::clearCredentials;
    using OAuthBase::httpPostForm;
    using OAuthBase::loadCredentials;
    using OAuthBase::setCredentials;
    using OAuthBase::setState;
    using OAuthBase::setStreamInfo;

private:
    QString name_;
};

// Runs a program to its end; its standard output, and the exit code in *code.
inline QByteArray runProgram(const QString& program, const QStringList& args, int* code = nullptr)
{
    // If the program does not start, *code keeps the caller's value, so presetting it to -1 tells
    // that case from an exit code of 0.
    ChildProcess p;
    if (!p.start(program, args)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return {};
    }
    EXPECT_TRUE(p.waitForFinished(30000));
    if (code)
        *code = p.exitCode();
    return p.readAllStandardOutput();
}

// A missing file, broken JSON and a top level that is not an object all give an empty object, so
// callers can chain value() but cannot tell these cases apart.
inline QJsonObject readJsonFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns from this function only. The caller carries on after a failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Puts a link into the file and the store as an earlier run left it.
inline void restoreLink(const QString& key, const LivePlatform::OAuthCredentials& c)
{
    namespace ks = vn::os::keychain;
    const QString service = LivePlatform::OAuthBase::secretService();
    auto store = ks::secureStore();
    ks::saveItem(*store, service, key + ".accessToken", c.accessToken.toUtf8());
    // A refresh token left by an earlier link would otherwise be loaded together with the new
    // access token.
    if (c.refreshToken.isEmpty())
        store->remove(service, key + ".refreshToken");
    else
        ks::saveItem(*store, service, key + ".refreshToken", c.refreshToken.toUtf8());
    const QString path = FileStoreManager::getConfigPath() + QStringLiteral("platform_auth.json");
    // The file is replaced as a whole: other platforms' links and extra members such as streamInfo
    // are gone afterwards.
    QJsonObject top{{key, QJsonObject{{"expiresAt", c.expiresAt}, {"userId", c.userId}, {"userName", c.userName}}}};
    FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(top));
}

// A secure store that refuses everything, as a locked or missing keyring does.
class RefusingStore : public vn::os::keychain::SecureStore {
public:
    vn::os::keychain::FindResult find(const QString&, const QString&) override { return {}; }
    vn::os::keychain::StoreStatus add(const QString&, const QString&, const QByteArray&) override
    {
        return vn::os::keychain::StoreStatus::Failed;
    }
    vn::os::keychain::StoreStatus replace(const QString&, const QString&, const QByteArray&) override
    {
        return vn::os::keychain::StoreStatus::Failed;
    }
    vn::os::keychain::StoreStatus remove(const QString&, const QString&) override
    {
        return vn::os::keychain::StoreStatus::Failed;
    }
};

}  // namespace vn::test
