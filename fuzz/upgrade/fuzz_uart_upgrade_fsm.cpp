// The UART upgrade's reply dispatch and state machine under arbitrary replies, headers,
// payloads and acknowledgement orders: whatever arrives, once time runs on the run ends
// in a final state, and nothing is sent after it.
#include "FuzzQuiet.h"
#include "UartUpgradeController.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Drives the upgrade state machine with a scripted series of acknowledgements, replies and timer
// ticks, against a link that only counts what is sent. The first byte sets the version-update
// flag, and each later step takes three bytes plus, for a dispatched reply, a short payload. Time
// is a plain number passed into each call, so timeouts need no waiting. After the script the clock
// jumps until the machine must be final, and late events must then leave the send count unchanged.
struct CountingLink : UartUpgradeLink {
    int sends = 0;
    int sendCmdStartUpgradeTarget(quint8) override { return ++sends; }
    int sendCmdStartUpgradePartition(quint8, QString, quint32) override { return ++sends; }
    int sendCmdEndUpgradePartition(quint8, quint8, QByteArray) override { return ++sends; }
    int sendCmdEndUpgradeTarget(quint8) override { return ++sends; }
    int sendCmdEndUpgradeDevice() override { return ++sends; }
    int sendBatchData(const QByteArray&) override { return ++sends; }
};

const QString& partitionFile()
{
    static QTemporaryDir dir;
    // Written once and reused by later inputs; its 5000 bytes match the size given in the
    // partition record.
    static const QString path = [] {
        const QString p = dir.filePath("p.bin");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(5000, 'x'));
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (vn::fuzz::silenceQtLogging(), true);
    (void)quiet;
    auto link = std::make_shared<CountingLink>();
    UartUpgradeFsm fsm(
        link, [](UartUpgCmd) {}, [](quint8, quint8, UartUpgSta, UartUpgSta) {},
        [](UartUpgPhase, quint8, bool, quint32, quint32) {});
    const UpgPartitionInfo p{0, partitionFile(), QStringLiteral("p.bin"), QStringLiteral("00"), 5000};
    fsm.setNeedUpdateVer(size > 0 && (data[0] & 1));
    // The lists run in parallel: target 1 gets two partitions, target 2 gets one.
    fsm.configPartitionInfos({1, 2}, {{p, p}, {p}});
    quint64 now = 1000;
    fsm.afterCmdStartUpgradeDevice(now);
    size_t i = 1;
    // One or two bytes left at the end are ignored.
    while (i + 3 <= size) {
        const uint8_t kind = data[i], a = data[i + 1], b = data[i + 2];
        i += 3;
        // At most 255 per step, so a timeout within the script takes many steps or a short limit.
        now += b;
        if (kind % 4 == 0) {
            fsm.onAckStreamDataRecv(true, now);
        } else if (kind % 4 == 1) {
            fsm.onTimerSupply(now);
        } else if (kind % 4 == 2) {
            fsm.onAckUpdateDeviceVer(a == 0x20, now);
        } else {
            VLINK_HEADER_T_CTRL h{};
            h.type = a;
            // The low two bits already chose this branch, so the subcommand comes from the other
            // six: kind 23 gives 23 % 4 = 3 and subcommand 5. It can reach 63 at most.
            h.subcmd = quint8(kind >> 2);
            h.check = b;
            // The payload is 0 to 3 bytes, cut to what is left; i cannot exceed size here, so the
            // subtraction does not wrap.
            const size_t n = std::min<size_t>(size - i, a % 4);
            UartUpgradeController::dispatchReply(
                fsm, h, QByteArray(reinterpret_cast<const char*>(data + i), qsizetype(n)), now);
            i += n;
        }
    }
    // Time runs on: every waiting state gives up (the version step goes on first).
    for (int k = 0; k < 3; ++k) {
        now += 10'000'000;
        fsm.onTimerSupply(now);
    }
    if (!UartUpgradeFsm::isFinal(fsm.state()))
        std::abort();
    // Taken only once the state is final, so the calls below must add nothing to it.
    const int sends = link->sends;
    fsm.onAckStreamDataRecv(true, now);
    fsm.onAckEndUpgradeTarget(true, now);
    fsm.onTimerSupply(now + 10'000'000);
    if (link->sends != sends)
        std::abort();
    return 0;
}
