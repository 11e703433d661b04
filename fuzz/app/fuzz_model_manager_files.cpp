// The model manager's readers of "settingViewConfig.json" and "scene_1.json" to
// "scene_4.json" on arbitrary bytes: no crash; what was read, written and read again
// writes the same, and no scene is added or lost on the way.
#include "FuzzQuiet.h"
#include "VnModelManager.h"
#include "VnModelManagerServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each input goes through two managers in a row: the first loads it and saves, the second loads
// what the first wrote and saves again. The five files are read after each save and compared byte
// for byte, so a reader and a writer that disagree stop the run. Both managers share one Services
// object, whose folder is the temporary directory made once at start-up. That directory outlives
// the inputs, so each run has to empty it before writing its own file.
class Services final : public VnModelManagerServices {
public:
    QString folder;
    QString configPath() override { return folder + QLatin1Char('/'); }
    QString moviePath() override { return folder + QStringLiteral("/movies/"); }
    QList<VnUsbDevice> usbDevices() override { return {}; }
    QList<VnRemoteDevice> remoteDevices() override { return {}; }
    void removeRemoteByIndex(quint32) override {}
    bool isSupportUpgradeDevice(DeviceType) override { return false; }
    bool isNeedUpgrade(DeviceType, const VnDeviceLocalInfo&) override { return false; }
    void setEnvAlpha() override {}
    bool isOldHidProtocol(DeviceType) override { return false; }
    bool releaseMode() override { return true; }
    bool isUpdateRoot() override { return false; }
    bool guideFlag() override { return false; }
    int languageType() override { return -1; }
    int ffmpegLogLevel() override { return -1; }
    void setLastLanguageType(int) override {}
    void setFirstUse(bool) override {}
    void connectNotices(VnModelManager*) override {}
};

QTemporaryDir* g_dir = nullptr;
std::shared_ptr<Services> g_services;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a scene file that neither save produces compares
// equal in both rounds.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes what a manager holds: the settings file through one saved index, the scenes whole.
void save(VnModelManager& m)
{
    m.updateForm(m.outputFormIndex());
    m.saveDataToFile();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    // Static because QCoreApplication keeps using argc and argv and has to outlive this function.
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir();
    g_services = std::make_shared<Services>();
    g_services->folder = g_dir->path();
    QDir().mkpath(g_services->moviePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString folder = g_dir->path();
    // Files saved for the previous input would otherwise be loaded along with this one, and the
    // result would no longer depend on the input alone.
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + f);
    // A first byte of 7 gives 7 % 5 = 2, so the remaining bytes become scene_2.json and the other
    // four files do not exist at the first load.
    const int which = data[0] % 5;  // 0: the settings file, 1..4: a scene file
    const QString name =
        which == 0 ? QStringLiteral("settingViewConfig.json") : QStringLiteral("scene_%1.json").arg(which);
    // An input of one byte writes an empty file, which is a case of its own for the reader.
    writeFile(folder + QLatin1Char('/') + name,
              QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));

    QMap<int, QByteArray> first;
    int scenes = 0;
    {
        // The inner scope destroys this manager before the second one is built, so the two never
        // work on the folder at the same time.
        VnModelManager m(g_services);
        scenes = static_cast<int>(m.scenesMap().size());
        // At most one scene file was written above, so a second scene could not have come from the
        // input.
        if (scenes > 1)
            std::abort();
        save(m);
        for (int n = 0; n <= 4; ++n)
            first.insert(n, readFile(folder + (n == 0 ? QStringLiteral("/settingViewConfig.json")
                                                      : QStringLiteral("/scene_%1.json").arg(n))));
    }
    VnModelManager again(g_services);
    // Counted before the second save, so it shows what the first save preserved.
    if (static_cast<int>(again.scenesMap().size()) != scenes)
        std::abort();
    save(again);
    for (int n = 0; n <= 4; ++n) {
        const QByteArray second = readFile(
            folder + (n == 0 ? QStringLiteral("/settingViewConfig.json") : QStringLiteral("/scene_%1.json").arg(n)));
        if (second != first.value(n))
            std::abort();
    }
    return 0;
}
