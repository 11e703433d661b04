#pragma once

// The send and reply-wait steps the V2 and V1 framings share (internal to the
// protocol library).

#include "VnHidCmdRecvFsms.h"

#include <QThread>

namespace vn::hidframing {

// Writes (sync) or queues the message as reports of the layout: one header-only report
// without payload, else chunks of the payload with rising indexes. Stops at the first
// failed report: -1, else the sum of the per-report results.
int writeReports(UsbHidCtrl* ctrl, UsbHidCtrl::Exchange& ex, const Layout& layout, const quint8* head,
                 const quint8* data, quint16 len, bool sync);

enum class WaitEnd : quint8 {
    Handled,
    ReadFailed,
    TimedOut
};

// Reads a report every 1 ms, up to timeout times, handing each one to onReport(in, n);
// stops when it returns true.
template <typename OnReport> WaitEnd pollReports(UsbHidCtrl::Exchange& ex, quint8 timeout, OnReport&& onReport)
{
    for (int count = timeout; count > 0; --count) {
        QThread::msleep(1);
        quint8 in[vn::hidwire::kReportSize] = {};
        const int n = ex.read(in, vn::hidwire::kReportSize);
        if (n < 0)
            return WaitEnd::ReadFailed;
        if (onReport(in, n))
            return WaitEnd::Handled;
    }
    return WaitEnd::TimedOut;
}

// Reassembles replies with a Fsm; accept(msg, len) takes the reply and returns true,
// other complete messages go to the channel's data callback. recvError is set when a
// report was rejected on the way.
template <typename Fsm, typename Accept>
WaitEnd awaitMessage(UsbHidCtrl::Exchange& ex, const Layout& layout, quint8 timeout, bool& recvError, Accept&& accept)
{
    Fsm fsm;
    return pollReports(ex, timeout, [&](quint8* in, int n) {
        if (n <= layout.headerLen)
            return false;
        const quint8 r = fsm.onDataRecv(in, quint8(n));
        if (r == HID_FSM_COMPLETE) {
            const quint8* msg = fsm.getMsgBuf();
            const quint16 mlen = fsm.getMsgLen();
            if (accept(msg, mlen))
                return true;
            ex.notifyDataRecv(msg, mlen);
        } else if (r >= HID_FSM_ALLOC_FAILED) {
            recvError = true;
        }
        return false;
    });
}

}  // namespace vn::hidframing
