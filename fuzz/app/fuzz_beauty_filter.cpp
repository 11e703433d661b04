// "BeautyFilter.json" on arbitrary bytes, through the manager's reader: no crash, keys
// of the wrong type are converted or ignored, absent or unusable keys keep their
// defaults, and the rewritten file holds all 15 keys with their JSON types and reads
// back to the same settings.
#include "BeautyFilterManager.h"
#include "FuzzQuiet.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using vn::fuzz::check;

// Writes each input to one settings file in a shared temporary folder, lets a manager load and
// rewrite it, then compares the file with the manager's live values. A second manager reads the
// result back to show that it is stable. The folder outlives the single input, so each run
// truncates the file first.
QTemporaryDir* g_dir = nullptr;

BeautyFilterManager::ObsSink quietSink()
{
    // The first callback reports false and the other two do nothing, so the manager runs without
    // OBS.
    return {[] { return false; }, [] {}, [](const BeautyParams&) {}};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

QJsonObject readObject(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty object, which then fails the comparison with the
    // 15 live keys.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = vn::fuzz::bytesOf(data, size);
    const QString path = g_dir->path() + "/BeautyFilter.json";
    writeFile(path, bytes);

    // Computed once, on the first input, from a folder without a settings file, so these are the
    // manager's own defaults.
    static const QJsonObject defaults = [] {
        QTemporaryDir empty;
        vn::ManualClock clock;
        BeautyFilterManager m(empty.path(), quietSink(), clock);
        return m.Value2Json();
    }();

    vn::ManualClock clock;
    QJsonObject live;
    {
        BeautyFilterManager m(g_dir->path(), quietSink(), clock);
        live = m.Value2Json();
        // Time moves only by hand here, so no real waiting is needed. The manager is destroyed at
        // the end of this block, before the file is read.
        clock.advance(500);
    }
    check(live.size() == 15, "the settings have 15 keys");
    const QJsonObject input = QJsonDocument::fromJson(bytes).object();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // Input that is not a JSON object yields an empty one, so every key must then equal its
        // default.
        if (!input.contains(it.key()))
            check(live.value(it.key()) == it.value(), "an absent key keeps its default");
        check(live.value(it.key()).type() == it.value().type(), "each key keeps its JSON type");
    }

    const QJsonObject written = readObject(path);
    check(written == live, "the rewritten file is the settings");
    vn::ManualClock again;
    BeautyFilterManager reread(g_dir->path(), quietSink(), again);
    check(reread.Value2Json() == live, "the rewritten file reads back to the same settings");
    return 0;
}
