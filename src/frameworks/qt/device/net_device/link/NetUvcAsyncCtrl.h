#pragma once

#include "UvcAsyncCtrl.h"

#include <memory>

class VnNetDevice;

// UvcAsyncCtrl of a network camera: each operation queues one or two image commands
// on the camera's queue. -1 and nothing queued unless the camera is verified; the
// controls a network camera lacks always answer -1 (roll: 0 when verified). Read
// answers come back as NetDeviceManager::uvcParamRecvSig. Any thread.
class NetUvcAsyncCtrl final : public UvcAsyncCtrl {
public:
    explicit NetUvcAsyncCtrl(std::shared_ptr<VnNetDevice> device);
    ~NetUvcAsyncCtrl() = default;

    int getBrightness() override;
    int setBrightness(qint64 value, bool isAuto) override;
    int getContrast() override;
    int setContrast(qint64 value, bool isAuto) override;
    int getHue() override;
    int setHue(qint64 value, bool isAuto) override;
    int getSaturation() override;
    int setSaturation(qint64 value, bool isAuto) override;
    int getSharpness() override;
    int setSharpness(qint64 value, bool isAuto) override;
    int getGamma() override { return -1; }
    int setGamma(qint64, bool) override { return -1; }
    int getColorEnable() override { return -1; }
    int setColorEnable(qint64, bool) override { return -1; }
    int getWhiteBalance() override;
    int setWhiteBalance(qint64 value, bool isAuto) override;
    int getBacklightCompensation() override;
    int setBacklightCompensation(qint64 value, bool isAuto) override;
    int getGain() override;
    int setGain(qint64 value, bool isAuto) override;
    int getPowerLineFrequency() override;
    int setPowerLineFrequency(qint64 value, bool isAuto) override;
    int getPan() override { return -1; }
    int setPan(qint64, bool) override { return -1; }
    int getTilt() override { return -1; }
    int setTilt(qint64, bool) override { return -1; }
    int getRoll() override;
    int setRoll(qint64 value, bool isAuto) override;
    int getZoom() override { return -1; }
    int setZoom(qint64, bool) override { return -1; }
    int getExposure() override;
    int setExposure(qint64 value, bool isAuto) override;
    int getIris() override { return -1; }
    int setIris(qint64, bool) override { return -1; }
    int getFocus() override { return -1; }
    int setFocus(qint64, bool) override { return -1; }

private:
    bool verified() const;

    std::shared_ptr<VnNetDevice> netDevice_;
};
