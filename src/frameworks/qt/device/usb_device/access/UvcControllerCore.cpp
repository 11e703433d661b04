#include "UvcControllerCore.h"

#include "VnUsbPlatform.h"

#include <cstdio>
#include <cstring>

using namespace vn::os::uvc;
using vn::LockGuard;
using vn::RecursiveMutex;

UvcControlTable::UvcControlTable(const UvcControlRow* rows, size_t count)
    : rows_(rows, rows + count), types_(count), parsed_(count, false)
{
    for (size_t i = 0; i < count; ++i) {
        const UvcControlRow& r = rows_[i];
        mapping_[r.name] = i;
        if (r.kind == UvcUnitKind::CameraTerminal)
            terminal_[r.name] = r.enableBit;
        else if (r.kind == UvcUnitKind::ProcessingUnit)
            processing_[r.name] = r.enableBit;
        else if (r.kind == UvcUnitKind::ExtensionUnit)
            extension_[r.name] = r.enableBit;
    }
}

std::shared_ptr<const UVCType> UvcControlTable::typeAt(size_t index) const
{
    if (index >= rows_.size())
        return nullptr;
    vn::LockGuard<vn::Mutex> lock(mutex_);
    if (!parsed_[index]) {
        parsed_[index] = true;
        types_[index] = UVCType::uvcTypeWithCString(rows_[index].typeString);
    }
    return types_[index];
}

std::vector<std::string> UvcControlTable::controlStrings() const
{
    std::vector<std::string> names;
    for (const auto& [name, index] : mapping_)
        names.push_back(name);
    return names;
}

size_t UvcControlTable::controlIndexForString(const std::string& name) const
{
    const auto it = mapping_.find(name);
    return it == mapping_.end() ? size_t(-1) : it->second;
}

// --- control ------------------------------------------------------------------------

UvcControlBase::UvcControlBase(UvcControllerBase* parent, size_t index, std::string name,
                               std::shared_ptr<const UVCType> type, uint64_t capabilities)
    : parent_(parent), index_(index), name_(std::move(name)), capabilities_(capabilities),
      current_(*UVCValue::uvcValueWithType(std::move(type)))
{}

std::optional<UVCValue> UvcControlBase::currentValue()
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    if (!parent_->getValue(current_, index_))
        return std::nullopt;
    return current_;
}

bool UvcControlBase::readIntoCurrentValue()
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    return parent_->getValue(current_, index_);
}

bool UvcControlBase::writeFromCurrentValue()
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    return parent_->setValue(current_, index_);
}

bool UvcControlBase::resetToDefaultValue()
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    if (!defaultValue_)
        return false;
    UVCValue value = *defaultValue_;
    return parent_->setValue(value, index_);
}

bool UvcControlBase::setCurrentValueFromCString(const char* text, unsigned flags)
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    return current_.scanCString(text, flags, minimum_ ? &*minimum_ : nullptr, maximum_ ? &*maximum_ : nullptr,
                                stepSize_ ? &*stepSize_ : nullptr, defaultValue_ ? &*defaultValue_ : nullptr);
}

bool UvcControlBase::scanAndWrite(const char* text, unsigned flags, bool* scanned)
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    const bool ok = setCurrentValueFromCString(text, flags);
    if (scanned)
        *scanned = ok;
    return ok && parent_->setValue(current_, index_);
}

std::string UvcControlBase::description() const
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    char head[160];
    std::snprintf(head, sizeof head, "UVCControl[%s]@%p { capabilities: %012llx, byte-size: %lu", name_.c_str(),
                  static_cast<const void*>(this), static_cast<unsigned long long>(capabilities_),
                  static_cast<unsigned long>(current_.byteSize()));
    std::string out = head;
    if (hasRange() && minimum_ && maximum_)
        out += "; range: [" + minimum_->description() + "," + maximum_->description() + "]";
    if (stepSize_)
        out += "; step-size: " + stepSize_->description();
    if (defaultValue_)
        out += "; default-value: " + defaultValue_->description();
    return out + " }";
}

std::string UvcControlBase::summaryString()
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    std::string out = name_ + " {\n  type-description: {\n" + current_.valueType()->typeSummaryString() + "  },";
    if (minimum_)
        out += "\n  minimum: " + minimum_->stringValue();
    if (maximum_)
        out += "\n  maximum: " + maximum_->stringValue();
    if (stepSize_)
        out += "\n  step-size: " + stepSize_->stringValue();
    if (defaultValue_)
        out += "\n  default-value: " + defaultValue_->stringValue();
    if (parent_->getValue(current_, index_))
        out += "\n  current-value: " + current_.stringValue();
    return out + "\n}";
}

