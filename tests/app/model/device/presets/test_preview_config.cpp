// Preview resolutions per model: the shipped preset files against jq and an independent
// Python reader, and the reading rules on generated files.

#include "BackdoorDeviceConfig.h"
#include "PreviewConfigManager.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The directory comes in as a compile-time definition, so the files are read from the source tree
// and not from the resources built into the program.
const QString kSourceDir = QStringLiteral(VN_PRESET_SOURCE_DIR);

// A file that cannot be opened yields an empty array, the same result as an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the exit code, or -1 when the program does not start within 10 seconds or does not end
// normally. Any output on stderr fails the test, even with exit code 0.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    p.write(input);
    // Closing the channel gives the program its end of input. Without it, a tool that reads stdin,
    // such as jq, would keep waiting until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        ADD_FAILURE() << program.toStdString() << ": " << err.toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Brings an entry into the shape the Python reader prints: each format as [width, height, fps],
// and null for a missing default. The two sides can then be compared as whole objects.
QJsonObject entryJson(const DevicePreviewEtc& e)
{
    auto fmt = [](const PushPullParam& p) { return QJsonArray{int(p.width()), int(p.height()), int(p.fps())}; };
    QJsonArray list;
    for (const PushPullParam& p : e.pushPullList)
        list.append(fmt(p));
    return QJsonObject{{"dyn", e.dynamicResolution},
                       {"default", e.defaultResolution ? QJsonValue(fmt(*e.defaultResolution)) : QJsonValue()},
                       {"list", list}};
}

// Keeps the order and any duplicates, so comparing the result also checks the order in which
// resolutions are offered.
QStringList formats(const DevicePreviewEtc& e)
{
    QStringList out;
    for (const PushPullParam& p : e.pushPullList)
        out << QString("%1x%2@%3").arg(p.width()).arg(p.height()).arg(p.fps());
    return out;
}

