/*
 * Reads and writes camera controls by name and keeps one helper per location id in a process-wide
 * cache. The functions at the end find the helper in the cache, take its mutex, look up the
 * control and convert between plain numbers and the control's typed value, which is handled as
 * text. The cache's lock protects the map, while a helper's mutex covers the traffic with one
 * camera. getLocked and setLocked expect the caller to hold that mutex, which lets a mode and its
 * value be handled as one step.
 */
#include "UsbUvcMac.h"

#include <cstdlib>
#include <cstring>

using vn::LockGuard;
using vn::Mutex;

namespace {

// Text of one field of a value (the whole value when field is null).
std::string textOf(const UVCValue& value, const char* field)
{
    if (!field)
        return value.stringValue();
    const std::shared_ptr<const UVCType>& type = value.valueType();
    const long index = type->indexOfFieldWithName(field);
    if (index < 0)
        return {};
    // A type with just this one field is built to format the bytes at the field's offset, so the
    // text holds the bare value without the other fields.
    const auto single = UVCType::uvcTypeWithFieldNamesAndTypes({{field, type->fieldTypeAtIndex(size_t(index))}});
    return single ? single->stringFromBuffer(value.valuePtr() + type->offsetToFieldAtIndex(size_t(index))) : "";
}

// Reads the number at the start of the text and ignores what follows: "12 units" gives 12. Text
// that does not begin with a number, the empty text included, gives 0.
int32_t leadingInteger(const std::string& text)
{
    return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

// Number of a value or of one of its fields, 0 when the value is missing. With words set, "true"
// counts as 1 and "false" as 0, so an on/off control can be reported as a number.
int32_t numberOf(const std::optional<UVCValue>& value, const char* field, bool words)
{
    if (!value)
        return 0;
    const std::string text = textOf(*value, field);
    if (words && text == "true")
        return 1;
    if (words && text == "false")
        return 0;
    return leadingInteger(text);
}

}  // namespace

std::shared_ptr<UsbUvcMacHelper> UsbUvcMacHelper::UvcHelperWithLocationID(uint32_t locationId)
{
    return std::make_shared<UsbUvcMacHelper>(VnUvcController::uvcControllerWithLocationId(locationId));
}

UsbUvcMacHelper::UsbUvcMacHelper(std::shared_ptr<VnUvcController> controller) : controller_(std::move(controller)) {}

// Collects range, default and current value of a control. A missing limit or default becomes 0 and
// is not reported as an error.
UsbUvcMacValue UsbUvcMacHelper::controlGetValue(VnUvcControl* control, const char* field)
{
    UsbUvcMacValue out;
    if (!control)
        return out;
    out.setMaxValue(numberOf(control->maximum(), field, false));
    out.setMinValue(numberOf(control->minimum(), field, false));
    out.setDefValue(numberOf(control->defaultValue(), field, true));
    const std::optional<UVCValue> current = control->currentValue();
    // Only the current value decides whether the read counts as done. This flag ends up as result
    // 0 or -1 in the getters.
    out.read = current.has_value();
    out.setCurValue(numberOf(current, field, true));
    return out;
}

UsbUvcMacValue UsbUvcMacHelper::getLocked(const std::string& name, const char* field)
{
    if (!controller_)
        return {};
    // The temporary pointer from controlWithName lives until the whole expression ends, so the raw
    // pointer stays valid during the call.
    return controlGetValue(controller_->controlWithName(name).get(), field);
}

// Builds the text for the new value and lets the control scan and write it. The return value tells
// whether the text was scanned, and written whether the write succeeded, so a caller that needs to
// know if the camera took the value must look at written.
bool UsbUvcMacHelper::setLocked(const std::string& name, int32_t value, bool* written, const char* field)
{
    // Cleared first, so the early returns below report no write, and a flag reused from an earlier
    // call does not keep its old true.
    if (written)
        *written = false;
    const std::shared_ptr<VnUvcControl> control = controller_ ? controller_->controlWithName(name) : nullptr;
    if (!control)
        return false;
    std::string text = std::to_string(value);
    if (field) {
        // One field of several: the others keep their current (else default) values.
        const std::optional<UVCValue> current = control->currentValue();
        const std::optional<UVCValue>& keep = current ? current : control->defaultValue();
        // The minimum supplies the field layout when there is one, otherwise the value being kept
        // does. With neither, or with an unknown field name, nothing is written.
        const std::shared_ptr<const UVCType> type = control->minimum() ? control->minimum()->valueType()
                                                    : keep             ? keep->valueType()
                                                                       : nullptr;
        if (!type || type->indexOfFieldWithName(field) < 0)
            return false;
        // The control is written as a whole, so the text must name each field. With current values
        // pan=0 and tilt=7200, setting pan to 3600 gives {pan=3600,tilt=7200}. If there is neither
        // a current nor a default value, the other fields are set to 0.
        text.clear();
        text.push_back('{');
        for (size_t i = 0; i < type->fieldCount(); ++i) {
            const std::string& fieldName = *type->fieldNameAtIndex(i);
            if (i > 0)
                text.push_back(',');
            text.append(fieldName).push_back('=');
            text.append(fieldName == field ? std::to_string(value) : keep ? textOf(*keep, fieldName.c_str()) : "0");
        }
        text += "}";
    }
    bool scanned = false;
    // Quiet: the scanner's lines would go to standard error, which is not the log.
    const bool ok = control->scanAndWrite(text.c_str(), 0, &scanned);
    if (written)
        *written = ok;
    return scanned;
}

UsbUvcMacValue UsbUvcMacHelper::getValueWithName(const std::string& name, const char* field)
{
    LockGuard<Mutex> lock(mutex_);
    return getLocked(name, field);
}

// The lock covers both the reading of the other fields and the write. Otherwise a pan and a tilt
// set at the same time could each write back the old value of the other.
bool UsbUvcMacHelper::setValueWithName(const std::string& name, int32_t value, bool* written, const char* field)
{
    LockGuard<Mutex> lock(mutex_);
    return setLocked(name, value, written, field);
}

// Returns false for a missing controller or control as well as for a failed reset.
bool UsbUvcMacHelper::resetWithName(const std::string& name)
{
    LockGuard<Mutex> lock(mutex_);
    const auto control = controller_ ? controller_->controlWithName(name) : nullptr;
    return control && control->resetToDefaultValue();
}

bool UsbUvcMacHelper::supportsGetValueWithName(const std::string& name)
{
    LockGuard<Mutex> lock(mutex_);
    const auto control = controller_ ? controller_->controlWithName(name) : nullptr;
    return control && control->supportsGetValue();
}

bool UsbUvcMacHelper::supportsSetValueWithName(const std::string& name)
{
    LockGuard<Mutex> lock(mutex_);
    const auto control = controller_ ? controller_->controlWithName(name) : nullptr;
    return control && control->supportsSetValue();
}

UsbUvcMacCache& UsbUvcMacCache::shared()
{
    static UsbUvcMacCache cache;
    return cache;
}

// Finds or makes the helper under the lock, so two threads asking for the same id get the same
// one. The result is not null, but its controller may be, and such a helper stays cached until it
// is removed.
std::shared_ptr<UsbUvcMacHelper> UsbUvcMacCache::getUvcHelper(int32_t locationId)
{
    LockGuard<Mutex> lock(mutex_);
    std::shared_ptr<UsbUvcMacHelper>& slot = map_[locationId];
    if (!slot)
        slot = UsbUvcMacHelper::UvcHelperWithLocationID(uint32_t(locationId));
    return slot;
}

void UsbUvcMacCache::removeHelper(int32_t locationId)
{
    // Declared before the lock so that it is destroyed after it: the helper's last reference may
    // go here, and closing its controller must not hold up other users of the cache.
    std::shared_ptr<UsbUvcMacHelper> gone;
    LockGuard<Mutex> lock(mutex_);
    const auto it = map_.find(locationId);
    if (it == map_.end())
        return;
    gone = std::move(it->second);
    map_.erase(it);
}

// Returns a copy of the map. The helpers in it are shared and stay alive as long as the copy does,
// even if the cache drops them.
std::map<int32_t, std::shared_ptr<UsbUvcMacHelper>> UsbUvcMacCache::map() const
{
    LockGuard<Mutex> lock(mutex_);
    return map_;
}

void UsbUvcMacCache::setMap(std::map<int32_t, std::shared_ptr<UsbUvcMacHelper>> map)
{
    // The old helpers are released after the lock: closing a controller talks to the camera.
    LockGuard<Mutex> lock(mutex_);
    map_.swap(map);
}

namespace {

// The cache key is signed. removeUvcHelper makes the same cast, so an id from 0x80000000 upwards
// is found and removed under the same negative key.
std::shared_ptr<UsbUvcMacHelper> helperOf(uint32_t locationId)
{
    return UsbUvcMacCache::shared().getUvcHelper(int32_t(locationId));
}

// The outputs are written even when the read failed; only the return value tells whether cur is
// real.
bool fill(const UsbUvcMacValue& v, long long* min, long long* max, long long* def, long long* cur)
{
    *min = v.minValue;
    *max = v.maxValue;
    *def = v.defValue;
    *cur = v.curValue;
    return v.read;
}

bool getPlain(uint32_t locationId, const char* name, const char* field, long long* min, long long* max, long long* def,
              long long* cur)
{
    return fill(helperOf(locationId)->getValueWithName(name, field), min, max, def, cur);
}

// The status comes from written, not from the return value of setValueWithName, which only says
// that the text was scanned.
int setPlain(uint32_t locationId, const char* name, const char* field, uint32_t value)
{
    bool written = false;
    helperOf(locationId)->setValueWithName(name, int32_t(value), &written, field);
    return written ? 0 : -1;
}

// A control with an automatic mode: flags from the mode control's current value.
bool getWithAuto(uint32_t locationId, const char* name, const char* autoName, int32_t autoOn, long long* min,
                 long long* max, long long* def, long long* cur, long long* isAuto)
{
    // Held in a local declared before the lock, so the mutex is released before the helper can be
    // destroyed, even if the cache drops it meanwhile.
    const std::shared_ptr<UsbUvcMacHelper> helper = helperOf(locationId);
    // Value and mode are read under one lock, so no setter of this helper can change one between
    // the two reads. getValueWithName would try to take the same mutex again, hence getLocked.
    LockGuard<Mutex> lock(helper->mutex());
    const bool ok = fill(helper->getLocked(name, nullptr), min, max, def, cur);
    const UsbUvcMacValue mode = helper->getLocked(autoName, nullptr);
    *isAuto = mode.read && (autoOn < 0 ? mode.curValue != 0 : mode.curValue == autoOn) ? 1 : 0;
    return ok;
}

// The mode control first, then, in manual mode, the value: the status of the last write.
int setWithAuto(uint32_t locationId, const char* name, const char* autoName, int32_t autoValue, int32_t manualValue,
                uint32_t value, uint32_t isAuto)
{
    const std::shared_ptr<UsbUvcMacHelper> helper = helperOf(locationId);
    LockGuard<Mutex> lock(helper->mutex());
    bool written = false;
    // The result of this write is kept only in automatic mode. In manual mode the second call
    // clears written and sets it anew, so a failed mode switch does not show if the value was then
    // accepted.
    helper->setLocked(autoName, isAuto ? autoValue : manualValue, &written, nullptr);
    if (!isAuto)
        helper->setLocked(name, int32_t(value), &written, nullptr);
    return written ? 0 : -1;
}

}  // namespace

// Makes the getter and setter of one plain control. A null field means the control's whole value;
// Pan and Tilt name one field each of the same control, so setting one rewrites the other with its
// present value.
#define VN_UVC_MAC_DEFINE(Name, control, field)                                                              \
    bool get##Name##Mac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur) \
    {                                                                                                        \
        return getPlain(locationId, control, field, min, max, def, cur);                                     \
    }                                                                                                        \
    int set##Name##Mac(uint32_t locationId, uint32_t value)                                                  \
    {                                                                                                        \
        return setPlain(locationId, control, field, value);                                                  \
    }

VN_UVC_MAC_DEFINE(Brightness, "brightness", nullptr)
VN_UVC_MAC_DEFINE(Contrast, "contrast", nullptr)
VN_UVC_MAC_DEFINE(Hue, "hue", nullptr)
VN_UVC_MAC_DEFINE(Saturation, "saturation", nullptr)
VN_UVC_MAC_DEFINE(Sharpness, "sharpness", nullptr)
VN_UVC_MAC_DEFINE(Gamma, "gamma", nullptr)
VN_UVC_MAC_DEFINE(BacklightCompensation, "backlight-compensation", nullptr)
VN_UVC_MAC_DEFINE(Gain, "gain", nullptr)
VN_UVC_MAC_DEFINE(PowerLineFrequency, "power-line-frequency", nullptr)
VN_UVC_MAC_DEFINE(Pan, "pan-tilt-abs", "pan")
VN_UVC_MAC_DEFINE(Tilt, "pan-tilt-abs", "tilt")
VN_UVC_MAC_DEFINE(Roll, "roll-abs", nullptr)
VN_UVC_MAC_DEFINE(Zoom, "zoom-abs", nullptr)
VN_UVC_MAC_DEFINE(Iris, "iris-abs", nullptr)
#undef VN_UVC_MAC_DEFINE

bool getWhiteBalanceMac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur,
                        long long* isAuto)
{
    // -1 selects the nonzero test for the mode: 1 reads as automatic and 0 as manual, matching the
    // 1 and 0 that setWhiteBalanceMac writes.
    return getWithAuto(locationId, "white-balance-temp", "auto-white-balance-temp", -1, min, max, def, cur, isAuto);
}

