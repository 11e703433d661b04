/*
 * Holds the secret stores to one common behaviour, whichever backend is behind the interface. The
 * same sequence of calls runs against the in-memory store and a real Secret Service, and it ends
 * with the second value still stored, which the tests then read back or remove. A further test
 * gives the Secret Service store no bus to talk to and searches the home directory for leaked
 * secrets. The real-service test runs only when its environment variable is set.
 */
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace ks = vn::os::keychain;

namespace {

const QString kService = QStringLiteral("com.vantrel.studio2.test");
const QString kAccount = QStringLiteral("refresh_token");
const QByteArray kFirst = "first-value";
// Multi-byte UTF-8 shows that a store returns the exact bytes and does not lose any in a text
// conversion.
const QByteArray kSecond = QStringLiteral("zweiter Wert ✓ 秘密 🔑").toUtf8();

// The table every backend must follow.
void checkContract(ks::SecureStore& store)
{
    // A real keyring may still hold an item from an earlier run, so the sequence starts by
    // clearing it; the result does not matter.
    store.remove(kService, kAccount);
    EXPECT_EQ(store.find(kService, kAccount).status, ks::StoreStatus::NotFound);
    // Replacing never creates an item, and adding never overwrites one. saveItem has to cover both
    // cases, creating on its first call and overwriting on its second.
    EXPECT_EQ(store.replace(kService, kAccount, kFirst), ks::StoreStatus::NotFound);
    EXPECT_EQ(ks::saveItem(store, kService, kAccount, kFirst), ks::StoreStatus::Ok);
    EXPECT_EQ(ks::saveItem(store, kService, kAccount, kSecond), ks::StoreStatus::Ok);
    const ks::FindResult r = store.find(kService, kAccount);
    EXPECT_EQ(r.status, ks::StoreStatus::Ok);
    EXPECT_EQ(r.secret, kSecond) << "two saves leave the second value";
    EXPECT_EQ(store.add(kService, kAccount, kFirst), ks::StoreStatus::Duplicate);
    // The refused add must leave the stored value as it was.
    EXPECT_EQ(store.find(kService, kAccount).secret, kSecond);
    // Service and account together identify an item, so a match on just one of them finds nothing.
    EXPECT_EQ(store.find(kService, QStringLiteral("other")).status, ks::StoreStatus::NotFound);
    EXPECT_EQ(store.find(QStringLiteral("other.service"), kAccount).status, ks::StoreStatus::NotFound);
}

QString secretTool(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start("secret-tool", args);
    p.waitForFinished(10000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(MemorySecureStore, Contract)
{
    auto store = ks::makeMemorySecureStore();
    checkContract(*store);
    // The first call deletes the item left by the contract check, the second finds none, and both
    // report Ok.
    EXPECT_EQ(store->remove(kService, kAccount), ks::StoreStatus::Ok);
    EXPECT_EQ(store->remove(kService, kAccount), ks::StoreStatus::Ok) << "nothing to delete is fine";
    EXPECT_EQ(store->find(kService, kAccount).status, ks::StoreStatus::NotFound);
}

TEST(SecureStoreSlot, InstalledStoreIsTheProcesssStore)
{
    auto mem = ks::makeMemorySecureStore();
    ks::setSecureStore(mem);
    EXPECT_EQ(ks::secureStore(), mem);
    // The slot is shared by the whole process, so it is emptied for the tests that follow.
    ks::setSecureStore(nullptr);
}

// Run with DBUS_SESSION_BUS_ADDRESS pointing nowhere: nothing answers.
TEST(NoSecretService, ReadsAsNoItemAndNeverStoresInClear)
{
    vn::test::PrivateHome home;
    auto store = ks::makeSecretServiceStore(3000);
    // With no service, reading looks like having no item, but saving reports Failed, so a caller
    // can tell that the secret was not kept.
    EXPECT_EQ(store->find(kService, kAccount).status, ks::StoreStatus::NotFound);
    EXPECT_EQ(ks::saveItem(*store, kService, kAccount, kSecond), ks::StoreStatus::Failed);
    EXPECT_EQ(store->find(kService, kAccount).status, ks::StoreStatus::NotFound);
    // Hidden entries are included because settings and data usually sit in dot directories.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        EXPECT_FALSE(f.readAll().contains(kSecond)) << "secret in clear in " << f.fileName().toStdString();
    }
}

// Run by with_secret_service.sh: a private session bus with an unlocked keyring.
TEST(SecretService, ContractAndSecretToolReadsItBack)
{
    VN_REQUIRE_OR_SKIP(qgetenv("VN_SECRET_SERVICE") == "1",
                       "a Secret Service (dbus-run-session, gnome-keyring-daemon)");
    auto store = ks::makeSecretServiceStore(10000);
    checkContract(*store);
    // QtKeychain's items carry the attributes "server" (service) and "user" (account);
    // bytes are kept as Base64 text.
    const QStringList item{"server", kService, "user", kAccount};
    // The tool's text may end in a newline; fromBase64 skips characters outside its alphabet by
    // default.
    EXPECT_EQ(QByteArray::fromBase64(secretTool(QStringList{"lookup"} + item).toLatin1()), kSecond);
    const QString all = secretTool(QStringList{"search", "--all"} + item);
    EXPECT_EQ(all.count(QStringLiteral("secret = ")), 1) << "one item: " << all.toStdString();
    EXPECT_EQ(store->remove(kService, kAccount), ks::StoreStatus::Ok);
    int rc = 0;
    // Asking the outside tool as well shows that the item has left the keyring itself, not just
    // the store's view of it.
    EXPECT_TRUE(secretTool(QStringList{"lookup"} + item, &rc).isEmpty());
    EXPECT_NE(rc, 0);
    EXPECT_EQ(store->find(kService, kAccount).status, ks::StoreStatus::NotFound);
}
