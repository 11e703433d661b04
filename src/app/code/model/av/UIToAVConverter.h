#pragma once

#include "VnInstalled.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Capture parameters of one camera.
struct AvInputParams {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 0;
    int32_t bitrate = 0;  // bitrate of the camera's network stream
    int32_t ristBufferMs = 1000;
    bool isPortrait = false;

    bool operator==(const AvInputParams&) const = default;
};

// Recording and streaming output settings built from the stored user settings.
struct AvOutputConfig {
    int32_t audioChannels = 1;
    QString container;
    QString outputPath;
    int32_t crf = 23;
    int64_t maxrate = 0;      // bits per second
    int64_t bufsize = 0;      // bits
    int64_t bitrate = 0;      // bits per second
    int64_t segmentTime = 0;  // seconds
};

// The stored output settings that convertOutputConfig reads; the settings model
// supplies them through a provider, these are its initial values.
struct AvOutputSettings {
    int outputCapabilIndex = 3;
    int outputRateIndex = 0;
    int outputChannelIndex = 0;
    int outputFormIndex = 0;
    QString outputPath;
    int segmentDurationIndex = 3;
};

// Turns what the user interface decided into capture and output parameters: the input
// parameters per camera index, the output (canvas) size and rate, recording CRF and the
// output configuration. Written on the UI thread, read from the media controller's
// thread: every map and value is guarded by one mutex, no signal is emitted under it.
class UIToAVConverter : public QObject {
    Q_OBJECT
public:
    // The process's converter: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static UIToAVConverter& instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<UIToAVConverter>& installed();
    static std::unique_ptr<UIToAVConverter> create();

    // (0, 0) for a name outside the table ("4K", "2K", "1080P", "720P"; case-sensitive).
    std::pair<int, int> convertResolution(const QString& name) const;
    // An unknown resolution name is refused (warning), keeping the current output.
    void setOutputParams(const QString& resolutionName, int fps);
    std::pair<int, int> getOutputResolution() const;
    int getOutputFps() const;

    int crfForRecordQuality(int shortSide, int fps, bool high) const;
    AvOutputConfig convertOutputConfig() const;
    // Installed by the settings model; until then the initial settings are used.
    void setOutputSettingsProvider(std::function<AvOutputSettings()> provider);

    void setInputParams(uint camIndex, const AvInputParams& params);
    bool hasInputParams(uint camIndex) const;
    void removeInputParams(uint camIndex);
    std::pair<int, int> getInputResolution(uint camIndex);
    int getInputFps(uint camIndex) const;
    bool getIsPortrait(uint camIndex) const;
    int getInputBitrate(uint camIndex) const;
    int getInputRistBufferMs(uint camIndex) const;

signals:
    void outputResChanged(std::pair<int, int> pair);
    void inputParamsRegistered(uint camIndex);

private:
    UIToAVConverter();
    void onCanvasResolutionChanged(std::pair<int, int> resolution);
    // Copies the stored parameters; false (after the "Invalid camIndex:" line) when none.
    bool lookUp(uint camIndex, AvInputParams& out) const;

    QMap<QString, std::pair<int, int>> resolutionNames_;
    mutable std::mutex mutex_;
    QMap<uint, AvInputParams> inputParams_;
    QSet<uint> registered_;
    std::pair<int, int> outputResolution_{1920, 1080};
    int outputFps_ = 30;
    std::function<AvOutputSettings()> settingsProvider_;
};
