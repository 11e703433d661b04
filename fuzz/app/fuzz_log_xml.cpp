// "log.xml" reader on arbitrary bytes: no crash; a rejected text keeps the
// switches and says why; an accepted one keeps every size inside its range.
#include "FuzzQuiet.h"
#include "VnLog.h"

#include <QString>

namespace {

// Sizes in the switches are held in bytes, so a limit in MB is multiplied by this. It is 64-bit
// because 65536 MB is 2^36 bytes, past the 32-bit range.
constexpr qint64 kMB = 1ll << 20;

bool same(const vnlog::LogSwitches& a, const vnlog::LogSwitches& b)
{
    return a.debug == b.debug && a.info == b.info && a.warn == b.warn && a.maxFileSize == b.maxFileSize &&
           a.maxTotalSize == b.maxTotalSize;
}

// Parses into a copy of `start`, so that the switches can be compared with their earlier values
// after a rejected text.
void checkOne(const QByteArray& xml, const vnlog::LogSwitches& start)
{
    using vn::fuzz::check;
    vnlog::LogSwitches sw = start;
    QString error;
    const bool ok = vnlog::parseLogXml(xml, sw, error);
    if (!ok) {
        check(!error.isEmpty(), "a rejected log.xml names its error");
        check(same(sw, start), "a rejected log.xml leaves the switches alone");
        return;
    }
    // A size equal to its starting value may simply not have been set by the text, so just a
    // changed one is held to the range. For example, a change to 5 MB must read 5242880, a whole
    // multiple of kMB.
    if (sw.maxFileSize != start.maxFileSize) {
        check(sw.maxFileSize % kMB == 0 && sw.maxFileSize >= kMB && sw.maxFileSize <= 4096 * kMB,
              "maxFileSizeMB lands in 1..4096 MB");
    }
    if (sw.maxTotalSize != start.maxTotalSize) {
        check(sw.maxTotalSize % kMB == 0 && sw.maxTotalSize >= 8 * kMB && sw.maxTotalSize <= 65536 * kMB,
              "maxTotalSizeMB lands in 8..65536 MB");
    }
    // The same text read again gives the same switches.
    vnlog::LogSwitches again = start;
    QString error2;
    check(vnlog::parseLogXml(xml, again, error2) && same(again, sw), "log.xml reading is repeatable");
    (void)vnlog::configSummary(sw);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml = vn::fuzz::bytesOf(data, size);
    checkOne(xml, vnlog::LogSwitches{});
    // A second starting point: a reader that reset the switches to defaults on a rejected text
    // would go unnoticed in the run above, which starts from the defaults. Both sizes here already
    // lie within the checked ranges.
    vnlog::LogSwitches other;
    other.debug = true;
    other.info = false;
    other.warn = false;
    other.maxFileSize = 7 * kMB;
    other.maxTotalSize = 9 * kMB;
    checkOne(xml, other);
    return 0;
}
