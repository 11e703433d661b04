#pragma once

#include "UsbUvcMsgHandler.h"
#include "UvcAsyncCtrl.h"
#include "VnUsbDevice.h"

// UvcAsyncCtrl of a USB camera: every operation posts one message to the UVC worker
// and returns its answer. Any thread; source is set by the holder before posting.
class UsbUvcAsyncCtrl final : public UvcAsyncCtrl {
public:
    UsbUvcAsyncCtrl(const VnUsbDevice& device, UsbUvcMsgHandler* handler) : device_(device), handler_(handler) {}
    ~UsbUvcAsyncCtrl() override = default;

    int getBrightness() override { return post(UvcType::Get, UvcKind::Brightness, 0, false); }
    int setBrightness(qint64 value, bool isAuto) override
    {
        return post(UvcType::Set, UvcKind::Brightness, value, isAuto);
    }
    int getContrast() override { return post(UvcType::Get, UvcKind::Contrast, 0, false); }
    int setContrast(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Contrast, value, isAuto); }
    int getHue() override { return post(UvcType::Get, UvcKind::Hue, 0, false); }
    int setHue(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Hue, value, isAuto); }
    int getSaturation() override { return post(UvcType::Get, UvcKind::Saturation, 0, false); }
    int setSaturation(qint64 value, bool isAuto) override
    {
        return post(UvcType::Set, UvcKind::Saturation, value, isAuto);
    }
    int getSharpness() override { return post(UvcType::Get, UvcKind::Sharpness, 0, false); }
    int setSharpness(qint64 value, bool isAuto) override
    {
        return post(UvcType::Set, UvcKind::Sharpness, value, isAuto);
    }
    int getGamma() override { return post(UvcType::Get, UvcKind::Gamma, 0, false); }
    int setGamma(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Gamma, value, isAuto); }
    int getColorEnable() override { return post(UvcType::Get, UvcKind::ColorEnable, 0, false); }
    int setColorEnable(qint64 value, bool isAuto) override
    {
        return post(UvcType::Set, UvcKind::ColorEnable, value, isAuto);
    }
    int getWhiteBalance() override { return post(UvcType::Get, UvcKind::WhiteBalance, 0, false); }
    int setWhiteBalance(qint64 value, bool isAuto) override
    {
        return post(UvcType::Set, UvcKind::WhiteBalance, value, isAuto);
    }
    int getBacklightCompensation() override { return post(UvcType::Get, UvcKind::BacklightCompensation, 0, false); }
    int setBacklightCompensation(qint64 value, bool isAuto) override
    {
        return post(UvcType::Set, UvcKind::BacklightCompensation, value, isAuto);
    }
    int getGain() override { return post(UvcType::Get, UvcKind::Gain, 0, false); }
    int setGain(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Gain, value, isAuto); }
    int getPowerLineFrequency() override { return post(UvcType::Get, UvcKind::PowerLineFrequency, 0, false); }
    int setPowerLineFrequency(qint64 value, bool isAuto) override
    {
        return post(UvcType::Set, UvcKind::PowerLineFrequency, value, isAuto);
    }
    int getPan() override { return post(UvcType::Get, UvcKind::Pan, 0, false); }
    int setPan(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Pan, value, isAuto); }
    int getTilt() override { return post(UvcType::Get, UvcKind::Tilt, 0, false); }
    int setTilt(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Tilt, value, isAuto); }
    int getRoll() override { return post(UvcType::Get, UvcKind::Roll, 0, false); }
    int setRoll(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Roll, value, isAuto); }
    int getZoom() override { return post(UvcType::Get, UvcKind::Zoom, 0, false); }
    int setZoom(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Zoom, value, isAuto); }
    int getExposure() override { return post(UvcType::Get, UvcKind::Exposure, 0, false); }
    int setExposure(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Exposure, value, isAuto); }
    int getIris() override { return post(UvcType::Get, UvcKind::Iris, 0, false); }
    int setIris(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Iris, value, isAuto); }
    int getFocus() override { return post(UvcType::Get, UvcKind::Focus, 0, false); }
    int setFocus(qint64 value, bool isAuto) override { return post(UvcType::Set, UvcKind::Focus, value, isAuto); }

    // Copied into every request this object posts.
    UvcParamSource source = UvcParamSource::Default;

private:
    int post(UvcType type, UvcKind kind, qint64 value, bool isAuto)
    {
        return handler_->sendMsg(device_, type, kind, value, isAuto, source);
    }

    VnUsbDevice device_;
    UsbUvcMsgHandler* handler_;
};
