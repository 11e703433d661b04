#pragma once

#include <QtGlobal>

// Reads and changes the standard image and lens controls of a camera without
// waiting for it: every operation only posts a request. The value read (after a get,
// and after every set) arrives later through the owning manager's uvcParamRecvSig.
// Each operation returns 0 when the request was accepted, -1 when it was refused.
//
// Position 2k-1 is the get and 2k the set of the control whose UvcKind is k.
class UvcAsyncCtrl {
public:
    virtual ~UvcAsyncCtrl() = default;

    virtual int getBrightness() = 0;
    virtual int setBrightness(qint64 value, bool isAuto) = 0;
    virtual int getContrast() = 0;
    virtual int setContrast(qint64 value, bool isAuto) = 0;
    virtual int getHue() = 0;
    virtual int setHue(qint64 value, bool isAuto) = 0;
    virtual int getSaturation() = 0;
    virtual int setSaturation(qint64 value, bool isAuto) = 0;
    virtual int getSharpness() = 0;
    virtual int setSharpness(qint64 value, bool isAuto) = 0;
    virtual int getGamma() = 0;
    virtual int setGamma(qint64 value, bool isAuto) = 0;
    virtual int getColorEnable() = 0;
    virtual int setColorEnable(qint64 value, bool isAuto) = 0;
    virtual int getWhiteBalance() = 0;
    virtual int setWhiteBalance(qint64 value, bool isAuto) = 0;
    virtual int getBacklightCompensation() = 0;
    virtual int setBacklightCompensation(qint64 value, bool isAuto) = 0;
    virtual int getGain() = 0;
    virtual int setGain(qint64 value, bool isAuto) = 0;
    virtual int getPowerLineFrequency() = 0;
    virtual int setPowerLineFrequency(qint64 value, bool isAuto) = 0;
    virtual int getPan() = 0;
    virtual int setPan(qint64 value, bool isAuto) = 0;
    virtual int getTilt() = 0;
    virtual int setTilt(qint64 value, bool isAuto) = 0;
    virtual int getRoll() = 0;
    virtual int setRoll(qint64 value, bool isAuto) = 0;
    virtual int getZoom() = 0;
    virtual int setZoom(qint64 value, bool isAuto) = 0;
    virtual int getExposure() = 0;
    virtual int setExposure(qint64 value, bool isAuto) = 0;
    virtual int getIris() = 0;
    virtual int setIris(qint64 value, bool isAuto) = 0;
    virtual int getFocus() = 0;
    virtual int setFocus(qint64 value, bool isAuto) = 0;

protected:
    UvcAsyncCtrl() = default;
    UvcAsyncCtrl(const UvcAsyncCtrl&) = default;
    UvcAsyncCtrl& operator=(const UvcAsyncCtrl&) = default;
};
