// The package JSON of an offline firmware folder, as the upgrade dialog vets it: any
// bytes give a verdict that blocks only with a readable non-zero 16-bit target id, and a
// file count that is never negative.
#include "FirmwareUpgradeVM.h"
#include "FuzzQuiet.h"
#include "SupportDeviceConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool init = [] {
        vn::fuzz::silenceQtLogging();
        SupportDeviceConfig::initSupportDeviceConfig();
        return true;
    }();
    (void)init;
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    {
        QFile f(dir.filePath("package.json"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    FirmwareUpgradeVM vm(nullptr, nullptr);
    const QVariantMap v = vm.inspectOfflineFirmwareDir(QString(), dir.path());
    const FirmwareUpgradeVM::PackageJson pkg = FirmwareUpgradeVM::readPackageJson(bytes);
    vn::fuzz::check(v.value("fileCount").toInt() >= 0 && pkg.fileCount >= 0, "negative file count");
    vn::fuzz::check(!v.value("blocking").toBool() || (pkg.hasPid && pkg.pid != 0), "blocking without a valid pid");
    vn::fuzz::check(pkg.hasPid == !v.value("pidText").toString().isEmpty(), "pid text without a pid");
    return 0;
}
