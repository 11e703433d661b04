// The R4710 package parser on arbitrary firmware groups and device versions: the
// target and partition lists stay parallel, every listed target carries partitions,
// and ids stay within their target's table.
#include "FuzzQuiet.h"
#include "PostDeviceClientSevice.h"
#include "UartPackageControllers.h"
#include "VnUpgradeModule.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// Builds an upgrade model and up to eight firmware groups from the input, then runs the
// controller's package parser on them without any device. Probe derives from the controller to
// reach its inherited members: parse fills in the inputs, and check inspects the lists afterwards.
// The strings come from take, which moves one shared cursor through the input, so the order of its
// calls fixes what each byte means.
class Probe : public R4710UpgradeController {
public:
    Probe() : R4710UpgradeController(nullptr, nullptr) {}
    bool parse(VnUpgradeInfoModel* model, PostDeviceRemoteInfo* remote)
    {
        // parseModelInfo has no parameters, so both members must be set before it is called.
        upgradeModel_ = model;
        remoteInfo_ = remote;
        return parseModelInfo();
    }
    void check() const
    {
        if (targetList_.size() != partitionInfos_.size() || targetCount_ != partitionInfos_.size())
            std::abort();
        for (qsizetype i = 0; i < targetList_.size(); ++i) {
            if (partitionInfos_[i].isEmpty())
                std::abort();
            for (const UpgPartitionInfo& p : partitionInfos_[i])
                if (p.id > 3)
                    std::abort();
        }
    }
};

// Reads one length byte and up to 23 characters, and advances p past them; at the end of the input
// it returns an empty string and leaves p alone.
QString take(const uint8_t*& p, const uint8_t* end)
{
    if (p >= end)
        return {};
    // With a length byte of 30 and 4 bytes after it, 30 % 24 asks for 6 and the minimum gives 4,
    // so p never passes end.
    const size_t n = std::min<size_t>(size_t(end - p - 1), *p % 24);
    const QString s = QString::fromLatin1(reinterpret_cast<const char*>(p + 1), qsizetype(n));
    p += 1 + n;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool quiet = (vn::fuzz::silenceQtLogging(), vn::fuzz::usePrivateHome(), true);
    (void)quiet;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    VnUpgradeInfoModel model(DeviceType(0x0138), 1);
    VnDeviceLocalInfo local;
    local.version = take(p, end);
    model.configLocalInfo(local);
    PostDeviceRemoteInfo remote;
    // Each round consumes at least the length byte of the version, so the loop ends even without
    // the cap.
    while (p < end && remote.firmwares.size() < 8) {
        PostFirmwareGroup g;
        g.version = take(p, end);
        const int files = p < end ? *p++ % 5 : 0;
        for (int f = 0; f < files; ++f) {
            const QString n = take(p, end);
            // Braces evaluate left to right, so the address is read before the last field.
            g.files.append({n, QStringLiteral("https://fw.vantrel.invalid/") + take(p, end), take(p, end)});
        }
        remote.firmwares.append(g);
    }
    // Declared after model and remote, so it is destroyed before them.
    Probe probe;
    if (probe.parse(&model, &remote))
        probe.check();
    return 0;
}
