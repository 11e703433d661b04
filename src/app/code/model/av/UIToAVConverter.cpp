#include "UIToAVConverter.h"

#include "VnGlobalSignalSlot.h"

#include <QDebug>

#include <array>
#include <cassert>

namespace {

struct EncoderRow {
    quint8 resolutionClass;
    quint8 level;
    int32_t crf;
    int64_t maxrate;
    int64_t bitrate;
};

// Resolution class 0 is 2160 lines and more, 1 is 1440-2159, 2 is 1080-1439 above
// 30 fps, 3 the same at 30 fps or less, 4 below 1080. Level 2 is the highest quality.
constexpr std::array<EncoderRow, 15> kEncoderTable{{
    {0, 2, 20, 120000000, 110000000},
    {0, 1, 23, 100000000, 85000000},
    {0, 0, 26, 70000000, 60000000},
    {1, 2, 20, 70000000, 55000000},
    {1, 1, 23, 50000000, 45000000},
    {1, 0, 25, 40000000, 35000000},
    {2, 2, 20, 70000000, 55000000},
    {2, 1, 23, 50000000, 45000000},
    {2, 0, 25, 40000000, 35000000},
    {3, 2, 20, 30000000, 20000000},
    {3, 1, 23, 20000000, 15000000},
    {3, 0, 26, 15000000, 12000000},
    {4, 2, 20, 15000000, 12000000},
    {4, 1, 23, 10000000, 7000000},
    {4, 0, 26, 5000000, 3000000},
}};

const EncoderRow* findRow(int resolutionClass, int level)
{
    for (const EncoderRow& row : kEncoderTable) {
        if (row.resolutionClass == resolutionClass && row.level == level)
            return &row;
    }
    return nullptr;
}

void logInvalid(uint camIndex)
{
    qCritical() << "Invalid camIndex:" << camIndex;
}

}  // namespace

namespace {

UIToAVConverter* makeConverter()
{
    return UIToAVConverter::create().release();
}

constinit vn::Installed<UIToAVConverter> g_installed{"UIToAVConverter", &makeConverter};

}  // namespace

UIToAVConverter& UIToAVConverter::instance()
{
    UIToAVConverter* converter = g_installed.get();
    assert(converter);
    return *converter;
}

vn::Installed<UIToAVConverter>& UIToAVConverter::installed()
{
    return g_installed;
}

std::unique_ptr<UIToAVConverter> UIToAVConverter::create()
{
    return std::unique_ptr<UIToAVConverter>(new UIToAVConverter());
}

UIToAVConverter::UIToAVConverter()
{
    resolutionNames_.insert(QStringLiteral("4K"), {3840, 2160});
    resolutionNames_.insert(QStringLiteral("2K"), {2560, 1440});
    resolutionNames_.insert(QStringLiteral("1080P"), {1920, 1080});
    resolutionNames_.insert(QStringLiteral("720P"), {1280, 720});
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::OBSCanvasResolutionChanged, this,
            &UIToAVConverter::onCanvasResolutionChanged);
}

void UIToAVConverter::onCanvasResolutionChanged(std::pair<int, int> resolution)
{
    {
        std::lock_guard lock(mutex_);
        outputResolution_ = resolution;
    }
    emit outputResChanged(resolution);
}

std::pair<int, int> UIToAVConverter::convertResolution(const QString& name) const
{
    return resolutionNames_.value(name, {0, 0});
}

void UIToAVConverter::setOutputParams(const QString& resolutionName, int fps)
{
    const auto it = resolutionNames_.constFind(resolutionName);
    if (it == resolutionNames_.constEnd()) {
        // A 0 x 0 output would reach the encoders and the virtual camera.
        qWarning() << "setOutputParams: unknown resolution" << resolutionName << "kept the current output";
        return;
    }
    {
        std::lock_guard lock(mutex_);
        outputResolution_ = *it;
        outputFps_ = fps;
    }
    emit outputResChanged(*it);
}

std::pair<int, int> UIToAVConverter::getOutputResolution() const
{
    std::lock_guard lock(mutex_);
    return outputResolution_;
}

int UIToAVConverter::getOutputFps() const
{
    std::lock_guard lock(mutex_);
    return outputFps_;
}

