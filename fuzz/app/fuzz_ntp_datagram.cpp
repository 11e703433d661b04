// Time server datagrams from any sender on the network: short ones get no reply,
// every other one gets exactly (T, its device time unchanged, T, T), and the logged
// clock difference stays defined for every device time.
#include "FuzzQuiet.h"
#include "VnNtpServer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using vn::fuzz::check;

double fromLe(const char* at)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | quint8(at[i]);
    double v = 0;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool sameBits(const char* at, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        if (quint8(at[i]) != quint8(bits >> (8 * i)))
            return false;
    return true;
}

void checkDiff(double serverTime, double deviceTime)
{
    const qint64 diff = VnNtpServer::clockDiffMs(serverTime, deviceTime);
    const double ms = (serverTime - deviceTime) * 1000.0;
    if (std::isnan(ms)) {
        check(diff == 0, "no number gives 0");
    } else if (ms >= 0x1p63) {
        check(diff == std::numeric_limits<qint64>::max(), "saturates high");
    } else if (ms <= -0x1p63) {
        check(diff == std::numeric_limits<qint64>::min(), "saturates low");
    } else {
        check(double(diff) == std::trunc(ms), "truncated toward zero");
        check((ms >= 0) == (diff >= 0) || diff == 0, "the sign follows the difference");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray request = vn::fuzz::bytesOf(data, size);
    // A plausible local clock, and one taken from the sender's own first slot.
    const double times[] = {1.7e9, size >= 8 ? fromLe(request.constData()) : 0.0};
    for (const double t : times) {
        const QByteArray reply = VnNtpServer::replyFor(request, t);
        if (request.size() < VnNtpServer::kPacketSize) {
            check(reply.isEmpty(), "a short datagram gets no reply");
            continue;
        }
        check(reply.size() == VnNtpServer::kPacketSize, "the reply is 32 bytes");
        check(std::memcmp(reply.constData() + 8, request.constData() + 24, 8) == 0, "device time copied unchanged");
        check(sameBits(reply.constData(), t) && sameBits(reply.constData() + 16, t) &&
                  sameBits(reply.constData() + 24, t),
              "the three server slots carry T");
        checkDiff(t, fromLe(request.constData() + 24));
    }
    return 0;
}
