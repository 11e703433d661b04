/*
 * Checks what a migration from an old folder layout to a new one leaves on disk and in the log.
 * Most tests build a Tree, which names old and new folders inside a temporary directory, fill the
 * old side with writeBytes(), start a LogCapture and then call migrateWithRoots(). The capture has
 * to exist before that call, since log lines are part of the expected result. Two marker files,
 * one on each side, decide whether a run copies at all, so tests set or inspect them along with
 * the data.
 */
#include "LegacyDataMigrator.h"
#include "VnTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

namespace {

// A missing or unopenable file yields an empty array, the same as an empty file. Comparing with
// non-empty text therefore also proves that the file exists, but absence has to be checked with
// QFileInfo::exists().
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so a test can seed a nested path in a tree where no folder
// exists yet; old content is replaced. ASSERT_TRUE needs a void function and on failure leaves
// just this helper, so the calling test runs on.
void writeBytes(const QString& path, const QByteArray& b)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

struct Tree {
    QTemporaryDir tmp;
    LegacyDataMigrator::Roots roots;
    // Builds path strings without creating the folders, so a folder that no step has written to
    // stays absent. The trailing slashes matter: tests append file names straight to these roots.
    Tree()
    {
        const QString b = tmp.path();
        roots.legacyConfigDir = b + "/old/config/";
        roots.legacyLogDir = b + "/old/logs/";
        roots.legacyUserDataDir = b + "/old/docs/UserData/";
        roots.legacyMovieDir = b + "/old/Movies/VANTREL STUDIO 2/";
        roots.configDir = b + "/new/config/";
        roots.logDir = b + "/new/logs/";
        roots.movieDir = b + "/new/Movies/VANTREL STUDIO/";
    }
    QString done() const { return roots.configDir + ".legacy_migration_done"; }
    // Lives beside the old data, so it still records an earlier migration when the new folder and
    // its done marker are gone.
    QString legacyMarker() const { return roots.legacyConfigDir + ".migrated_to_new"; }
};

QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

}  // namespace

TEST(LegacyMigration, NoPreviousVersionWritesOnlyTheDoneMarker)
{
    Tree t;
    vn::test::LogCapture log;
    LegacyDataMigrator::migrateWithRoots(t.roots);
    ASSERT_TRUE(QFileInfo::exists(t.done()));
    EXPECT_FALSE(QFileInfo::exists(t.roots.legacyConfigDir));
    EXPECT_FALSE(QFileInfo::exists(t.legacyMarker()));
    EXPECT_EQ(log.count("[LegacyMigration]"), 0);
    // The marker holds an ISO date and time.
    EXPECT_TRUE(QDateTime::fromString(QString::fromUtf8(readBytes(t.done())), Qt::ISODate).isValid());
}

TEST(LegacyMigration, CopiesWithoutOverwritingThenDoesNothingOnSecondRun)
{
    Tree t;
    const QString oc = t.roots.legacyConfigDir, nc = t.roots.configDir;
    // a.json is seeded in three places, and the copy already in the new folder has to win over
    // both old ones. c.json exists just in UserData, which shows that this source is merged into
    // config as well.
    writeBytes(oc + "a.json", "old-a");
    writeBytes(oc + "sub/b.json", "old-b");
    writeBytes(oc + ".hidden", "h");
    writeBytes(oc + ".hiddendir/x", "x");
    writeBytes(nc + "a.json", "new-a");
    writeBytes(t.roots.legacyLogDir + "VNSTUDIO_1.log", "log");
    writeBytes(t.roots.legacyUserDataDir + "a.json", "docs-a");
    writeBytes(t.roots.legacyUserDataDir + "c.json", "docs-c");

    vn::test::LogCapture log;
    LegacyDataMigrator::migrateWithRoots(t.roots);

    EXPECT_EQ(readBytes(nc + "a.json"), "new-a");
    EXPECT_EQ(readBytes(nc + "sub/b.json"), "old-b");
    EXPECT_EQ(readBytes(nc + "c.json"), "docs-c");
    EXPECT_EQ(readBytes(t.roots.logDir + "VNSTUDIO_1.log"), "log");
    EXPECT_FALSE(QFileInfo::exists(nc + ".hidden"));
    EXPECT_FALSE(QFileInfo::exists(nc + ".hiddendir"));
    EXPECT_TRUE(QFileInfo::exists(t.done()));
    EXPECT_TRUE(QFileInfo::exists(t.legacyMarker()));
    EXPECT_EQ(log.count("[LegacyMigration] migrating", QtInfoMsg), 3);
    EXPECT_TRUE(log.contains("migrating config \"" + oc + "\" -> \"" + nc + "\""));
    EXPECT_TRUE(log.contains("migrating documents/UserData -> config"));
    EXPECT_EQ(log.count("", QtWarningMsg), 0);
    // The old data stays.
    EXPECT_EQ(readBytes(oc + "a.json"), "old-a");

    // Second run: the done marker stops it before anything is looked at.
    writeBytes(oc + "later.json", "later");
    // Drops the first run's lines, so that the zero below speaks for the second run alone.
    log.clear();
    LegacyDataMigrator::migrateWithRoots(t.roots);
    EXPECT_FALSE(QFileInfo::exists(nc + "later.json"));
    EXPECT_EQ(log.count("[LegacyMigration]"), 0);
}

