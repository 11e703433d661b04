// The network configuration's reply handling over any (code, JSON) a camera's reply
// may carry: the first byte picks the code, the rest is the JSON text. A reply only
// ever changes fields of its own record: never its key, transport or index.

#include "DeviceControlManage.h"
#include "FuzzQuiet.h"
#include "NetConfigManage.h"
#include "NetDeviceManager.h"
#include "SupportDeviceConfig.h"
#include "VideoDeviceManage.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr quint32 kIndex = 0x80000005u;

struct Harness {
    Harness()
    {
        vn::fuzz::silenceQtLogging();
        vn::fuzz::usePrivateHome();
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        SupportDeviceConfig::initSupportDeviceConfig();
        registry = new VideoDeviceManage(VideoDeviceManage::Options{dir.path(), clock.clock(), nullptr, nullptr, {}});
        control = new DeviceControlManage(registry);
        config = new NetConfigManage(NetConfigManage::Options{registry, control, NetDeviceManager::instance(),
                                                              clock.clock(), [] { return QStringLiteral("office"); }});
        registry->installNetConfig(config->registryNeighbour());
        VideoDeviceInfo d;
        d.setDeviceKey(QStringLiteral("net-cam"));
        d.setProductName(QStringLiteral("CAM"));
        d.setConnectedType(WIFI_CONNECTED);
        d.setDeviceIndex(kIndex);
        registry->addVideoDevice(d);
    }
    QCoreApplication* app = nullptr;
    QTemporaryDir dir;
    vn::ManualClock clock;
    VideoDeviceManage* registry = nullptr;
    DeviceControlManage* control = nullptr;
    NetConfigManage* config = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    if (size < 1)
        return 0;
    const int cmd = data[0] % 100;
    const QByteArray json(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    h.config->onCmdResp(kIndex, cmd, json);
    const auto r = h.registry->findVideoDeviceByIndex(kIndex);
    if (!r || r->deviceKey() != QLatin1String("net-cam") || r->connectedType() != WIFI_CONNECTED)
        std::abort();
    return 0;
}
