#pragma once

// Per-camera access behind UsbUvcCtrlMac: a helper per location id holding the camera's
// standard-controls controller, the process-wide cache of helpers, and the flat functions
// by control. Each helper runs one get or set at a time; the cache is locked.

#include "VnMutex.h"
#include "VnUvcController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct UsbUvcMacValue {
    int32_t maxValue = 0;
    int32_t minValue = 0;
    int32_t defValue = 0;
    int32_t curValue = 0;
    bool read = false;  // the current value was read

    void setMaxValue(int32_t value) { maxValue = value; }
    void setMinValue(int32_t value) { minValue = value; }
    void setDefValue(int32_t value) { defValue = value; }
    void setCurValue(int32_t value) { curValue = value; }
};

class UsbUvcMacHelper {
public:
    static std::shared_ptr<UsbUvcMacHelper> UvcHelperWithLocationID(uint32_t locationId);
    explicit UsbUvcMacHelper(std::shared_ptr<VnUvcController> controller);

    const std::shared_ptr<VnUvcController>& uvcController() const { return controller_; }

    // field: for a value of several fields, the one to report or to set (the others
    // keep their current values).
    UsbUvcMacValue getValueWithName(const std::string& name, const char* field = nullptr) VN_EXCLUDES(mutex_);
    // Whether the scan took the value (*written: whether the camera took it).
    bool setValueWithName(const std::string& name, int32_t value, bool* written = nullptr, const char* field = nullptr)
        VN_EXCLUDES(mutex_);
    bool resetWithName(const std::string& name) VN_EXCLUDES(mutex_);
    bool supportsGetValueWithName(const std::string& name) VN_EXCLUDES(mutex_);
    bool supportsSetValueWithName(const std::string& name) VN_EXCLUDES(mutex_);
    static UsbUvcMacValue controlGetValue(VnUvcControl* control, const char* field = nullptr);

    // The same with the helper's lock already held, for a sequence of requests.
    UsbUvcMacValue getLocked(const std::string& name, const char* field) VN_REQUIRES(mutex_);
    bool setLocked(const std::string& name, int32_t value, bool* written, const char* field) VN_REQUIRES(mutex_);

    // Holds the camera for a sequence of gets and sets.
    vn::Mutex& mutex() VN_RETURN_CAPABILITY(mutex_) { return mutex_; }

private:
    const std::shared_ptr<VnUvcController> controller_;
    vn::Mutex mutex_;
};

class UsbUvcMacCache {
public:
    static UsbUvcMacCache& shared();
    // The helper of the location id, made (and kept, even without a camera) when absent.
    std::shared_ptr<UsbUvcMacHelper> getUvcHelper(int32_t locationId) VN_EXCLUDES(mutex_);
    void removeHelper(int32_t locationId) VN_EXCLUDES(mutex_);
    std::map<int32_t, std::shared_ptr<UsbUvcMacHelper>> map() const VN_EXCLUDES(mutex_);
    // Replaces every entry; the helpers left out go with their last reference.
    void setMap(std::map<int32_t, std::shared_ptr<UsbUvcMacHelper>> map) VN_EXCLUDES(mutex_);

private:
    mutable vn::Mutex mutex_;
    std::map<int32_t, std::shared_ptr<UsbUvcMacHelper>> map_ VN_GUARDED_BY(mutex_);
};

// Flat functions: gets answer whether the current value was read; sets answer 0 when the
// camera took the value, -1 otherwise.
#define VN_UVC_MAC_PLAIN(X)  \
    X(Brightness)            \
    X(Contrast)              \
    X(Hue)                   \
    X(Saturation)            \
    X(Sharpness)             \
    X(Gamma)                 \
    X(BacklightCompensation) \
    X(Gain)                  \
    X(PowerLineFrequency)    \
    X(Pan)                   \
    X(Tilt)                  \
    X(Roll)                  \
    X(Zoom)                  \
    X(Iris)

#define VN_UVC_MAC_DECLARE(Name)                                                                              \
    bool get##Name##Mac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur); \
    int set##Name##Mac(uint32_t locationId, uint32_t value);
VN_UVC_MAC_PLAIN(VN_UVC_MAC_DECLARE)
#undef VN_UVC_MAC_DECLARE

bool getWhiteBalanceMac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur,
                        long long* isAuto);
bool getExposureMac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur,
                    long long* isAuto);
bool getFocusMac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur,
                 long long* isAuto);
int setWhiteBalanceMac(uint32_t locationId, uint32_t value, uint32_t isAuto);
int setExposureMac(uint32_t locationId, uint32_t value, uint32_t isAuto);
int setFocusMac(uint32_t locationId, uint32_t value, uint32_t isAuto);
void removeUvcHelper(uint32_t locationId);
