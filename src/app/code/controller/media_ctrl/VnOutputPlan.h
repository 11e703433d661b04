#pragma once

#include "UIToAVConverter.h"
#include "VnMediaParams.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The encoder parameters of a recording and of a live stream, and the recorder's audio
// timing corrections: pure functions of what the media controller reads at a start.
namespace vn::output {

// Recording quality as stored: 0 Lossless, 1 High, anything else Middle.
const char* recordQualityName(int quality);
// Bit rate of a recording by the shorter picture side and the quality.
int64_t recordBitrate(int shorterSide, bool high);
// Bit rate of a live stream by the live resolution (2 1080P, 3 720P, others 10 Mbit/s)
// and the bit-rate choice (0 Auto, 1 High, 2 Middle, 3 Low; above 3 as High).
int64_t liveBitrate(int liveResolution, int liveBitrateChoice);

struct CanvasState {
    int width = 0;  // canvas output resolution, landscape order
    int height = 0;
    int fps = 30;
    bool portrait = false;
    // The output's colour as libobs renders it; colorKnown false when it could not be read.
    bool colorKnown = false;
    int colorSpace = 1;
    int colorRange = 1;
};

struct RecordChoice {
    int quality = 1;
    AvOutputConfig config;
    // CRF by shorter side, frame rate and High.
    std::function<int(int shorterSide, int fps, bool high)> crfFor;
};

// `base` is the recorder's current context; the fields a recording decides are replaced.
VnEncoderParamContext recordContext(VnEncoderParamContext base, const CanvasState& canvas, const RecordChoice& choice);

struct LiveChoice {
    int liveResolution = 2;
    int liveBitrateChoice = 0;
    std::pair<int, int> outputSize;  // the live resolution's size, landscape order
    AvOutputConfig config;
};

VnEncoderParamContext liveContext(VnEncoderParamContext base, const CanvasState& canvas, const LiveChoice& choice);

// The recording file: folder + "/" + base + "." + container with every "//" made one.
QString recordPath(const QString& folder, const QString& baseName, const QString& container);

struct UsbAudioTiming {
    double dropPpm = 0.0;
    int leadMs = 0;
    bool anchorVideo = false;
    QString key;
    bool sameValues(const UsbAudioTiming& o) const
    {
        return dropPpm == o.dropPpm && leadMs == o.leadMs && anchorVideo == o.anchorVideo;
    }
};

// The product id of a device key: its text before the first "_" as a decimal number,
// 0 when it is none.
quint32 productIdOfKey(const QString& key);

// The recorder's audio corrections for the USB microphone lines of the bus; `env` reads
// an environment variable (null: not set).
using EnvReader = std::function<QByteArray(const char* name)>;
UsbAudioTiming usbAudioTiming(const std::vector<QString>& usbKeys, bool networkLine, bool vntpBus,
                              const EnvReader& env);
EnvReader processEnv();

}  // namespace vn::output