// --- controller ---------------------------------------------------------------------

UvcControllerBase::UvcControllerBase(const UvcControlTable& table, Options options, UvcCameraIdentity identity,
                                     std::shared_ptr<UvcCameraLink> link, UvcVideoControlInfo info)
    : table_(table), options_(options), identity_(std::move(identity)), link_(std::move(link)), info_(std::move(info))
{
    unitIds_[kUvcInputTerminalIdKey] = 1;
    unitIds_[kUvcProcessingUnitIdKey] = 2;
    if (options_.extensionUnit)
        unitIds_[kUvcExtensionCmdIdKey] = 3;
    if (info_.processingUnitId)
        unitIds_[kUvcProcessingUnitIdKey] = *info_.processingUnitId;
    if (options_.extensionUnit && info_.extensionUnitId)
        unitIds_[kUvcExtensionCmdIdKey] = *info_.extensionUnitId;
}

UvcControllerBase::~UvcControllerBase()
{
    bool installed;
    {
        LockGuard<RecursiveMutex> lock(mutex_);
        installed = handlerInstalled_;
        controls_.clear();
    }
    if (installed)
        link_->setChangeHandler(nullptr);
    setIsInterfaceOpen(false);
}

std::shared_ptr<UvcCameraLink> UvcControllerBase::linkFor(const UvcCameraIdentity& identity)
{
    if (const std::shared_ptr<UvcBackend> backend = uvcBackend())
        return backend->openCamera(identity);
    return nullptr;
}

bool UvcControllerBase::probe(const UvcCameraLink& link, Options options, UvcVideoControlInfo* info)
{
    const std::vector<uint8_t> bytes = const_cast<UvcCameraLink&>(link).descriptors();
    *info = walkVideoControlDescriptors(bytes.data(), bytes.size());
    if (!info->hasInterface)
        return false;
    if (options.requireHeader && !info->hasHeader)
        return false;
    if (options.requireExtension && !info->extensionFound)
        return false;
    if (!info->hasHeader) {
        // No header: the controller stands without control bitmaps.
        const uint8_t number = info->interfaceNumber;
        *info = UvcVideoControlInfo{};
        info->hasInterface = true;
        info->interfaceNumber = number;
    }
    return true;
}

bool UvcControllerBase::isInterfaceOpen() const
{
    LockGuard<RecursiveMutex> lock(mutex_);
    return isInterfaceOpen_;
}

IOReturn UvcControllerBase::openInterfaceLocked()
{
    const IOReturn status = link_->openInterface();
    if (status == kIOReturnSuccess) {
        isInterfaceOpen_ = true;
        shouldNotCloseInterface_ = false;
    } else if (status == kIOReturnExclusiveAccess) {
        isInterfaceOpen_ = true;
        shouldNotCloseInterface_ = true;
    }
    return status;
}

void UvcControllerBase::setIsInterfaceOpen(bool open)
{
    LockGuard<RecursiveMutex> lock(mutex_);
    if (open == isInterfaceOpen_)
        return;
    if (open) {
        openInterfaceLocked();
        return;
    }
    if (shouldNotCloseInterface_) {
        isInterfaceOpen_ = false;
        return;
    }
    if (link_->closeInterface() == kIOReturnSuccess) {
        isInterfaceOpen_ = false;
        shouldNotCloseInterface_ = false;
    }
}

bool UvcControllerBase::isExtensionRow(size_t index) const
{
    return index < table_.size() && table_.row(index).kind == UvcUnitKind::ExtensionUnit;
}

bool UvcControllerBase::controlIsNotAvailable(const std::string& name) const
{
    const size_t index = table_.controlIndexForString(name);
    if (index == size_t(-1))
        return true;
    const UvcControlRow& row = table_.row(index);
    const std::optional<std::vector<uint8_t>>* bitmap = nullptr;
    int bit = row.enableBit;
    switch (row.kind) {
    case UvcUnitKind::CameraTerminal: bitmap = &info_.terminalControls; break;
    case UvcUnitKind::ProcessingUnit: bitmap = &info_.processingUnitControls; break;
    case UvcUnitKind::ExtensionUnit:
        if (!options_.extensionUnit)
            return true;
        bitmap = &info_.extensionControls;
        bit -= 1;
        break;
    default: return true;
    }
    if (!bitmap->has_value())
        return false;
    const std::vector<uint8_t>& bytes = **bitmap;
    if (bit < 0 || size_t(bit / 8) >= bytes.size())
        return true;
    return !(bytes[size_t(bit / 8)] & (1u << (bit % 8)));
}

