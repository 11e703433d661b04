#pragma once

// Simulated HID camera. It decodes what the host writes (V2, V1 or legacy reports)
// with its own decoder, keeps the state of one camera model and answers every command
// family as a device would, cutting long replies into reports. It also records every
// decoded request so that tests can check the exact bytes a sender produced.

#include "VnSimBootLoader.h"
#include "VnSimHidDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vn::sim {

// One decoded request: the head bytes (4 for V2 and legacy, 3 for V1), the payload,
// and the family and command the camera's tables name for the head (empty when the
// camera does not know it).
struct SimHidRequest {
    Bytes head;
    Bytes payload;
    std::string family;
    std::string function;
    int64_t atMs = 0;  // when it arrived: the camera's clock, else the steady clock
    // What the camera made of it, for the command log; empty when nothing to add.
    std::string note;
    // Payload bytes an observer may see: a secret behind them stays in the camera.
    size_t shownBytes = SIZE_MAX;
};

// State of a camera; models differ in their defaults.
struct SimCameraState {
    int protocol = 2;  // 2 V2, 1 V1, 0 legacy
    // system
    std::map<uint8_t, std::string> serials{{0, "VNSIM0000001"}};
    std::map<uint8_t, uint16_t> versions{{0, 0x0102}};
    std::string deviceVersion = "1.2.3";
    std::string alias = "Sim camera";
    int aliasRefusals = 0;  // set-alias commands still to refuse (answered 0x21, alias kept)
    uint8_t deviceMode = 0;
    uint32_t funcMask = 0;
    uint8_t hidStatus = 1;
    // How the camera answers the HID status request: silent never answers; otherwise
    // the requests numbered below hidOpenAtRequest (counted from 0) answer "not open"
    // and the later ones hidStatus; -1 never answers open. A camera that reports open
    // unasked is silent and sends announceHidStatus().
    bool hidStatusSilent = false;
    int hidOpenAtRequest = 0;
    int hidStatusRequests = 0;  // status requests seen so far
    uint8_t factoryResetResult = 0x20;
    std::vector<std::array<uint8_t, 3>> v1Versions{{1, 12, 3}};
    // power and clock
    uint8_t battery = 80, chargeSta = 0, autoPowerOn = 0, powerMode = 0;
    bool shutdownEnable = false;
    uint16_t shutdownMinutes = 15;
    std::string rtc = "2024-01-05 09:03:07";
    uint8_t upgradeSta = 0;
    // Upgrade mode: result byte per command id of 09 09 00 xx (0x00, 0x01, 0x04,
    // 0x05) and of the version update 09 01 00 0D; commands not listed answer 0x20.
    std::map<uint8_t, uint8_t> upgradeResults;
    // SD card
    uint8_t sdMounted = 1;
    uint64_t sdTotal = 32212254720ull, sdUsed = 1073741824ull;
    Bytes sdRecordInfo = Bytes(16, 0);
    bool recording = false;
    uint8_t recordErr = 0;
    uint32_t recordDuration = 0;
    uint16_t segmentSeconds = 900;
    uint8_t sdFormatCode = 0x20;  // answer of a format; 0x20 also empties the card
    int64_t recordStartMs = 0;    // camera clock at the start of the running recording
    struct SdFormat {
        uint16_t w, h;
        uint8_t fps;
        uint32_t bitrate;
    };
    std::vector<SdFormat> sdFormats{{1920, 1080, 30, 8000000}, {3840, 2160, 30, 20000000}};
    // network
    struct Wifi {
        std::string ssid;
        uint8_t rssi;
        bool encrypted;
        std::array<uint8_t, 6> bssid;
    };
    std::vector<Wifi> scan{{"SimNet", 200, true, {1, 2, 3, 4, 5, 6}}};
    std::map<std::string, std::string> savedKeys;  // ssid -> key (any bytes)
    // The saved-network answer comes this long (steady clock) after its request.
    int ssidHistoryDelayMs = 0;
    std::string connectedSsid;
    // The camera's own Wi-Fi MAC, reported in its station information (all zero: none).
    std::array<uint8_t, 6> stationMac{};
    uint8_t apSta = 0;
    // audio
    uint8_t denoise = 1, micSwitch = 0, musicMode = 1, micCur = 0, mute = 0, agc = 0, volume = 50;
    int8_t gain = 0;
    // motor and gimbal (axis 1 yaw, 2 pitch, 3 roll)
    std::map<uint8_t, float> motorPos{{1, 0.f}, {2, 0.f}, {3, 0.f}};
    // Speed in degrees a second; with a speed and the camera's clock a motor moves
    // toward its target over time, else it is there at once.
    std::map<uint8_t, float> motorSpeed{{1, 0.f}, {2, 0.f}, {3, 0.f}};
    std::map<uint8_t, float> motorTarget;
    std::map<uint8_t, float> motorMoveFrom;
    std::map<uint8_t, int64_t> motorMoveStartMs;
    // Soft limit per axis (largest absolute position in degrees); an axis without one
    // never reaches it.
    std::map<uint8_t, float> softLimit;
    int64_t nowMs = 0;  // the camera's clock at the request being answered
    std::map<uint8_t, bool> motorEnable{{1, true}, {2, true}, {3, true}};
    std::array<float, 3> running{};
    uint8_t gimbalMode = 2, followSpeed = 2;
    uint8_t defaultPosMode = 0;
    std::array<float, 3> defaultPos{};
    std::map<uint8_t, uint8_t> presetModes;
    std::map<uint8_t, std::array<float, 3>> presetPos;
    uint8_t pairing = 0;
    bool hasGimbal = true;
    // interaction and light
    uint8_t posture = 0;
    uint32_t privacySeconds = 900;
    std::map<uint8_t, std::array<uint8_t, 3>> ledSwitch, ledColor;
    std::map<uint8_t, uint8_t> ledBrightness, ledMode, ledLimit;
    uint8_t adjustAllowed = 1, colorType = 0;
    std::array<uint8_t, 4> palette{};  // hue lo, hue hi, s, l
    std::vector<std::array<uint8_t, 4>> favourites;
    std::map<uint8_t, uint8_t> keyFunc;
    // Model of the lights (its product id; 0 for the generic LED table). Fill-light
    // models keep one brightness per channel (the ambient modes 3, 4 and 5 share 3)
    // and their breathing and power-on effects apart from the ambient switch.
    uint16_t lightModel = 0;
    bool breathing = false, powerOnEffect = false;
    // video and image
    std::array<uint8_t, 5> focus{0, 0, 0, 255, 255}, meter{0, 0, 0, 255, 255};
    uint8_t osd = 0;
    std::map<uint8_t, uint8_t> reverse;
    uint8_t wbLock = 0, evLock = 0, focusLock = 0, hdr = 0, lowLight = 0, lut = 0, hdmiDir = 0, hdmiConn = 0;
    uint8_t multiSpectral = 0, multiSpectralFunc = 0, wbFine = 50, filter = 0, uvcDir = 0, powerLine = 0;
    uint32_t evValue = 0;
    // legacy flips
    uint8_t horizontal = 0, vertical = 0, wbAdjust = 0;
    struct Zoom {
        uint16_t w, h;
        uint32_t flags, extra;
        uint16_t minZoom, maxZoom;
        uint8_t kind;
    };
    std::vector<Zoom> zooms{{1920, 1080, 3, 0, 100, 400, 1}};
    struct VideoParam {
        uint16_t w, h;
        uint32_t flags, format;
    };
    std::vector<VideoParam> videoParams{{1920, 1080, 1, 7}};
    // tracking and gesture
    uint8_t targetMode = 0;
    std::array<float, 3> target{};
    uint8_t objectMode = 0, objectId = 0;
    std::array<float, 5> object{};
    uint8_t trackReport = 0;
    std::map<uint8_t, uint8_t> gestures;
};

