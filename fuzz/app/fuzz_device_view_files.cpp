// The device view's readers of "deviceView.json" and "positionSilder.json" on
// arbitrary bytes: no crash; what was read, written and read again writes the same.
#include "FuzzQuiet.h"
#include "VnDeviceViewController.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Stands in for the app's stored data with fixed values: no device settings, and scenes keyed 1 to
// 4. The key check in the fuzz entry point depends on those four keys. It also expects a key 0,
// which this map does not supply, so changing the loop bounds here means changing that list too.
class Models final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return {}; }
    QMap<int, VnDeviceScene> getSceneMap() override
    {
        QMap<int, VnDeviceScene> scenes;
        for (int i = 1; i <= 4; ++i)
            scenes.insert(i, VnDeviceScene{QStringLiteral("scene %1").arg(i), i, {}, {}});
        return scenes;
    }
};

class Services final : public VnDeviceViewServices {
public:
    QList<VnUsbDevice> getVnUsbDevices() override { return {}; }
    bool isHidReady(const QString&) override { return false; }
    void initHidConfig(const QString&) override {}
};

QTemporaryDir* g_dir = nullptr;
VnDeviceViewController* g_controller = nullptr;

// Stops the process when the file can't be opened; going on would feed the loader the bytes of an
// earlier input. The file is flushed and closed on return, before any reader opens it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

// Gives empty bytes both for an empty file and for one that can't be opened, so callers have to
// test for empty before comparing two results.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    // Static because Qt keeps using the application object after this function returns. The
    // controller below is also built just once, so its state carries over from one input to the
    // next.
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir();
    VnDeviceViewController::Options o;
    o.models = new Models;
    o.services = new Services;
    o.configFolder = g_dir->path();
    o.connectApplication = false;
    g_controller = new VnDeviceViewController(o);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = vn::fuzz::bytesOf(data, size);
    const QString input = g_dir->path() + "/deviceView.json";
    const QString first = g_dir->path() + "/first.json";
    const QString second = g_dir->path() + "/second.json";
    writeFile(input, bytes);

    g_controller->loadScenesFromJson(input);
    g_controller->onSaveScenesToJson(first);
    // The input itself is not compared with a saved file, since arbitrary bytes need not be in the
    // form the controller writes. The first save gives that form, and loading and saving it again
    // must reproduce it byte for byte.
    g_controller->loadScenesFromJson(first);
    g_controller->onSaveScenesToJson(second);
    const QByteArray a = readFile(first);
    // Without this, two unreadable files would both give empty bytes and pass the comparison
    // below.
    vn::fuzz::check(!a.isEmpty(), "scene file written");
    vn::fuzz::check(a == readFile(second), "scene file stable after a write and a read");
    // QMap returns its keys in ascending order, so comparing with a sorted list is exact.
    vn::fuzz::check(g_controller->getScenesMap().keys() == (QList<int>{0, 1, 2, 3, 4}), "no scene added or lost");

    const QString sliders = g_dir->path() + "/positionSilder.json";
    writeFile(sliders, bytes);
    g_controller->loadPosAndSliderFromJson(sliders);
    const QList<VnDevicePositionConfig> read = g_controller->getPositionSliders();
    // This round trip stays in memory: the list goes to a JSON array and back through a document,
    // with no file written.
    const QJsonArray written = vn::device_view::positionsToJson(read);
    QList<VnDevicePositionConfig> again;
    vn::fuzz::check(vn::device_view::positionsFromDocument(QJsonDocument(written), again), "slider list reads back");
    vn::fuzz::check(vn::device_view::positionsToJson(again) == written, "slider list stable after a write and a read");
    return 0;
}
