#include "UVCController.h"

#include "VnUsbPlatform.h"

#include <cstring>

using namespace vn::os::uvc;
using vn::LockGuard;
using vn::RecursiveMutex;

#define VN_UVC_DEFINE_NAME(group, ending, name, ...) const char* const UVC##group##ending = name;
VN_UVC_STANDARD_ROWS(VN_UVC_DEFINE_NAME)
VN_UVC_EXTENSION_ROWS(VN_UVC_DEFINE_NAME)
#undef VN_UVC_DEFINE_NAME

namespace {

#define VN_UVC_ROW(group, ending, name, kind, key, selector, type, bit) \
    {name, UvcUnitKind::kind, key, selector, type, bit},
const UvcControlRow kRows[] = {VN_UVC_STANDARD_ROWS(VN_UVC_ROW) VN_UVC_EXTENSION_ROWS(VN_UVC_ROW)};
#undef VN_UVC_ROW

}  // namespace

const UvcControlTable& UVCController::controlTable()
{
    static const UvcControlTable table(kRows, sizeof kRows / sizeof kRows[0]);
    return table;
}

UVCController::UVCController(UvcCameraIdentity identity, std::shared_ptr<UvcCameraLink> link, UvcVideoControlInfo info)
    : UvcControllerBase(controlTable(), {true, true, true}, std::move(identity), std::move(link), std::move(info))
{}

std::shared_ptr<UVCController> UVCController::uvcControllerWithService(const UvcCameraIdentity& service)
{
    if (service.sessionId == 0)
        return nullptr;
    std::shared_ptr<UvcCameraLink> link = linkFor(service);
    if (!link)
        return nullptr;
    UvcVideoControlInfo info;
    if (!probe(*link, {true, true, true}, &info))
        return nullptr;
    return std::shared_ptr<UVCController>(new UVCController(service, std::move(link), std::move(info)));
}

std::vector<std::shared_ptr<UVCController>> UVCController::uvcControllers()
{
    return uvcControllersOf(&UVCController::uvcControllerWithService);
}

std::shared_ptr<UVCController> UVCController::uvcControllerWithLocationId(uint32_t locationId)
{
    return uvcControllerOf([locationId](const UvcCameraIdentity& id) { return id.locationId == locationId; },
                           &UVCController::uvcControllerWithService);
}

std::shared_ptr<UVCController> UVCController::uvcControllerWithVendorId(uint16_t vendorId, uint16_t productId)
{
    return uvcControllerOf(
        [=](const UvcCameraIdentity& id) { return id.vendorId == vendorId && id.productId == productId; },
        &UVCController::uvcControllerWithService);
}

bool UVCController::isConnected() const
{
    if (identity_.sessionId == 0 || !link_)
        return false;
    for (const UvcCameraIdentity& id : uvcCameraIdentities()) {
        if (id.sessionId == identity_.sessionId)
            return true;
    }
    return false;
}

std::unique_ptr<UvcControlBase> UVCController::makeControl(size_t index, std::shared_ptr<const UVCType> type,
                                                           uint64_t capabilities)
{
    return std::unique_ptr<UVCControl>(
        new UVCControl(this, index, controlTable().row(index).name, std::move(type), capabilities));
}

std::shared_ptr<UVCControl> UVCController::controlWithName(const std::string& name)
{
    return std::static_pointer_cast<UVCControl>(controlBaseWithName(name));
}

bool UVCController::getLength(UVCValue& value, size_t index)
{
    if (index >= table_.size() || isExtensionRow(index))
        return false;
    // The answer has two bytes; a value of one byte cannot hold it.
    if (value.byteSize() < 2)
        return false;
    const UvcControlRow& row = table_.row(index);
    uint8_t length[2] = {};
    if (!getData(length, kUvcGetLen, 2, row.selector, unitIdForKey(row.unitIdKey), row.kind))
        return false;
    const uint16_t host = uint16_t(length[0] | (length[1] << 8));
    std::memcpy(value.valuePtr(), &host, 2);
    return true;
}

IOReturn UVCController::transferExtensionControl(const std::string& name, uint8_t request, uint8_t* data,
                                                 uint16_t length)
{
    if (name.empty() || !data || length < 1)
        return kIOReturnBadArgument;
    if (request != kUvcSetCur && request != kUvcGetCur && request != kUvcGetLen)
        return kIOReturnBadArgument;
    if (request == kUvcGetLen && length != 2)
        return kIOReturnBadArgument;
    const size_t index = table_.controlIndexForString(name);
    if (index == size_t(-1) || std::string(table_.row(index).unitIdKey) != kUvcExtensionCmdIdKey)
        return kIOReturnBadArgument;
    if (!isConnected())
        return kIOReturnNoDevice;

    LockGuard<RecursiveMutex> lock(mutex_);
    if (!isInterfaceOpen_) {
        const IOReturn status = openInterfaceLocked();
        if (status != kIOReturnSuccess && status != kIOReturnExclusiveAccess)
            return status;
    }
    const UvcControlRow& row = table_.row(index);
    UvcControlRequest r;
    r.bmRequestType = request == kUvcSetCur ? 0x21 : 0xA1;
    r.bRequest = request;
    r.wValue = uint16_t(row.selector << 8);
    r.wIndex = uint16_t((unitIdForKey(kUvcExtensionCmdIdKey) << 8) | info_.interfaceNumber);
    r.wLength = length;
    r.data = data;
    r.unitKind = UvcUnitKind::ExtensionUnit;
    const IOReturn status = link_->controlRequest(r);
    if (status == kIOReturnSuccess && request != kUvcSetCur && r.transferred != length)
        return kIOReturnUnderrun;
    return status;
}

std::optional<UVCValue> UVCControl::currentValueLength()
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    if (!readIntoCurrentLength())
        return std::nullopt;
    return current_;
}

bool UVCControl::readIntoCurrentLength()
{
    LockGuard<RecursiveMutex> lock(parent_->lock());
    return static_cast<UVCController&>(*parent_).getLength(current_, index_);
}
