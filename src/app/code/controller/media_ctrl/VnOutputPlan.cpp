/*
 * Turns canvas state and user choices into encoder parameters, a record path and USB audio timing.
 * The two context functions take a context by value, fill in the canvas part through one shared
 * helper, then add size, rate and quality, and return the copy; fields they don't set keep the
 * caller's values. Nothing is stored between calls, and the environment is read through a
 * passed-in function, so results depend on the arguments.
 */
#include "VnOutputPlan.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace vn::output {

namespace {

constexpr quint32 kDriftingMicProduct = 294;
constexpr double kDriftingMicDropPpm = 20.0;

}  // namespace

// Uses the same numbers as recordContext(): 0 and 1 are special, any other value counts as middle.
const char* recordQualityName(int quality)
{
    switch (quality) {
    case 0: return "Lossless";
    case 1: return "High";
    default: return "Middle";
    }
}

// Rows must stay sorted from the largest side down, as the first one that fits wins: 1080 with
// high gives 32000000, 1079 falls to the 720 row and 18000000. Only a negative side gets past the
// loop, and it takes the last row.
int64_t recordBitrate(int shorterSide, bool high)
{
    struct Row {
        int minSide;
        int64_t high;
        int64_t middle;
    };
    static constexpr Row rows[] = {
        {2160, 100000000, 72000000}, {1440, 64000000, 48000000}, {1080, 32000000, 24000000},
        {720, 18000000, 12000000},   {0, 8000000, 4800000},
    };
    for (const Row& r : rows) {
        if (shorterSide >= r.minSide)
            return high ? r.high : r.middle;
    }
    return high ? rows[4].high : rows[4].middle;
}

// A choice outside 0 to 3 reads column 1, which keeps the index inside the tables. Resolution 2
// with choice 3 gives 3000000, resolution 3 with choice 7 gives 3800000; a resolution other than 2
// or 3 ignores the choice.
int64_t liveBitrate(int liveResolution, int liveBitrateChoice)
{
    const int column = liveBitrateChoice > 3 || liveBitrateChoice < 0 ? 1 : liveBitrateChoice;
    static constexpr int64_t p1080[] = {6000000, 6000000, 4500000, 3000000};
    static constexpr int64_t p720[] = {3800000, 3800000, 2800000, 1800000};
    if (liveResolution == 2)
        return p1080[column];
    if (liveResolution == 3)
        return p720[column];
    return 10000000;
}

namespace {

void applyCommon(VnEncoderParamContext& c, const CanvasState& canvas, const AvOutputConfig& config)
{
    // Portrait swaps the sides: a 1920x1080 canvas goes in as 1080x1920.
    c.inWidth = canvas.portrait ? canvas.height : canvas.width;
    c.inHeight = canvas.portrait ? canvas.width : canvas.height;
    c.audioChannels = config.audioChannels;
    c.segmentTime = config.segmentTime;
    // In FFmpeg's enums 1 is BT.709 as a colour space and limited (MPEG) as a range.
    c.colorSpace = canvas.colorKnown ? canvas.colorSpace : 1;
    c.colorRange = canvas.colorKnown ? canvas.colorRange : 1;
}

}  // namespace

VnEncoderParamContext recordContext(VnEncoderParamContext c, const CanvasState& canvas, const RecordChoice& choice)
{
    applyCommon(c, canvas, choice.config);
    // Needs applyCommon() to have run, as it reads the input size set there. From 2160 on the rate
    // is capped: 3840x2160 at 60 records at 30, 2560x1440 stays at 60.
    const int shorter = std::min(c.inWidth, c.inHeight);
    c.fps = shorter >= 2160 ? std::min(canvas.fps, 30) : canvas.fps;
    c.width = c.inWidth;
    c.height = c.inHeight;
    if (choice.quality == 0) {
        c.crf = 16;
        c.maxrate = c.bitrate = 200000000;
        c.bufsize = 400000000;
    } else {
        const bool high = choice.quality == 1;
        // Gets the capped rate, not the canvas's. With 1920x1080 and high, the bitrate is then
        // 32000000 and the buffer twice that, 64000000.
        c.crf = choice.crfFor ? choice.crfFor(shorter, c.fps, high) : 23;
        c.maxrate = c.bitrate = recordBitrate(shorter, high);
        c.bufsize = 2 * c.bitrate;
    }
    return c;
}

VnEncoderParamContext liveContext(VnEncoderParamContext c, const CanvasState& canvas, const LiveChoice& choice)
{
    applyCommon(c, canvas, choice.config);
    c.fps = canvas.fps;
    // Scaled to the chosen size, turned like the input: 1280x720 becomes 720x1280 in portrait.
    // Unlike in a recording, the frame rate isn't capped.
    c.width = canvas.portrait ? choice.outputSize.second : choice.outputSize.first;
    c.height = canvas.portrait ? choice.outputSize.first : choice.outputSize.second;
    c.crf = choice.config.crf;
    c.maxrate = c.bitrate = liveBitrate(choice.liveResolution, choice.liveBitrateChoice);
    c.bufsize = choice.config.bufsize;
    return c;
}

QString recordPath(const QString& folder, const QString& baseName, const QString& container)
{
    QString path = folder + QLatin1Char('/') + baseName + QLatin1Char('.') + container;
    // A folder that ends in a slash would give a double one: "rec/" and "a" with "mp4" become
    // "rec/a.mp4".
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// Takes the digits before the first underscore, so "294_x" gives 294. A key that doesn't begin so
// gives 0, which callers treat as unknown.
quint32 productIdOfKey(const QString& key)
{
    bool ok = false;
    const quint32 id = key.section(QLatin1Char('_'), 0, 0).toUInt(&ok, 10);
    return ok ? id : 0;
}

// Each early return hands back the default timing with no key: no microphone, an unknown product,
// mixed products or a vntp bus.
UsbAudioTiming usbAudioTiming(const std::vector<QString>& usbKeys, bool networkLine, bool vntpBus, const EnvReader& env)
{
    UsbAudioTiming t;
    if (usbKeys.empty())
        return t;
    const quint32 product = productIdOfKey(usbKeys.front());
    if (product == 0)
        return t;
    for (const QString& key : usbKeys) {
        if (productIdOfKey(key) != product)
            return t;
    }
    if (vntpBus)
        return t;
    const auto read = [&](const char* name) { return env ? env(name) : QByteArray(); };
    if (product == kDriftingMicProduct) {
        t.dropPpm = kDriftingMicDropPpm;
        const QByteArray ppm = read("VN_USB_AUDIO_DROP_PPM");
        if (!ppm.isNull()) {
            bool ok = false;
            const double v = ppm.toDouble(&ok);
            // Only a value that parses replaces the default; "0" does, and turns the drop off.
            if (ok)
                t.dropPpm = v;
        }
        if (!networkLine) {
            bool ok = false;
            const int lead = read("VN_USB_AUDIO_LEAD_MS").toInt(&ok, 10);
            t.leadMs = ok ? lead : 0;
            t.anchorVideo = read("VN_REC_ANCHOR_USB") == "1";
        }
    }
    // The key is set only when some correction applies, and names the first microphone.
    if (t.dropPpm != 0.0 || t.leadMs != 0 || t.anchorVideo)
        t.key = usbKeys.front();
    return t;
}

EnvReader processEnv()
{
    // An unset variable yields a null array, which the reader above tells apart from a value.
    return [](const char* name) { return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray(); };
}

}  // namespace vn::output
