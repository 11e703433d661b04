#pragma once

// What the two UVC controllers share: the control table with its name tables and
// parsed types, the controller over one camera's VideoControl interface (descriptors,
// class requests, the controls made on demand) and the control with its capabilities
// and values. Each controller serialises its requests and its controls' values with
// one lock, so one camera can be used from several threads.

#include "UVCType.h"
#include "UvcDescriptorWalk.h"
#include "VnMutex.h"
#include "VnUvcPlatform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using vn::os::uvc::IOReturn;
using vn::os::uvc::UvcUnitKind;

struct UvcControlRow {
    const char* name;
    UvcUnitKind kind;
    const char* unitIdKey;
    uint8_t selector;
    const char* typeString;
    int enableBit;  // terminal or processing-unit bit; extension commands 1..9
};

inline constexpr const char* kUvcInputTerminalIdKey = "UVC_INPUT_TERMINAL_ID";
inline constexpr const char* kUvcProcessingUnitIdKey = "UVC_PROCESSING_UNIT_ID";
inline constexpr const char* kUvcExtensionCmdIdKey = "UVC_EXTENSION_Cmd_ID";

// Capability bits beyond the GET_INFO byte.
inline constexpr uint64_t kUvcCapabilityRange = 0x100;
inline constexpr uint64_t kUvcCapabilityResolution = 0x200;
inline constexpr uint64_t kUvcCapabilityDefault = 0x400;

// One table of rows and the name tables made from it, once per process.
class UvcControlTable {
public:
    UvcControlTable(const UvcControlRow* rows, size_t count);

    size_t size() const { return rows_.size(); }
    const UvcControlRow& row(size_t index) const { return rows_[index]; }
    // The row's parsed type, made at the first use; null when its string does not parse.
    std::shared_ptr<const UVCType> typeAt(size_t index) const VN_EXCLUDES(mutex_);

    const std::map<std::string, size_t>& controlMapping() const { return mapping_; }
    const std::map<std::string, int>& terminalControlEnableMapping() const { return terminal_; }
    const std::map<std::string, int>& processingUnitControlEnableMapping() const { return processing_; }
    const std::map<std::string, int>& extensionCmdControlEnableMapping() const { return extension_; }
    std::vector<std::string> controlStrings() const;
    // The row of a name; (size_t)-1 when the name is not in the mapping.
    size_t controlIndexForString(const std::string& name) const;

private:
    std::vector<UvcControlRow> rows_;
    std::map<std::string, size_t> mapping_;
    std::map<std::string, int> terminal_, processing_, extension_;
    mutable vn::Mutex mutex_;
    mutable std::vector<std::shared_ptr<const UVCType>> types_ VN_GUARDED_BY(mutex_);
    mutable std::vector<bool> parsed_ VN_GUARDED_BY(mutex_);
};

class UvcControllerBase;

class UvcControlBase {
public:
    virtual ~UvcControlBase() = default;

    bool supportsGetValue() const { return capabilities_ & 0x01; }
    bool supportsSetValue() const { return capabilities_ & 0x02; }
    bool hasRange() const { return capabilities_ & kUvcCapabilityRange; }
    bool hasStepSize() const { return capabilities_ & kUvcCapabilityResolution; }
    bool hasDefaultValue() const { return capabilities_ & kUvcCapabilityDefault; }
    uint64_t capabilities() const { return capabilities_; }
    size_t controlIndex() const { return index_; }
    const std::string& controlName() const { return name_; }

    // Reads GET_CUR first; none when that fails.
    std::optional<UVCValue> currentValue();
    // As read when the control was made; none when absent.
    std::optional<UVCValue> minimum() const { return minimum_; }
    std::optional<UVCValue> maximum() const { return maximum_; }
    std::optional<UVCValue> stepSize() const { return stepSize_; }
    std::optional<UVCValue> defaultValue() const { return defaultValue_; }

    bool readIntoCurrentValue();
    bool writeFromCurrentValue();
    bool resetToDefaultValue();
    // Scans text into the current value with the control's bounds; sends nothing.
    bool setCurrentValueFromCString(const char* text, unsigned flags);
    // Scans and, when the scan succeeds, writes (one SET_CUR), under one lock.
    // Answers whether both succeeded; *scanned tells whether the scan did.
    bool scanAndWrite(const char* text, unsigned flags, bool* scanned);

    std::string description() const;
    std::string summaryString();

protected:
    friend class UvcControllerBase;
    UvcControlBase(UvcControllerBase* parent, size_t index, std::string name, std::shared_ptr<const UVCType> type,
                   uint64_t capabilities);

    // The controller owns its controls; a control handed out keeps its controller.
    UvcControllerBase* parent_;
    const size_t index_;
    const std::string name_;
    const uint64_t capabilities_;
    // Guarded by the parent's lock.
    UVCValue current_;
    std::optional<UVCValue> minimum_, maximum_, stepSize_, defaultValue_;
};

class UvcControllerBase : public std::enable_shared_from_this<UvcControllerBase> {
public:
    virtual ~UvcControllerBase();

