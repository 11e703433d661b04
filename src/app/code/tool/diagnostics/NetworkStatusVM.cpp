/*
 * Publishes link figures from two transports through one set of properties. RIST reports arrive by
 * signal and are read back from RistStreamStats; vntp reports carry their figures as arguments.
 * Each handler writes every field, so nothing from the other transport's last report stays on
 * show.
 */
#include "NetworkStatusVM.h"

#include "RistStreamStats.h"
#include "VmProperty.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <cmath>
#include <type_traits>

namespace {

// The first caller may be on a worker thread, and the object would then belong to that thread. The
// move is allowed because an object may be pushed away from the thread it lives in, and this one
// was just created here without a parent.
NetworkStatusVM* makeNetworkStatusVM()
{
    auto* vm = new NetworkStatusVM;
    if (auto* app = QCoreApplication::instance(); app && vm->thread() != app->thread())
        vm->moveToThread(app->thread());
    return vm;
}

constinit vn::Installed<NetworkStatusVM> g_installed{"NetworkStatusVM", &makeNetworkStatusVM};

}  // namespace

NetworkStatusVM* NetworkStatusVM::Instance()
{
    return g_installed.get();
}

vn::Installed<NetworkStatusVM>& NetworkStatusVM::installed()
{
    return g_installed;
}

NetworkStatusVM::NetworkStatusVM(QObject* parent) : QObject(parent)
{
    // Queued, so the handler runs in this object's thread whichever thread emits, and the
    // properties change there.
    connect(RistStreamStats::Instance(), &RistStreamStats::statsUpdated, this, &NetworkStatusVM::onStatsUpdated,
            Qt::QueuedConnection);
}

template <class T> void NetworkStatusVM::set(T& field, T v, void (NetworkStatusVM::*changed)())
{
    vn::vm::assignAndEmit(this, field, v, changed);
}

// The signal brings only the ids; the figures are the newest at delivery, so reports queued close
// together may show the same values. If the smallest spacing is not below the largest, the jitter
// range is 0.
void NetworkStatusVM::onStatsUpdated(uint flowId, qint64 camIndex)
{
    const VnFFmpegHelper::RistNetStats s = RistStreamStats::Instance()->latest(flowId);
    set(isVntp_, false, &NetworkStatusVM::isVntpChanged);
    set(camIndex_, camIndex, &NetworkStatusVM::camIndexChanged);
    set(flowId_, quint32(flowId), &NetworkStatusVM::flowIdChanged);
    set(bandwidthKbps_, s.bandwidthBps / 1000.0, &NetworkStatusVM::bandwidthKbpsChanged);
    set(lossRawPct_, 100.0 - s.quality, &NetworkStatusVM::lossRawPctChanged);
    // Residual loss is the lost share of all packets: 990 received and 10 lost give 1 %. With no
    // packets it is 0, which avoids dividing by zero.
    const double total = double(s.receivedPackets) + double(s.lostPackets);
    set(lossResPct_, total > 0 ? double(s.lostPackets) * 100.0 / total : 0.0, &NetworkStatusVM::lossResPctChanged);
    set(jitterRangeMs_, s.minSpacingMs < s.maxSpacingMs ? s.maxSpacingMs - s.minSpacingMs : 0.0,
        &NetworkStatusVM::jitterRangeMsChanged);
    set(jitterRfcMs_, s.jitterRfcMs, &NetworkStatusVM::jitterRfcMsChanged);
    set(rttMs_, int(s.rttMs), &NetworkStatusVM::rttMsChanged);
    set(dropLate_, int(s.dropLate), &NetworkStatusVM::dropLateChanged);
    set(dropFull_, int(s.dropFull), &NetworkStatusVM::dropFullChanged);
    set(bufMs_, int(s.bufMs), &NetworkStatusVM::bufMsChanged);
}

// Loss arrives in tenths of a percent: 25 becomes 2.5, and a negative value means unknown and
// becomes -1. Figures this report does not carry are set to -1, and the flow id to 0.
void NetworkStatusVM::onVntpStatistics(quint32 index, int lossPermille, int rttMs, int bufferMs, bool live)
{
    set(isVntp_, true, &NetworkStatusVM::isVntpChanged);
    set(camIndex_, qint64(index), &NetworkStatusVM::camIndexChanged);
    set(flowId_, quint32(0), &NetworkStatusVM::flowIdChanged);
    set(lossRawPct_, lossPermille < 0 ? -1.0 : lossPermille / 10.0, &NetworkStatusVM::lossRawPctChanged);
    set(rttMs_, rttMs, &NetworkStatusVM::rttMsChanged);
    set(bufMs_, bufferMs, &NetworkStatusVM::bufMsChanged);
    set(bandwidthKbps_, -1.0, &NetworkStatusVM::bandwidthKbpsChanged);
    set(lossResPct_, -1.0, &NetworkStatusVM::lossResPctChanged);
    set(jitterRangeMs_, -1.0, &NetworkStatusVM::jitterRangeMsChanged);
    set(jitterRfcMs_, -1.0, &NetworkStatusVM::jitterRfcMsChanged);
    set(dropLate_, -1, &NetworkStatusVM::dropLateChanged);
    set(dropFull_, -1, &NetworkStatusVM::dropFullChanged);
    // live has no property; it appears in this log line alone.
    qInfo().noquote() << "[VNTP-STATS] device" << index << "live" << (live ? "true" : "false") << "lossPermille"
                      << lossPermille << "rttMs" << rttMs << "groupBufferMs" << bufferMs;
}
