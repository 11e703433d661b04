// The saved preview state on arbitrary bytes: no crash; an entry whose size is missing
// or negative never has a usable size; read, write and read again gives the same state.
#include "FuzzQuiet.h"
#include "PreviewVM.h"
#include "VnClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using vn::fuzz::check;

// Writes the input as Preview.json and builds three view models on it in turn, each reading the
// folder the one before has written to. The first is compared with an independent JSON parse of
// the same bytes, and its state is then the reference for the other two. The folder and the peers
// object are made once and shared by all inputs.
QTemporaryDir* g_dir = nullptr;
PreviewNoPeers* g_peers = nullptr;

bool usableSize(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // An absent key gives an undefined value, which is not a double, so it counts as unusable; 0
    // passes and -1 does not. The upper bound is the largest 32-bit int.
    return v.isDouble() && v.toDouble() >= 0 && v.toDouble() <= 2147483647.0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    vn::fuzz::usePrivateHome();
    g_dir = new QTemporaryDir();
    g_peers = new PreviewNoPeers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = vn::fuzz::bytesOf(data, size);
    const QString path = g_dir->path() + "/Preview.json";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    vn::ManualClock clock;
    PreviewVM::Options options;
    options.peers = g_peers;
    options.clock = clock.clock();
    options.configFolder = g_dir->path();

    PreviewVM first(options);
    const QJsonArray source = QJsonDocument::fromJson(bytes).object().value("AvDeviceInfoList").toArray();
    qsizetype objects = 0;
    for (const QJsonValue& v : source) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        // The index counts objects only: in [5, {}, {}] the two objects are entries 0 and 1. This
        // check has to come before savedList() is indexed with it.
        check(objects < first.savedList().size(), "every object of the list is an entry");
        const QSize s = first.savedList()[objects]->resolution();
        // Tested in one direction only: nothing is claimed here about entries whose two sizes are
        // usable.
        if (!usableSize(o, "resolution_w") || !usableSize(o, "resolution_h"))
            check(s.width() < 0 || s.height() < 0, "a missing or negative size is never usable");
        ++objects;
    }
    check(objects == first.savedList().size(), "only objects of the list become entries");

    const QJsonObject state = first.Value2Json();
    first.writeJson();
    PreviewVM second(options);
    check(second.Value2Json() == state, "the written state reads back the same");
    second.writeJson();
    PreviewVM third(options);
    check(third.Value2Json() == state, "a second round gives the same state");
    return 0;
}