uint8_t UvcControllerBase::unitIdForKey(const std::string& key) const
{
    const auto it = unitIds_.find(key);
    return it == unitIds_.end() ? 0 : it->second;
}

bool UvcControllerBase::sendControlRequest(UvcControlRequest& request)
{
    LockGuard<RecursiveMutex> lock(mutex_);
    if (!isInterfaceOpen_)
        openInterfaceLocked();
    if (!isInterfaceOpen_)
        return false;
    request.transferred = 0;
    return link_->controlRequest(request) == kIOReturnSuccess;
}

namespace {
UvcControlRequest makeRequest(uint8_t type, uint8_t code, uint16_t length, uint8_t selector, uint8_t unitId,
                              uint8_t interfaceNumber, uint8_t* buffer, UvcUnitKind kind)
{
    UvcControlRequest r;
    r.bmRequestType = type;
    r.bRequest = code;
    r.wValue = uint16_t(selector << 8);
    r.wIndex = uint16_t((unitId << 8) | interfaceNumber);
    r.wLength = length;
    r.data = buffer;
    r.unitKind = kind;
    return r;
}
}  // namespace

bool UvcControllerBase::setData(uint8_t* buffer, uint16_t length, uint8_t selector, uint8_t unitId, UvcUnitKind kind)
{
    UvcControlRequest r = makeRequest(0x21, kUvcSetCur, length, selector, unitId, info_.interfaceNumber, buffer, kind);
    return sendControlRequest(r);
}

bool UvcControllerBase::getData(uint8_t* buffer, uint8_t request, uint16_t length, uint8_t selector, uint8_t unitId,
                                UvcUnitKind kind)
{
    UvcControlRequest r = makeRequest(0xA1, request, length, selector, unitId, info_.interfaceNumber, buffer, kind);
    return sendControlRequest(r);
}

bool UvcControllerBase::capabilities(uint64_t* capabilities, size_t index)
{
    if (index >= table_.size())
        return false;
    const UvcControlRow& row = table_.row(index);
    uint8_t info = 0;
    if (!getData(&info, kUvcGetInfo, 1, row.selector, unitIdForKey(row.unitIdKey), row.kind))
        return false;
    *capabilities = info;
    return true;
}

bool UvcControllerBase::getLowValue(std::optional<UVCValue>* low, std::optional<UVCValue>* high,
                                    std::optional<UVCValue>* step, std::optional<UVCValue>* def, uint64_t* capabilities,
                                    size_t index)
{
    if (index >= table_.size())
        return false;
    const UvcControlRow& row = table_.row(index);
    const uint8_t unit = unitIdForKey(row.unitIdKey);
    const auto read = [&](std::optional<UVCValue>* slot, uint8_t code) {
        if (!slot->has_value())
            return false;
        UVCValue& v = **slot;
        if (!getData(v.valuePtr(), code, uint16_t(v.byteSize()), row.selector, unit, row.kind))
            return false;
        v.valueType()->byteSwapUSBToHostEndian(v.valuePtr());
        return true;
    };
    const bool gotLow = read(low, kUvcGetMin);
    const bool gotHigh = gotLow && read(high, kUvcGetMax);
    if (gotLow && gotHigh) {
        *capabilities |= kUvcCapabilityRange;
    } else {
        low->reset();
        high->reset();
    }
    if (read(step, kUvcGetRes))
        *capabilities |= kUvcCapabilityResolution;
    else
        step->reset();
    if (read(def, kUvcGetDef))
        *capabilities |= kUvcCapabilityDefault;
    else
        def->reset();
    return true;
}

bool UvcControllerBase::getValue(UVCValue& value, size_t index)
{
    if (index >= table_.size() || isExtensionRow(index))
        return false;
    const UvcControlRow& row = table_.row(index);
    if (!getData(value.valuePtr(), kUvcGetCur, uint16_t(value.byteSize()), row.selector, unitIdForKey(row.unitIdKey),
                 row.kind))
        return false;
    value.valueType()->byteSwapUSBToHostEndian(value.valuePtr());
    return true;
}