void write(const QDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(PresetFiles, EveryFileIsValidJsonAndServedAsWritten)
{
    const QStringList names = QDir(kSourceDir).entryList({"*.json"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The count is fixed, so adding or removing a preset file means changing it here, and the
    // count of loaded files in the next test as well.
    ASSERT_EQ(names.size(), 28);
    const QStringList served = QDir(":/res2/etc/").entryList({"*.json"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(served, names);
    for (const QString& name : names) {
        QByteArray text = readAll(kSourceDir + "/" + name);
        EXPECT_EQ(readAll(":/res2/etc/" + name), text) << name.toStdString();
        // These three bytes are the UTF-8 byte order mark. One file is expected to carry it. The
        // resource is compared with the mark still in place, and the mark is cut off only for jq.
        const bool marked = text.startsWith("\xEF\xBB\xBF");
        EXPECT_EQ(marked, name == "kessadual.json") << name.toStdString();
        if (marked)
            text.remove(0, 3);
        // The jq filter "empty" parses its input and prints nothing, so exit code 0 means that the
        // text is valid JSON.
        EXPECT_EQ(run("jq", {"empty"}, nullptr, text), 0) << name.toStdString();
    }
}

TEST(PresetFiles, LookupsAgreeWithAnIndependentReaderAndTheTable)
{
    // The capture has to exist before the manager, because the files are loaded, and their
    // messages logged, in its constructor.
    vn::test::LogCapture logs;
    PreviewConfigManager config;

    QByteArray out;
    ASSERT_EQ(run("/usr/bin/python3", {VN_PRESET_ORACLE, kSourceDir}, &out), 0);
    const QJsonObject oracle = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(entryJson(config.defaultEntry()), oracle.value("default").toObject());
    const QJsonObject ids = oracle.value("ids").toObject();
    // Equal sizes together with a match for each id rule out missing and surplus entries on both
    // sides.
    ASSERT_EQ(config.entries().size(), ids.size());
    for (auto it = config.entries().cbegin(); it != config.entries().cend(); ++it)
        EXPECT_EQ(entryJson(it.value()), ids.value(QString::number(it.key())).toObject()) << it.key();

    // 27 files with a "preview" load; the one without warns twice.
    EXPECT_EQ(logs.count("suc."), 27);
    EXPECT_EQ(logs.count("Can not find preview from :/res2/etc/quenta.json", QtWarningMsg), 1);
    EXPECT_EQ(logs.count("Failed to load filters: :/res2/etc/quenta.json", QtWarningMsg), 1);

    const QStringList defaultTen{"3840x2160@30", "2560x1440@30", "1920x1080@60", "1920x1080@30", "1280x720@60",
                                 "1280x720@30",  "1024x576@30",  "1024x576@60",  "640x360@30",   "640x360@60"};
    // Neither id has an entry of its own. Comparing addresses shows that the default entry itself
    // is returned by reference, so the result is usable only as long as the manager lives.
    for (quint32 id : {0x009Bu, 0x4321u}) {
        const DevicePreviewEtc& e = config.getDevicePreviewEtc(toDeviceType(id));
        EXPECT_EQ(&e, &config.defaultEntry());
        EXPECT_EQ(formats(e), defaultTen);
        EXPECT_FALSE(e.dynamicResolution);
        ASSERT_TRUE(e.defaultResolution);
        EXPECT_EQ(e.defaultResolution->width(), 1920u);
    }
    const DevicePreviewEtc& r4710 = config.getDevicePreviewEtc(toDeviceType(0x00DD));
    EXPECT_FALSE(r4710.defaultResolution);
    EXPECT_TRUE(r4710.dynamicResolution);
    EXPECT_EQ(r4710.pushPullList.size(), 12);
    EXPECT_EQ(formats(config.getDevicePreviewEtc(toDeviceType(0x00FC))),
              (QStringList{"3840x2160@30", "3840x2160@60", "2560x1440@30", "2560x1440@60", "1920x1080@60",
                           "1920x1080@30", "1280x720@60", "1280x720@30"}));
    EXPECT_EQ(formats(config.getDevicePreviewEtc(toDeviceType(0x0140))),
              (QStringList{"1920x1080@30", "1280x720@30", "1024x576@30", "640x360@30"}));
    // Named by three files: every resolution offered once.
    const QStringList c0 = formats(config.getDevicePreviewEtc(toDeviceType(0x00C0)));
    EXPECT_EQ(c0.size(), 10);
    // A set drops duplicates, so a set as large as the list means that no format appears twice
    // after the files are merged.
    EXPECT_EQ(QSet<QString>(c0.cbegin(), c0.cend()).size(), 10);
}

TEST(PresetFiles, AMappedDeviceGetsTheEntryOfItsModel)
{
    // The mapping is loaded through static calls and is never passed to the manager, which finds
    // it by itself. The template id is written without 0x and is still read as hexadecimal.
    BackdoorDeviceConfig::loadDocument(
        QJsonDocument::fromJson(R"({"devices":[{"pid":"0x4D21","templatePid":"0116","note":"test"}]})"));
    ASSERT_EQ(BackdoorDeviceConfig::resolveTemplate(toDeviceType(0x4D21)), toDeviceType(0x0116));
    PreviewConfigManager config;
    const DevicePreviewEtc& mapped = config.getDevicePreviewEtc(toDeviceType(0x4D21));
    // The mapped id has to lead to the very same entry object, not to a copy with equal contents.
    EXPECT_EQ(&mapped, &config.getDevicePreviewEtc(toDeviceType(0x0116)));
    EXPECT_EQ(formats(mapped), (QStringList{"3840x2160@30", "2560x1440@30", "1920x1080@60", "1920x1080@30",
                                            "1280x720@60", "1280x720@30"}));
}

TEST(PreviewConfig, ReadingRulesOnGeneratedFiles)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    write(dir, "default.json",
          R"({"DeviceType":["0x0001"],"preview":{"pushPullList":[{"name":"x","width":640,"height":360,"fps":30}]}})");
    // The ids give 0xC0, 0 for "zz", nothing for the number 7, 0 for the value beyond 32 bits, and
    // 0xC1. The flag is a string and counts as false, and the default lacks its fps and is
    // dropped. In the list, the entry without a name and the bare 5 are skipped, while 12.5 and
    // "720" are read as 0 and give 0x0@60.
    write(dir, "A.json", R"({"DeviceType":["0x00c0","zz",7,"0x1FFFFFFFF","00C1"],"preview":{
        "dynamicResolution":"yes",
        "defaultResolution":{"width":1280,"height":720},
        "pushPullList":[{"name":"a","width":1920,"height":1080,"fps":30},
                        {"width":1280,"height":720,"fps":30},
                        {"name":"b","width":12.5,"height":"720","fps":60},
                        5]}})");
    // Adds to the 0xC0 entry begun by A.json: 3840x2160@30 is new, 1920x1080@30 is already there
    // and is not repeated. That both formats have the name "a" does not matter.
    write(dir, "b.json", R"({"DeviceType":["0x00C0"],"preview":{"dynamicResolution":true,
        "defaultResolution":{"width":3840,"height":2160,"fps":30},
        "pushPullList":[{"name":"a","width":3840,"height":2160,"fps":30},{"name":"a","width":1920,"height":1080,"fps":30}]}})");
    // Names no default, so the one from b.json stays, but its flag replaces the true set there.
    write(dir, "c.json", R"({"DeviceType":["0x00C0"],"preview":{"dynamicResolution":false}})");
    write(dir, "broken.json", R"({"DeviceType":)");
    // This is valid JSON, but an array and not an object, so it is reported with the same message
    // as the broken file.
    write(dir, "list.json", R"([1,2])");
    write(dir, "nopreview.json", R"({"DeviceType":["0x0099"]})");
    write(dir, "notes.txt", R"({"DeviceType":["0x0098"],"preview":{}})");

    vn::test::LogCapture logs;
    PreviewConfigManager config(tmp.path());
    // The four that load are default, A, b and c. The broken file, the array and the file without
    // a preview make up the three failures, and the .txt file is not read at all.
    EXPECT_EQ(logs.count("suc."), 4);
    EXPECT_EQ(logs.count("Invalid JSON format in json file", QtWarningMsg), 2);
    EXPECT_EQ(logs.count("Failed to load filters:", QtWarningMsg), 3);

    // Non-hex and out-of-range ids count as 0; the number entry is skipped.
    EXPECT_EQ(config.entries().keys(), (QList<int>{0, 0xC0, 0xC1}));
    const DevicePreviewEtc& c0 = config.getDevicePreviewEtc(toDeviceType(0xC0));
    // The formats follow the order of the files: the two left from A.json first, then the one that
    // b.json adds.
    EXPECT_EQ(formats(c0), (QStringList{"1920x1080@30", "0x0@60", "3840x2160@30"}));
    // The later file's default and flag win.
    ASSERT_TRUE(c0.defaultResolution);
    EXPECT_EQ(c0.defaultResolution->width(), 3840u);
    EXPECT_FALSE(c0.dynamicResolution);
    const DevicePreviewEtc& c1 = config.getDevicePreviewEtc(toDeviceType(0xC1));
    EXPECT_FALSE(c1.defaultResolution);
    EXPECT_FALSE(c1.dynamicResolution);
    EXPECT_EQ(formats(c1), (QStringList{"1920x1080@30", "0x0@60"}));
    // The default file's ids are not used.
    EXPECT_EQ(&config.getDevicePreviewEtc(toDeviceType(0x0001)), &config.defaultEntry());
    EXPECT_EQ(formats(config.defaultEntry()), QStringList{"640x360@30"});
    // A file without a preview creates no entry, so its id falls back to the default like any
    // unknown one.
    EXPECT_EQ(&config.getDevicePreviewEtc(toDeviceType(0x0099)), &config.defaultEntry());
}
