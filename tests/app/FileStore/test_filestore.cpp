#include "FileStoreManager.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
}  // namespace

TEST(FileStore, FoldersFollowTheLinuxRuleAndAreCreated)
{
    vn::test::PrivateHome home;
    const struct {
        QString got;
        QString expected;
    } cases[] = {
        {FileStoreManager::getConfigPath(), home.dataHome() + "/VANTREL STUDIO/"},
        {FileStoreManager::getAppDataPath(), home.dataHome() + "/VANTREL STUDIO/"},
        {FileStoreManager::getCachesPath(), home.cacheHome() + "/VANTREL STUDIO/"},
        {FileStoreManager::getLogPath(), home.stateHome() + "/VANTREL STUDIO/Logs/"},
        {FileStoreManager::getPicPath(), home.path() + "/Pictures/VANTREL STUDIO/"},
        {FileStoreManager::getMoviePath(), home.path() + "/Videos/VANTREL STUDIO/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
        EXPECT_TRUE(QFileInfo(c.got).isDir()) << c.got.toStdString();
    }
}

TEST(FileStore, LogFolderWithoutStateHomeIsUnderLocalState)
{
    vn::test::PrivateHome home;
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(FileStoreManager::getLogPath(), home.path() + "/.local/state/VANTREL STUDIO/Logs/");
    qputenv("XDG_STATE_HOME", "relative/state");  // not absolute: ignored, as the XDG rule says
    EXPECT_EQ(FileStoreManager::getLogPath(), home.path() + "/.local/state/VANTREL STUDIO/Logs/");
}

TEST(FileStore, ShippedConfigFolder)
{
    // No config folder beside the executable's folder and no src/app/config nine levels up.
    const QString beside = QCoreApplication::applicationDirPath() + "/../config";
    ASSERT_FALSE(QFileInfo::exists(beside));
    EXPECT_EQ(FileStoreManager::getApplicationConfigPath(), QString());
    ASSERT_TRUE(QDir().mkpath(beside));
    EXPECT_EQ(FileStoreManager::getApplicationConfigPath(), QDir(beside).absolutePath());
    QDir(beside).removeRecursively();
}

TEST(FileStoreJson, WriteIsIndentedLikeAnIndependentEncoder)
{
    vn::test::PrivateHome home;
    const QString path = FileStoreManager::getConfigPath() + "a.json";
    QJsonObject o{{"b", QJsonObject{{"c", true}, {"d", "x y"}}}, {"a", QJsonArray{1, 2.5, "s"}}, {"n", QJsonValue()}};
    ASSERT_TRUE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(o)));
    const QByteArray written = readBytes(path);
    EXPECT_TRUE(written.endsWith("}\n"));
    // Python's encoder with four-blank indentation and sorted keys gives the same text.
    QProcess py;
    py.start("python3", {"-c",
                         "import json,sys; d=json.load(open(sys.argv[1])); "
                         "sys.stdout.write(json.dumps(d, indent=4, sort_keys=True, ensure_ascii=False)+'\\n')",
                         path});
    ASSERT_TRUE(py.waitForFinished(10000));
    EXPECT_EQ(py.readAllStandardOutput(), written);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(FileStoreManager::getConfigPath()).entryList(QDir::Files), QStringList{"a.json"});
}

TEST(FileStoreJson, RewriteReplacesTheFileInsteadOfTruncatingIt)
{
    vn::test::PrivateHome home;
    const QString path = FileStoreManager::getConfigPath() + "globalSettingConfig.json";
    writeBytes(path, "{\"old\": 1}\n");
    // A second name for the old file shows whether it was rewritten in place.
    const QString snapshot = path + ".snapshot";
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(snapshot).constData()), 0);
    ASSERT_TRUE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(QJsonObject{{"new", 2}})));
    EXPECT_EQ(readBytes(snapshot), "{\"old\": 1}\n");
    EXPECT_EQ(FileStoreManager::readJsonDocumentFromFile(path).object().value("new").toInt(), 2);
}

