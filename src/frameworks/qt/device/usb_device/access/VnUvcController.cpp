#include "VnUvcController.h"

#include <syslog.h>

using namespace vn::os::uvc;

#define VN_UVC_DEFINE_NAME(group, ending, name, ...) const char* const VnUvc##group##ending = name;
VN_UVC_STANDARD_ROWS(VN_UVC_DEFINE_NAME)
#undef VN_UVC_DEFINE_NAME

namespace {
#define VN_UVC_ROW(group, ending, name, kind, key, selector, type, bit) \
    {name, UvcUnitKind::kind, key, selector, type, bit},
const UvcControlRow kRows[] = {VN_UVC_STANDARD_ROWS(VN_UVC_ROW)};
#undef VN_UVC_ROW
}  // namespace

const UvcControlTable& VnUvcController::controlTable()
{
    static const UvcControlTable table(kRows, sizeof kRows / sizeof kRows[0]);
    return table;
}

VnUvcController::VnUvcController(UvcCameraIdentity identity, std::shared_ptr<UvcCameraLink> link,
                                 UvcVideoControlInfo info)
    : UvcControllerBase(controlTable(), {false, false, false}, std::move(identity), std::move(link), std::move(info))
{}

std::shared_ptr<VnUvcController> VnUvcController::uvcControllerWithService(const UvcCameraIdentity& service)
{
    std::shared_ptr<UvcCameraLink> link = linkFor(service);
    if (!link)
        return nullptr;
    UvcVideoControlInfo info;
    if (!probe(*link, {false, false, false}, &info))
        return nullptr;
    UvcCameraIdentity identity = service;
    identity.serialNumber.clear();
    identity.sessionId = 0;
    return std::shared_ptr<VnUvcController>(new VnUvcController(std::move(identity), std::move(link), std::move(info)));
}

std::vector<std::shared_ptr<VnUvcController>> VnUvcController::uvcControllers()
{
    return uvcControllersOf(&VnUvcController::uvcControllerWithService);
}

std::shared_ptr<VnUvcController> VnUvcController::uvcControllerWithLocationId(uint32_t locationId)
{
    syslog(LOG_DEBUG, "uvcControllerWithLocationId: 0x%08x", locationId);
    return uvcControllerOf([locationId](const UvcCameraIdentity& id) { return id.locationId == locationId; },
                           &VnUvcController::uvcControllerWithService);
}

std::shared_ptr<VnUvcController> VnUvcController::uvcControllerWithVendorId(uint16_t vendorId, uint16_t productId)
{
    return uvcControllerOf(
        [=](const UvcCameraIdentity& id) { return id.vendorId == vendorId && id.productId == productId; },
        &VnUvcController::uvcControllerWithService);
}

std::unique_ptr<UvcControlBase> VnUvcController::makeControl(size_t index, std::shared_ptr<const UVCType> type,
                                                             uint64_t capabilities)
{
    return std::unique_ptr<VnUvcControl>(
        new VnUvcControl(this, index, controlTable().row(index).name, std::move(type), capabilities));
}

std::shared_ptr<VnUvcControl> VnUvcController::controlWithName(const std::string& name)
{
    return std::static_pointer_cast<VnUvcControl>(controlBaseWithName(name));
}
