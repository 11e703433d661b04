// "appConfig.json" reader on arbitrary bytes: no crash, and whatever the file
// holds the record keeps its ranges and the release gate.
#include "AppConfig.h"
#include "FuzzQuiet.h"

#include <QJsonDocument>

// Builds a configuration record from each input and checks its getters against fixed ranges and
// against whether Qt saw a JSON object. The private home is set once at start-up, before any input
// is read, so that a lookup of per-user folders lands in the temporary one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using vn::fuzz::check;
    const QJsonDocument doc = QJsonDocument::fromJson(vn::fuzz::bytesOf(data, size));
    const AppConfig c = AppConfig::fromDocument(doc);

    check(c.isLoadedFromFile() == doc.isObject(), "only an object counts as a loaded file");
    check(c.networkStatusWindowScale() >= 0.5 && c.networkStatusWindowScale() <= 4.0, "network scale in 0.5..4");
    check(c.latencyStatusWindowScale() >= 0.5 && c.latencyStatusWindowScale() <= 4.0, "latency scale in 0.5..4");
    if (c.isReleaseMode()) {
        check(!c.isUpdateAlways() && !c.isForceOpenPowerOnPos() && !c.showPaletteGuideRings() &&
                  !c.backgroundBlurDev().has_value(),
              "release mode closes the gated switches");
    }
    // The optional is empty when no blur setting applies, and release mode requires that, so the
    // range matters only for a value that is present.
    if (const auto& blur = c.backgroundBlurDev()) {
        check(blur->strength >= 0 && blur->strength <= 100, "blur strength in 0..100");
    }
    if (const auto level = c.beautySdkLogLevel()) {
        check(*level >= 0 && *level <= 8, "beauty level is one of the nine names");
    }
    // This covers text that does not parse as well as valid JSON whose top level is an array.
    if (!doc.isObject()) {
        check(c.isTestUseWan() && c.isAccountOpen() && c.isReleaseMode() && !c.isFirstUse() &&
                  c.ffmpegLogLevel() == -1 && c.lastLanguageType() == -1,
              "an unusable file gives the defaults");
    }
    return 0;
}