    const UvcControlTable& table() const { return table_; }
    const std::string& deviceName() const { return identity_.deviceName; }
    uint32_t locationId() const { return identity_.locationId; }
    uint16_t vendorId() const { return identity_.vendorId; }
    uint16_t productId() const { return identity_.productId; }
    uint16_t uvcVersion() const { return info_.uvcVersion; }
    uint8_t videoInterfaceIndex() const { return info_.interfaceNumber; }
    bool isInterfaceOpen() const VN_EXCLUDES(mutex_);
    void setIsInterfaceOpen(bool open) VN_EXCLUDES(mutex_);

    bool controlIsNotAvailable(const std::string& name) const;
    uint8_t unitIdForKey(const std::string& key) const;

    bool sendControlRequest(vn::os::uvc::UvcControlRequest& request) VN_EXCLUDES(mutex_);
    bool setData(uint8_t* buffer, uint16_t length, uint8_t selector, uint8_t unitId, UvcUnitKind kind);
    bool getData(uint8_t* buffer, uint8_t request, uint16_t length, uint8_t selector, uint8_t unitId, UvcUnitKind kind);
    bool capabilities(uint64_t* capabilities, size_t index);
    bool getLowValue(std::optional<UVCValue>* low, std::optional<UVCValue>* high, std::optional<UVCValue>* step,
                     std::optional<UVCValue>* def, uint64_t* capabilities, size_t index);
    bool getValue(UVCValue& value, size_t index);
    bool setValue(UVCValue& value, size_t index);

    // Whether the system reports control changes, and the handler (row index) that
    // gets them on a backend thread; an empty handler stops them.
    bool changeEventsSupported() VN_EXCLUDES(mutex_);
    void setChangeHandler(std::function<void(size_t row)> handler) VN_EXCLUDES(mutex_);

    std::string description() const;

    // The lock of the camera: requests, controls and their values.
    vn::RecursiveMutex& lock() const VN_RETURN_CAPABILITY(mutex_) { return mutex_; }

protected:
    struct Options {
        bool extensionUnit;     // extension-unit rows and ids
        bool requireHeader;     // no controller without the VideoControl header
        bool requireExtension;  // no controller without the vendor extension unit
    };
    UvcControllerBase(const UvcControlTable& table, Options options, vn::os::uvc::UvcCameraIdentity identity,
                      std::shared_ptr<vn::os::uvc::UvcCameraLink> link, UvcVideoControlInfo info);

    // Reads the descriptors of a camera; false when they do not give this controller.
    static bool probe(const vn::os::uvc::UvcCameraLink& link, Options options, UvcVideoControlInfo* info);
    static std::shared_ptr<vn::os::uvc::UvcCameraLink> linkFor(const vn::os::uvc::UvcCameraIdentity& identity);

    // The control of a name, made at the first request; none when unavailable.
    std::shared_ptr<UvcControlBase> controlBaseWithName(const std::string& name) VN_EXCLUDES(mutex_);
    virtual std::unique_ptr<UvcControlBase> makeControl(size_t index, std::shared_ptr<const UVCType> type,
                                                        uint64_t capabilities) = 0;
    bool isExtensionRow(size_t index) const;

    IOReturn openInterfaceLocked() VN_REQUIRES(mutex_);

    const UvcControlTable& table_;
    const Options options_;
    const vn::os::uvc::UvcCameraIdentity identity_;
    const std::shared_ptr<vn::os::uvc::UvcCameraLink> link_;
    const UvcVideoControlInfo info_;
    std::map<std::string, uint8_t> unitIds_;
    mutable vn::RecursiveMutex mutex_;
    bool isInterfaceOpen_ VN_GUARDED_BY(mutex_) = false;
    bool shouldNotCloseInterface_ VN_GUARDED_BY(mutex_) = false;
    std::map<std::string, std::unique_ptr<UvcControlBase>> controls_ VN_GUARDED_BY(mutex_);
    bool handlerInstalled_ VN_GUARDED_BY(mutex_) = false;
};

// The USB walk's entries as camera identities.
std::vector<vn::os::uvc::UvcCameraIdentity> uvcCameraIdentities();

// The controllers make (a controller class's uvcControllerWithService) opens for every
// camera of the walk, those it could not open left out.
template <class Make> auto uvcControllersOf(Make make)
{
    std::vector<decltype(make(std::declval<const vn::os::uvc::UvcCameraIdentity&>()))> out;
    for (const vn::os::uvc::UvcCameraIdentity& id : uvcCameraIdentities()) {
        if (auto controller = make(id))
            out.push_back(std::move(controller));
    }
    return out;
}
// The controller make opens for the first camera that matches, null when none does.
template <class Match, class Make>
auto uvcControllerOf(Match match, Make make) -> decltype(make(std::declval<const vn::os::uvc::UvcCameraIdentity&>()))
{
    for (const vn::os::uvc::UvcCameraIdentity& id : uvcCameraIdentities()) {
        if (match(id))
            return make(id);
    }
    return nullptr;
}