bool UvcControllerBase::setValue(UVCValue& value, size_t index)
{
    if (index >= table_.size() || isExtensionRow(index))
        return false;
    const UvcControlRow& row = table_.row(index);
    value.byteSwapHostToUSBEndian();
    const bool ok =
        setData(value.valuePtr(), uint16_t(value.byteSize()), row.selector, unitIdForKey(row.unitIdKey), row.kind);
    value.byteSwapUSBToHostEndian();
    return ok;
}

std::shared_ptr<UvcControlBase> UvcControllerBase::controlBaseWithName(const std::string& name)
{
    LockGuard<RecursiveMutex> lock(mutex_);
    if (const auto it = controls_.find(name); it != controls_.end())
        return it->second ? std::shared_ptr<UvcControlBase>(shared_from_this(), it->second.get()) : nullptr;
    const size_t index = table_.controlIndexForString(name);
    if (index == size_t(-1))
        return nullptr;
    if (controlIsNotAvailable(name)) {
        controls_[name] = nullptr;
        return nullptr;
    }
    uint64_t caps = 0;
    if (!capabilities(&caps, index)) {
        controls_[name] = nullptr;
        return nullptr;
    }
    std::shared_ptr<const UVCType> type = table_.typeAt(index);
    if (!type) {
        // A row whose type cannot be made leaves that control unavailable.
        std::fprintf(stderr, "WARNING: unable to instantiate UVCType for description %s\n",
                     table_.row(index).typeString);
        controls_[name] = nullptr;
        return nullptr;
    }
    std::optional<UVCValue> low = UVCValue::uvcValueWithType(type), high = low, step = low, def = low;
    uint64_t withRanges = caps;
    getLowValue(&low, &high, &step, &def, &withRanges, index);
    std::unique_ptr<UvcControlBase> control = makeControl(index, type, withRanges);
    control->minimum_ = std::move(low);
    control->maximum_ = std::move(high);
    control->stepSize_ = std::move(step);
    control->defaultValue_ = std::move(def);
    UvcControlBase* raw = control.get();
    controls_[name] = std::move(control);
    return std::shared_ptr<UvcControlBase>(shared_from_this(), raw);
}

bool UvcControllerBase::changeEventsSupported()
{
    LockGuard<RecursiveMutex> lock(mutex_);
    if (!isInterfaceOpen_)
        openInterfaceLocked();
    return isInterfaceOpen_ && link_->changeEventsSupported();
}

void UvcControllerBase::setChangeHandler(std::function<void(size_t row)> handler)
{
    {
        LockGuard<RecursiveMutex> lock(mutex_);
        if (handler && !isInterfaceOpen_)
            openInterfaceLocked();
        handlerInstalled_ = bool(handler);
    }
    // Outside the lock: stopping the reports waits for a running one, which may call in.
    if (!handler) {
        link_->setChangeHandler(nullptr);
        return;
    }
    const UvcControlTable* table = &table_;
    link_->setChangeHandler([table, handler = std::move(handler)](UvcUnitKind kind, uint8_t selector) {
        for (size_t i = 0; i < table->size(); ++i) {
            if (table->row(i).kind == kind && table->row(i).selector == selector) {
                handler(i);
                return;
            }
        }
    });
}

std::string UvcControllerBase::description() const
{
    char text[256];
    const bool open = isInterfaceOpen();
    std::snprintf(text, sizeof text,
                  "UVCController@%p { \"%s\"; vendor-id=0x%04x; product-id=0x%04x; location-id=0x%08x; uvc-version: "
                  "0x%04x interface-index: %d%s }",
                  static_cast<const void*>(this), identity_.deviceName.c_str(), identity_.vendorId, identity_.productId,
                  identity_.locationId, info_.uvcVersion, info_.interfaceNumber, open ? " ; is-open" : "");
    return text;
}

std::vector<UvcCameraIdentity> uvcCameraIdentities()
{
    std::vector<UvcCameraIdentity> out;
    const std::shared_ptr<vn::os::usb::UsbBackend> usb = vn::os::usb::usbBackend();
    std::vector<vn::os::usb::UsbWalkEntry> entries;
    if (!usb || usb->walk(entries) != 0)
        return out;
    for (const vn::os::usb::UsbWalkEntry& e : entries) {
        UvcCameraIdentity id;
        id.vendorId = e.vendorId;
        id.productId = e.productId;
        id.locationId = e.locationId;
        id.sessionId = e.sessionId;
        id.deviceName = e.productName;
        id.serialNumber = e.hasSerial ? e.serialNumber : std::string();
        id.videoNode = e.videoNode;
        out.push_back(std::move(id));
    }
    return out;
}