// Faults of the carrier relay itself, each a count of answer messages it strikes.
struct SimRelayFaults {
    int floodReports = 0;   // other reports sent before each answer message
    int floodMessages = 0;  // answer messages preceded by the flood
    int oversize = 0;       // answer messages preceded by a carrier report whose count is above 28
};

// Named presets of the state (per model).
SimCameraState simModelPtzV2();     // V2 gimbal camera
SimCameraState simModelWebcamV2();  // V2 camera without gimbal
SimCameraState simModelV1();        // V1 camera
SimCameraState simModelLegacy();    // legacy fixed-report camera
// Fill-light cameras 0x0125 (reports its fill light under LED id 0, limit follows the
// supply), 0x0129 and 0x012D (colour types, palette and favourites), and the colour-LED
// camera 0x00E1. Other ids give the generic V2 webcam.
SimCameraState simModelLight(uint16_t productId);

class SimHidCamera : public std::enable_shared_from_this<SimHidCamera> {
public:
    explicit SimHidCamera(SimCameraState state);

    // Installs this camera as the device's reply handler.
    void attach(const std::shared_ptr<SimHidDevice>& device);

    std::vector<SimHidRequest> requests() const;
    void clearRequests();
    SimCameraState state() const;
    void setState(const SimCameraState& state);
    // The version word a sub-device's version query answers.
    void setVersion(uint8_t subDevice, uint16_t version);
    // Replies of the next count requests are withheld.
    void muteNextReplies(int count);
    // Replies to the next count requests with this head (V2 and legacy: 4 bytes, the
    // type byte whole; V1: 3) are withheld; count < 0 silences the head for good.
    void muteHead(const Bytes& head, int count);