TEST(LegacyMigration, LegacyMarkerWithoutDoneMarkerOnlyRewritesTheDoneMarker)
{
    Tree t;
    // There is something to copy, so its absence afterwards shows that the old-side marker alone
    // suppressed the copy.
    writeBytes(t.roots.legacyConfigDir + "a.json", "old-a");
    writeBytes(t.legacyMarker(), "2025-01-31T09:15:02");
    vn::test::LogCapture log;
    LegacyDataMigrator::migrateWithRoots(t.roots);
    EXPECT_TRUE(QFileInfo::exists(t.done()));
    EXPECT_FALSE(QFileInfo::exists(t.roots.configDir + "a.json"));
    EXPECT_TRUE(log.contains("[LegacyMigration] legacy dir already migrated before, skip re-migration: \"" +
                             t.roots.legacyConfigDir + "\""));
}

TEST(LegacyMigration, RecordPathRewriteTable)
{
    struct Case {
        const char* name;
        QString recordPath;  // relative to the tree's old Movies folder when it starts with "@"
        bool rewritten;
    };
    // A trailing slash makes no difference to the match, letter case does. A path elsewhere and an
    // empty value stay as they are.
    const Case cases[] = {
        {"legacy without slash", "@", true},
        {"legacy with slash", "@/", true},
        {"other letter case", "@lower", false},
        {"elsewhere", "/data/videos", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        const QString legacy = QDir::cleanPath(t.roots.legacyMovieDir);
        // The "@" forms cannot be resolved in the table, because each case gets a new Tree with
        // its own temporary path.
        QString value = c.recordPath;
        if (value == "@")
            value = legacy;
        else if (value == "@/")
            value = legacy + "/";
        else if (value == "@lower")
            value = QString(legacy).replace("VANTREL STUDIO 2", "vantrel studio 2");
        QJsonObject obj{{"recordFilePath", value}, {"themeMode", 1}, {"language", "en"}};
        writeBytes(t.roots.legacyConfigDir + "globalSettingConfig.json", QJsonDocument(obj).toJson());

        vn::test::LogCapture log;
        LegacyDataMigrator::migrateWithRoots(t.roots);
        const QJsonObject out = readJson(t.roots.configDir + "globalSettingConfig.json");
        if (c.rewritten) {
            EXPECT_EQ(out.value("recordFilePath").toString(), QDir::cleanPath(t.roots.movieDir));
            EXPECT_FALSE(out.value("recordFilePath").toString().endsWith('/'));
            EXPECT_TRUE(log.contains("[LegacyMigration] rewrote recordFilePath to new default:"));
        } else {
            EXPECT_EQ(out.value("recordFilePath").toString(), value);
            EXPECT_FALSE(log.contains("rewrote recordFilePath"));
        }
        // In the "empty" case a missing output file would also read back as an empty path. These
        // two values prove that the settings arrived and that the rewrite kept the other keys.
        EXPECT_EQ(out.value("themeMode").toInt(), 1);
        EXPECT_EQ(out.value("language").toString(), "en");
    }
}

// Following sub/loop would nest sub/loop/sub/loop without end, and following the other link would
// pull files from outside the old folder into the new one.
TEST(LegacyMigration, FolderLinkLoopIsNotFollowed)
{
    Tree t;
    const QString oc = t.roots.legacyConfigDir;
    writeBytes(oc + "sub/b.json", "b");
    // sub/loop -> the legacy folder itself, and a link to a folder outside.
    ASSERT_TRUE(QFile::link(oc, oc + "sub/loop"));
    QTemporaryDir outside;
    writeBytes(outside.path() + "/secret.txt", "s");
    ASSERT_TRUE(QFile::link(outside.path(), oc + "outside"));

    vn::test::LogCapture log;
    LegacyDataMigrator::migrateWithRoots(t.roots);
    EXPECT_EQ(readBytes(t.roots.configDir + "sub/b.json"), "b");
    EXPECT_FALSE(QFileInfo::exists(t.roots.configDir + "sub/loop"));
    EXPECT_FALSE(QFileInfo::exists(t.roots.configDir + "outside"));
    EXPECT_EQ(log.count("[LegacyMigration] folder link not followed:", QtWarningMsg), 2);
    EXPECT_TRUE(QFileInfo::exists(t.done()));
}

TEST(LegacyMigration, UnreadableFileIsReportedAndTheRestIsCopied)
{
    Tree t;
    const QString oc = t.roots.legacyConfigDir;
    // a.json and z.json sort before and after the bad names, so a copy in name order that stopped
    // at the first failure would lose z.json.
    writeBytes(oc + "a.json", "a");
    writeBytes(oc + "z.json", "z");
    // A link whose target is gone cannot be read, even by root.
    ASSERT_TRUE(QFile::link(t.tmp.path() + "/gone", oc + "broken.json"));
    QString unreadable;
    // Root can read a file whatever its permission bits say, so the locked file is a usable
    // failure just for other users. The broken link covers both.
    if (::geteuid() != 0) {
        unreadable = oc + "locked.json";
        writeBytes(unreadable, "l");
        QFile::setPermissions(unreadable, QFileDevice::Permissions());
    }

    vn::test::LogCapture log;
    LegacyDataMigrator::migrateWithRoots(t.roots);
    EXPECT_EQ(readBytes(t.roots.configDir + "a.json"), "a");
    EXPECT_EQ(readBytes(t.roots.configDir + "z.json"), "z");
    EXPECT_TRUE(log.contains("[LegacyMigration] copy failed: \"" + oc + "broken.json\" -> \"" + t.roots.configDir +
                             "/broken.json\""));  // target + "/" + name
    if (!unreadable.isEmpty()) {
        EXPECT_TRUE(log.contains("copy failed: \"" + unreadable + "\""));
    }
    EXPECT_EQ(log.count("[LegacyMigration] config migration incomplete, legacy data kept at \"" + oc + "\"",
                        QtWarningMsg),
              1);
    // An incomplete copy still ends with the done marker, so a later run copies nothing more; the
    // old folder keeps the data.
    EXPECT_TRUE(QFileInfo::exists(t.done()));
}

TEST(LegacyMigration, DefaultRootsFollowThePerUserRules)
{
    // Has to come before defaultRoots() and migrateIfNeeded(), which resolve the current user's
    // folders and would otherwise work on the real home.
    vn::test::PrivateHome home;
    const LegacyDataMigrator::Roots r = LegacyDataMigrator::defaultRoots();
    EXPECT_EQ(r.legacyConfigDir, home.dataHome() + "/VANTREL STUDIO 2/");
    EXPECT_EQ(r.legacyLogDir, home.stateHome() + "/VANTREL STUDIO 2/Logs/");
    EXPECT_EQ(r.configDir, home.dataHome() + "/VANTREL STUDIO/");
    EXPECT_FALSE(QFileInfo::exists(r.legacyConfigDir));
    LegacyDataMigrator::migrateIfNeeded();
    EXPECT_TRUE(QFileInfo::exists(r.configDir + ".legacy_migration_done"));
}

// Opening a pipe for reading normally blocks until a writer appears, and none does here. Code that
// opened either pipe that way would hang the test instead of failing it.
TEST(LegacyMigration, PipesAreNeitherCopiedNorWaitedOn)
{
    Tree t;
    const QString oc = t.roots.legacyConfigDir;
    writeBytes(oc + "a.json", "a");
    ASSERT_EQ(::mkfifo(QFile::encodeName(oc + "pipe.json").constData(), 0644), 0);
    // The settings file that the record-path rewrite reads is a pipe as well.
    QDir().mkpath(t.roots.configDir);
    ASSERT_EQ(::mkfifo(QFile::encodeName(t.roots.configDir + "globalSettingConfig.json").constData(), 0644), 0);

    vn::test::LogCapture log;
    LegacyDataMigrator::migrateWithRoots(t.roots);
    EXPECT_EQ(readBytes(t.roots.configDir + "a.json"), "a");
    EXPECT_FALSE(QFileInfo::exists(t.roots.configDir + "pipe.json"));
    EXPECT_TRUE(log.contains("[LegacyMigration] not a regular file, not copied: \"" + oc + "pipe.json\""));
    EXPECT_TRUE(QFileInfo::exists(t.done()));
}
