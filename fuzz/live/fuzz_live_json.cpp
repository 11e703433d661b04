// live.json on arbitrary bytes: the load never crashes, every destination has its own
// id, the next id lies above them all, and a save reads back to the same list.
#include "../app/FuzzQuiet.h"
#include "LiveItem.h"
#include "LiveVM.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::silenceQtLogging();
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.json"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(vn::fuzz::bytesOf(data, size));
    }
    QList<int> ids;
    {
        LiveVM vm(LiveVM::Options{nullptr, nullptr, dir.path(), {}});
        QSet<int> seen;
        for (const LiveItem* item : vm.liveList()) {
            check(item->id() >= 0 && !seen.contains(item->id()), "ids are unique and not negative");
            check(item->id() < vm.nextId(), "the next id lies above every id");
            seen.insert(item->id());
            ids << item->id();
        }
        vm.writeJson();
    }
    LiveVM again(LiveVM::Options{nullptr, nullptr, dir.path(), {}});
    QList<int> back;
    for (const LiveItem* item : again.liveList())
        back << item->id();
    check(back == ids, "a saved file reads back to the same destinations");
    return 0;
}