int UIToAVConverter::crfForRecordQuality(int shortSide, int fps, bool high) const
{
    int resolutionClass = 4;
    if (shortSide >= 2160)
        resolutionClass = 0;
    else if (shortSide >= 1440)
        resolutionClass = 1;
    else if (shortSide >= 1080)
        resolutionClass = fps > 30 ? 2 : 3;
    const EncoderRow* row = findRow(resolutionClass, high ? 2 : 1);
    return row ? row->crf : 23;
}

void UIToAVConverter::setOutputSettingsProvider(std::function<AvOutputSettings()> provider)
{
    std::lock_guard lock(mutex_);
    settingsProvider_ = std::move(provider);
}

AvOutputConfig UIToAVConverter::convertOutputConfig() const
{
    std::function<AvOutputSettings()> provider;
    {
        std::lock_guard lock(mutex_);
        provider = settingsProvider_;
    }
    const AvOutputSettings s = provider ? provider() : AvOutputSettings{};
    AvOutputConfig c;
    if (const EncoderRow* row = findRow(s.outputCapabilIndex, s.outputRateIndex)) {
        c.crf = row->crf;
        c.maxrate = row->maxrate;
        c.bitrate = row->bitrate;
    } else {
        c.crf = 23;
        c.maxrate = 10000000;
        c.bitrate = 10000000;
    }
    c.bufsize = 2 * c.maxrate;
    c.audioChannels = s.outputChannelIndex == 1 ? 2 : 1;
    switch (s.outputFormIndex) {
    case 1: c.container = QStringLiteral("mov"); break;
    case 2: c.container = QStringLiteral("flv"); break;
    case 3: c.container = QStringLiteral("mkv"); break;
    default: c.container = QStringLiteral("mp4"); break;
    }
    c.outputPath = s.outputPath;
    static constexpr int64_t kSegments[] = {900, 1800, 3600, 7200};
    c.segmentTime =
        (s.segmentDurationIndex >= 0 && s.segmentDurationIndex < 4) ? kSegments[s.segmentDurationIndex] : 7200;
    return c;
}

void UIToAVConverter::setInputParams(uint camIndex, const AvInputParams& params)
{
    if (camIndex == 0) {
        logInvalid(camIndex);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        inputParams_.insert(camIndex, params);
        registered_.insert(camIndex);
    }
    emit inputParamsRegistered(camIndex);
}

bool UIToAVConverter::hasInputParams(uint camIndex) const
{
    std::lock_guard lock(mutex_);
    return registered_.contains(camIndex);
}

void UIToAVConverter::removeInputParams(uint camIndex)
{
    if (camIndex == 0) {
        logInvalid(camIndex);
        return;
    }
    std::lock_guard lock(mutex_);
    registered_.remove(camIndex);
    inputParams_.remove(camIndex);
}

bool UIToAVConverter::lookUp(uint camIndex, AvInputParams& out) const
{
    {
        std::lock_guard lock(mutex_);
        const auto it = inputParams_.constFind(camIndex);
        if (it != inputParams_.constEnd()) {
            out = *it;
            return true;
        }
    }
    logInvalid(camIndex);
    return false;
}

std::pair<int, int> UIToAVConverter::getInputResolution(uint camIndex)
{
    AvInputParams p;
    if (lookUp(camIndex, p))
        return {p.width, p.height};
    AvInputParams fallback;
    fallback.width = 1920;
    fallback.height = 1080;
    fallback.fps = 30;
    fallback.bitrate = 4500;
    fallback.ristBufferMs = 1000;
    setInputParams(camIndex, fallback);
    {
        std::lock_guard lock(mutex_);
        registered_.remove(camIndex);
    }
    return {1920, 1080};
}

int UIToAVConverter::getInputFps(uint camIndex) const
{
    AvInputParams p;
    return lookUp(camIndex, p) ? p.fps : 30;
}

bool UIToAVConverter::getIsPortrait(uint camIndex) const
{
    AvInputParams p;
    return lookUp(camIndex, p) ? p.isPortrait : false;
}

int UIToAVConverter::getInputBitrate(uint camIndex) const
{
    AvInputParams p;
    return lookUp(camIndex, p) ? p.bitrate : 1;
}

int UIToAVConverter::getInputRistBufferMs(uint camIndex) const
{
    AvInputParams p;
    return lookUp(camIndex, p) ? p.ristBufferMs : 1000;
}