    // Messages the camera sends on its own through the attached device: the HID status
    // (its channel is open), a posture change and, while the object-track report
    // switch is on, the tracking state in the object-track query's layout.
    void announceHidStatus();
    void reportPosture(uint8_t posture);
    bool reportObjectTrack();
    // An SD recording error (09 0A 00 06) the camera reports of its own accord.
    void reportSdRecordError(uint8_t error);
    // The soft-limit state of an axis (0: the whole gimbal), as its query answers it.
    void reportSoftLimit(uint8_t axis);
    // Clock (milliseconds) the motors move on; without one they never move over time.
    void setClock(std::function<int64_t()> nowMs);
    // Called with each whole command once it is answered, outside the camera's lock.
    void setRequestObserver(std::function<void(const SimHidRequest&)> observer);

    // Sub-chip boot loaders behind the carrier relay (0x09 0x1F reports): chip 2 the
    // audio chip, 3 the motor MCU. A start-target command for a chip (09 49 00 01,
    // 09 69 00 01) answered with success points the relay at that chip and restarts its
    // boot loader; the end-target command (09 .. 00 04) ends the relay.
    void setBootLoader(uint8_t chip, std::shared_ptr<SimBootLoader> loader);
    std::shared_ptr<SimBootLoader> bootLoader(uint8_t chip) const;
    uint8_t relayTarget() const;
    void setRelayFaults(const SimRelayFaults& faults);
    // Carrier reports the relay took from the host.
    size_t relayedReports() const;

    // Reports the camera sends for one message with the given head (V2: 4 bytes, V1: 3).
    static std::vector<Bytes> encodeV2(const Bytes& head, const Bytes& payload);
    static std::vector<Bytes> encodeV1(const Bytes& head, const Bytes& payload);

    // Handler body: one host report in, reports out.
    std::vector<Bytes> onReport(const Bytes& report);

private:
    // onReport under the lock; the delayed-reply path releases it.
    std::vector<Bytes> answerReport(const Bytes& report, std::unique_lock<std::mutex>& lock);
    struct Partial {
        Bytes head;
        uint16_t total = 0;
        uint8_t lastIndex = 0;
        Bytes payload;
        bool active = false;
        // Takes report `index` (n payload bytes at `from`) of a payload of `size` bytes under
        // `reportHead`; true once the payload is whole. A report out of order drops what was
        // gathered.
        bool take(const Bytes& reportHead, uint8_t index, uint16_t size, Bytes::const_iterator from, size_t n);
    };
    // Answer a decoded request through the family tables (VnSimHidFamilies.h).
    std::vector<Bytes> dispatchV2(SimHidRequest& request);
    std::vector<Bytes> dispatchV1(SimHidRequest& request);
    Bytes dispatchLegacy(SimHidRequest& request);

    void sendOwn(const std::vector<Bytes>& reports);
    std::vector<Bytes> relay(const Bytes& report);
    void noteUpgradeTarget(const SimHidRequest& request);

    mutable std::mutex mutex_;
    std::weak_ptr<SimHidDevice> device_;
    SimCameraState s_;
    Partial v2_, v1_;
    std::vector<SimHidRequest> requests_;
    int mute_ = 0;
    std::map<Bytes, int> mutedHeads_;
    std::function<int64_t()> clock_;
    std::function<void(const SimHidRequest&)> observer_;
    std::map<uint8_t, std::shared_ptr<SimBootLoader>> loaders_;
    uint8_t relayTarget_ = 0;
    SimRelayFaults relayFaults_;
    size_t relayed_ = 0;
};

// Where a motor is at s.nowMs.
float simMotorCurrent(const SimCameraState& s, uint8_t axis);
// Whether an axis (0: any axis) is beyond its soft limit at s.nowMs.
bool simSoftLimitReached(const SimCameraState& s, uint8_t axis);

}  // namespace vn::sim
