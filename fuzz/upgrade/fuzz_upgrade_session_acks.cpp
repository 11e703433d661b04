// The upgrade session's acknowledgement handling on arbitrary HID messages: a
// message is recognised only with one of the five upgrade heads, and a session
// reports its result at most once.
#include "DeviceUpgradeHelper.h"
#include "FuzzQuiet.h"
#include "SupportDeviceConfig.h"
#include "VnDeviceUpgradeManager.h"

#include <QCoreApplication>

using vn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication* app = [] {
        vn::fuzz::silenceQtLogging();
        vn::fuzz::usePrivateHome();
        SupportDeviceConfig::initSupportDeviceConfig();
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static VnDeviceUpgradeManager coordinator;
    static int reports = 0;
    static DeviceUpgradeHelper helper(&coordinator);
    static const bool wired = [] {
        VnUsbDevice d(0x328F, 0x00C8, "AB12", "m", "p");
        helper.setDevices({[d] { return QList<VnUsbDevice>{d}; }, [](const VnUsbDevice&, bool) { return nullptr; }});
        helper.setHidConfigHooks({{}, [](const QString&, UpgradeStatus) { ++reports; }, {}});
        return true;
    }();
    (void)wired;
    reports = 0;
    check(helper.initHandleWithID(QStringLiteral("200_12943_AB12"), false), "session did not open");
    // Each message is offered to the three handlers in turn, as the session does.
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min<size_t>(size - at, 1 + data[at] % 40);
        const QByteArray msg = vn::fuzz::bytesOf(data + at, n);
        at += n;
        const bool recognised = helper.onCmdStartAck(msg, size_t(msg.size()), (n & 1) != 0) ||
                                helper.onCmdEndAck(msg, size_t(msg.size())) ||
                                helper.onCmdVerUpdAck(msg, size_t(msg.size()));
        if (recognised) {
            check(msg.size() >= 4 && quint8(msg[0]) == 9, "recognised without an upgrade head");
            const quint8 g = quint8(msg[2]), c = quint8(msg[3]);
            check(g == 0 && (c == 0 || c == 1 || c == 4 || c == 5 || c == 0x0D), "recognised an unknown command");
        }
    }
    check(reports <= 1, "more than one result for one session");
    helper.finishUpgradeSession(UpgradeStatusNone);
    return 0;
}