bool getExposureMac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur,
                    long long* isAuto)
{
    // Here the mode is a number and only 8 counts as automatic, so a mode of 1 gives isAuto 0. The
    // 8 must stay the same as the one in setExposureMac, or a mode just set would be read back
    // wrongly.
    return getWithAuto(locationId, "exposure-time-abs", "auto-exposure-mode", 8, min, max, def, cur, isAuto);
}

bool getFocusMac(uint32_t locationId, long long* min, long long* max, long long* def, long long* cur, long long* isAuto)
{
    return getWithAuto(locationId, "focus-abs", "auto-focus", -1, min, max, def, cur, isAuto);
}

int setWhiteBalanceMac(uint32_t locationId, uint32_t value, uint32_t isAuto)
{
    return setWithAuto(locationId, "white-balance-temp", "auto-white-balance-temp", 1, 0, value, isAuto);
}

int setExposureMac(uint32_t locationId, uint32_t value, uint32_t isAuto)
{
    // An automatic call writes mode 8 and nothing else. A manual call with value 200 writes mode 1
    // and then 200.
    return setWithAuto(locationId, "exposure-time-abs", "auto-exposure-mode", 8, 1, value, isAuto);
}

int setFocusMac(uint32_t locationId, uint32_t value, uint32_t isAuto)
{
    return setWithAuto(locationId, "focus-abs", "auto-focus", 1, 0, value, isAuto);
}

void removeUvcHelper(uint32_t locationId)
{
    UsbUvcMacCache::shared().removeHelper(int32_t(locationId));
}