TEST(FileStoreJson, WriteFailuresReturnFalseWithWarning)
{
    vn::test::PrivateHome home;
    const QString missing = home.path() + "/no/such/folder";
    const QString blocker = home.path() + "/plainfile";
    writeBytes(blocker, "x");
    for (const QString& path : {missing + "/f.json", blocker + "/f.json", home.path()}) {
        vn::test::LogCapture log;
        EXPECT_FALSE(FileStoreManager::writeJsonDocumentToFile(path, QJsonDocument(QJsonObject{{"k", 1}})));
        ASSERT_EQ(log.lines().size(), 1) << path.toStdString();
        EXPECT_EQ(log.lines()[0].type, QtWarningMsg);
        EXPECT_TRUE(log.lines()[0].message.startsWith("\"Unable to open file " + path + " for writing, error: "))
            << log.lines()[0].message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/no"));
}

TEST(FileStoreJson, ReadCases)
{
    vn::test::PrivateHome home;
    const QString dir = home.path() + "/";
    writeBytes(dir + "empty.json", "");
    writeBytes(dir + "bad.json", "{\"a\": ");
    writeBytes(dir + "scalar.json", "42");
    writeBytes(dir + "array.json", "[1, {\"x\": 2}]");
    writeBytes(dir + "obj.json", "{\"x\": \"y\"}");
    struct Case {
        QString file;
        bool null;
        QString warning;  // exact message, empty for none
    } cases[] = {
        {"missing.json", true, "File not exists： \"" + dir + "missing.json\""},
        {"empty.json", true, "JSON format error： \"" + dir + "empty.json\""},
        {"bad.json", true, "JSON format error： \"" + dir + "bad.json\""},
        {"scalar.json", true, "JSON format error： \"" + dir + "scalar.json\""},
        {"array.json", false, ""},
        {"obj.json", false, ""},
    };
    for (const auto& c : cases) {
        vn::test::LogCapture log;
        const QJsonDocument d = FileStoreManager::readJsonDocumentFromFile(dir + c.file);
        EXPECT_EQ(d.isNull(), c.null) << c.file.toStdString();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            ASSERT_EQ(log.lines().size(), 1);
            EXPECT_EQ(log.lines()[0].message, c.warning);
        }
    }
    EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(dir + "array.json").isArray());
    // A folder in place of the file cannot be opened.
    vn::test::LogCapture log;
    EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(home.path()).isNull());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].message.startsWith("Unable to open file： \"")) << log.lines()[0].message.toStdString();
}

TEST(FileStoreJson, NonRegularFilesAreRefusedWithoutWaiting)
{
    // A pipe with no writer would block an ordinary open; a device would read forever
    // or read as empty; a folder cannot be read.
    vn::test::PrivateHome home;
    const QString dir = home.path() + "/";
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "pipe.json").constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "zero.json"));
    QDir().mkpath(dir + "folder.json");
    for (const QString& path : {dir + "pipe.json", dir + "zero.json", QString("/dev/null"), dir + "folder.json"}) {
        vn::test::LogCapture log;
        EXPECT_TRUE(FileStoreManager::readJsonDocumentFromFile(path).isNull()) << path.toStdString();
        ASSERT_EQ(log.lines().size(), 1) << path.toStdString();
        EXPECT_EQ(log.lines()[0].message, "Unable to open file： \"" + path + " is not a regular file\"");
        QByteArray bytes = "x";
        EXPECT_EQ(FileStoreManager::readRegularFile(path, bytes), FileStoreManager::ReadResult::NotRegular);
        EXPECT_TRUE(bytes.isEmpty());
    }
    // A link to a regular file is read through.
    writeBytes(dir + "obj.json", "{\"x\": 1}");
    ASSERT_TRUE(QFile::link(dir + "obj.json", dir + "link.json"));
    QByteArray bytes;
    EXPECT_EQ(FileStoreManager::readRegularFile(dir + "link.json", bytes), FileStoreManager::ReadResult::Ok);
    EXPECT_EQ(bytes, "{\"x\": 1}");
    EXPECT_EQ(FileStoreManager::readRegularFile(dir + "none.json", bytes), FileStoreManager::ReadResult::Missing);
}
