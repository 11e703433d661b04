// The IP-check answer on arbitrary text: the API host afterwards is the default or an
// allow-listed https origin, never anything else.
#include "../app/FuzzQuiet.h"
#include "RegionManager.h"

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Parsed once and shared by every run, while the manager below is new for each input, so no
    // host carries over from an earlier one.
    static const CloudSettings settings = CloudSettings::fromJson(
        R"({"apiHostAllowList":["https://api.vantrel.invalid","https://api-eu.vantrel.invalid:8443"]})");
    RegionManager m(settings);
    int resolved = 0;
    QObject::connect(&m, &RegionManager::apiHostResolved, [&](const QString&) { ++resolved; });
    m.handleIpCheckReply(QString::fromUtf8(vn::fuzz::bytesOf(data, size)));
    const QString host = m.resolvedApiHost();
    // The reply is handled by a direct call, so the count is final here: 0 when the answer was
    // refused, 1 when a host was taken.
    check(resolved == (host.isEmpty() ? 0 : 1), "one signal exactly when a host was taken");
    check(host.isEmpty() || settings.isAllowedApiHost(host), "only an allowed origin is taken");
    check(host.isEmpty() || host == CloudSettings::httpsOrigin(host), "stored in its normal form");
    // Holds after a refused answer too, when resolvedApiHost() is empty.
    check(!m.apiHost().isEmpty(), "there is always a host");
    check(m.currentRegion() == RegionType::Global, "the answer never changes the region");
    return 0;
}
