// "globalSettingConfig.json" on arbitrary bytes, through the manager's loader: it
// loads exactly the non-empty objects, a loaded record keeps the quality and theme
// ranges and leaves absent keys at their defaults, a missing or invalid theme
// rewrites the file as dark, and the written file reads back to the same record.
#include "FuzzQuiet.h"
#include "GlobalSettingManage.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using vn::fuzz::check;

GlobalSettingManage* g_manager = nullptr;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

bool sameRecord(const GlobalSettingInfo& a, const GlobalSettingInfo& b)
{
    return a.toJson() == b.toJson() && a.language() == b.language();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    static QCoreApplication app(*argc, *argv);
    g_manager = new GlobalSettingManage(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens the file in text mode, which drops carriage returns.
    QByteArray bytes = vn::fuzz::bytesOf(data, size);
    bytes.replace('\r', QByteArray());

    const GlobalSettingInfo defaults;
    g_manager->setSettingInfo(defaults, false);
    const QString path = g_manager->globalFilePath();
    writeFile(path, bytes);
    const bool loaded = g_manager->loadGlobalSettingConfig();

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonObject obj = doc.object();
    check(loaded == (doc.isObject() && !obj.isEmpty()), "loads exactly a non-empty object");
    const GlobalSettingInfo live = g_manager->settingInfo();
    if (!loaded) {
        check(sameRecord(live, defaults), "a refused file leaves the record");
        // A damaged file is kept: where it was, or set aside beside it as ".bad".
        check(fileBytes(path) == bytes || fileBytes(path + QStringLiteral(".bad")) == bytes,
              "a refused file is kept unchanged");
        return 0;
    }

    const QJsonObject out = live.toJson();
    check(int(live.recordQuality()) <= 2, "quality is 0, 1 or 2");
    check(int(live.themeMode()) <= 1, "theme is 0 or 1");
    const QJsonObject def = defaults.toJson();
    for (auto it = def.begin(); it != def.end(); ++it)
        if (!obj.contains(it.key()))
            check(out.value(it.key()) == it.value(), "an absent key keeps its default");
    if (!obj.contains(QStringLiteral("language")))
        check(live.language() == defaults.language(), "an absent language keeps its default");
    const QJsonValue path0 = obj.value(QStringLiteral("recordFilePath"));
    if (path0.isString())
        check(live.recordFilePath() == path0.toString(), "a folder text is taken unchanged");

    const QJsonValue theme = obj.value(QStringLiteral("themeMode"));
    const bool themeValid = theme.isDouble() && (theme.toDouble() == 0 || theme.toDouble() == 1);
    check(themeValid || live.themeMode() == Theme_Dark, "a missing or invalid theme is dark");
    if (themeValid) {
        check(fileBytes(path) == bytes, "a valid theme leaves the file as it was");
    } else {
        const QJsonObject written = QJsonDocument::fromJson(fileBytes(path)).object();
        check(written == out, "the rewritten file is the record");
        GlobalSettingInfo again;
        again.fromJson(written);
        check(again.toJson() == out, "the rewritten file reads back to the record");
    }
    return 0;
}
