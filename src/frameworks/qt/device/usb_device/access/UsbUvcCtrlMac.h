/*
 * Declares the macOS implementation of the camera control interface. An object holds only a
 * location id; the methods that reach the camera look up the shared helper by that id on each
 * call. Two objects with the same id therefore work on the same helper and are serialised by its
 * mutex, and the object itself needs no lock.
 */
#pragma once

// The camera controls of one USB camera, by its location id. Nothing touches the camera
// until the first call; the per-camera helper lives in UsbUvcMacCache until an object of
// that location id is destroyed.

#include "UsbUvcCtrl.h"

class UsbUvcCtrlMac final : public UsbUvcCtrl {
public:
    explicit UsbUvcCtrlMac(unsigned int locationId) : locationId_(locationId) {}
    // Removes the cache entry even if another object has the same location id; the next call of
    // that object makes a new helper.
    ~UsbUvcCtrlMac() override;

    unsigned int locationId() const { return locationId_; }

    // Says nothing about the camera: a missing one shows up as result -1 from a getter.
    bool isAvailable() override { return true; }
    UVCParameter getBrightness() override;
    int setBrightness(long value, bool isAuto) override;
    UVCParameter getContrast() override;
    int setContrast(long value, bool isAuto) override;
    UVCParameter getHue() override;
    int setHue(long value, bool isAuto) override;
    UVCParameter getSaturation() override;
    int setSaturation(long value, bool isAuto) override;
    UVCParameter getSharpness() override;
    int setSharpness(long value, bool isAuto) override;
    UVCParameter getGamma() override;
    int setGamma(long value, bool isAuto) override;
    UVCParameter getColorEnable() override;
    int setColorEnable(long value, bool isAuto) override;
    UVCParameter getWhiteBalance() override;
    int setWhiteBalance(long value, bool isAuto) override;
    UVCParameter getBacklightCompensation() override;
    int setBacklightCompensation(long value, bool isAuto) override;
    UVCParameter getGain() override;
    int setGain(long value, bool isAuto) override;
    UVCParameter getPowerLineFrequency() override;
    int setPowerLineFrequency(long value, bool isAuto) override;
    UVCParameter getPan() override;
    int setPan(long value, bool isAuto) override;
    UVCParameter getTilt() override;
    int setTilt(long value, bool isAuto) override;
    UVCParameter getRoll() override;
    int setRoll(long value, bool isAuto) override;
    UVCParameter getZoom() override;
    int setZoom(long value, bool isAuto) override;
    UVCParameter getExposure() override;
    int setExposure(long value, bool isAuto) override;
    UVCParameter getIris() override;
    int setIris(long value, bool isAuto) override;
    UVCParameter getFocus() override;
    int setFocus(long value, bool isAuto) override;
    int cameraReset() override;

    void setControlChangeCallback(std::function<void(UvcControlId)> callback) override;
    bool isSystemChangeMonitorSupported() override;

private:
    // Constant for the object's life, so threads can read it without a lock.
    const unsigned int locationId_;
};
