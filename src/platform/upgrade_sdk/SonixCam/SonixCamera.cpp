#include "SonixCamera.h"

#include "VnUsbPlatform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace sonix {

using namespace vn::os::uvc;

namespace {

constexpr uint16_t kUnit = kXuUnit;
constexpr uint8_t kSet = 0x01, kGet = 0x81;

CameraManager* makeCameraManager()
{
    return new CameraManager;
}

constinit vn::Installed<CameraManager> g_cameras{"CameraManager", &makeCameraManager};

}  // namespace

bool sonixDescriptorsMatch(const std::vector<uint8_t>& d)
{
    if (d.size() < 18 || d[0] != 18 || d[1] != 1 || d[4] != 0xEF || d[5] != 0x02)
        return false;
    size_t pos = d[0];
    // The configuration descriptor follows the device descriptor.
    if (pos + 9 > d.size() || d[pos + 1] != 2)
        return true;
    pos += d[pos];
    while (pos + 2 <= d.size()) {
        const uint8_t len = d[pos];
        if (len == 0 || pos + len > d.size())
            break;
        if (d[pos + 1] == 0x24 && len >= 3 && d[pos + 2] == 0x06)
            return len >= 20 && std::memcmp(&d[pos + 4], kSonixGuid, 16) == 0;
        pos += len;
    }
    return true;
}

Camera::Camera(std::shared_ptr<UvcCameraLink> link) : link_(std::move(link))
{
    std::copy(kAsicArchInfo[0], kAsicArchInfo[0] + 21, regs_);
    device_.cameraHandle = this;
}

void Camera::relink(std::shared_ptr<UvcCameraLink> link)
{
    if (link_ && open_)
        link_->closeInterface();
    link_ = std::move(link);
    open_ = false;
}

Camera::~Camera()
{
    if (link_ && open_)
        link_->closeInterface();
}

void Camera::setInfo(const std::string& name, uint16_t vendorId, uint16_t productId, uint32_t locationId)
{
    std::memset(device_.name, 0, sizeof device_.name);
    std::memcpy(device_.name, name.data(), std::min<size_t>(name.size(), 63));
    device_.vendorId = vendorId;
    device_.productId = productId;
    device_.locationId = locationId;
    device_.chipId = chipId_;
    device_.cameraHandle = this;
}

bool Camera::controlTransfer(uint8_t requestType, uint8_t request, uint16_t selector, uint16_t unit, uint8_t* data,
                             uint16_t length, uint32_t)
{
    if (!link_)
        return false;
    if (!open_) {
        const IOReturn s = link_->openInterface();
        if (s != kIOReturnSuccess && s != kIOReturnExclusiveAccess)
            return false;
        open_ = true;
    }
    UvcControlRequest r;
    r.bmRequestType = requestType;
    r.bRequest = request;
    r.wValue = uint16_t(selector << 8);
    r.wIndex = uint16_t(unit << 8);
    r.wLength = length;
    r.data = data;
    r.unitKind = UvcUnitKind::ExtensionUnit;
    const IOReturn status = link_->controlRequest(r);
    if (status != kIOReturnSuccess || (request != kSet && r.transferred != length)) {
        link_->closeInterface();
        open_ = false;
        return false;
    }
    return true;
}

bool Camera::xuRead(uint16_t unit, uint16_t selector, uint8_t* data, uint16_t length)
{
    return controlTransfer(0xA1, kGet, selector, unit, data, length);
}

bool Camera::xuWrite(uint16_t unit, uint16_t selector, uint8_t* data, uint16_t length)
{
    return controlTransfer(0x21, kSet, selector, unit, data, length);
}

bool Camera::isConnect()
{
    uint8_t b[4] = {};
    return xuRead(kUnit, 1, b, 4);
}

bool Camera::regRead(uint16_t address, uint8_t& value)
{
    uint8_t b[4] = {uint8_t(address), uint8_t(address >> 8), 0x00, 0xFF};
    if (!xuWrite(kUnit, 1, b, 4) || !xuRead(kUnit, 1, b, 4))
        return false;
    value = b[2];
    return true;
}

bool Camera::regWrite(uint16_t address, uint8_t value)
{
    uint8_t b[4] = {uint8_t(address), uint8_t(address >> 8), value, 0x00};
    return xuWrite(kUnit, 1, b, 4);
}

bool Camera::regReads(uint16_t address, uint8_t* data, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!regRead(uint16_t(address + i), data[i]))
            return false;
    return true;
}

bool Camera::regWrites(uint16_t address, const uint8_t* data, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!regWrite(uint16_t(address + i), data[i]))
            return false;
    return true;
}

bool Camera::regWriteMask(uint16_t address, uint8_t mask, uint8_t value)
{
    uint8_t old = 0;
    return regRead(address, old) && regWrite(address, uint8_t((old & ~mask) | (value & mask)));
}

bool Camera::enableAsicRegBit(uint16_t address, uint8_t bit)
{
    uint8_t v = 0;
    return regRead(address, v) && regWrite(address, uint8_t(v | (1u << bit)));
}

bool Camera::disableAsicRegBit(uint16_t address, uint8_t bit)
{
    uint8_t v = 0;
    return regRead(address, v) && regWrite(address, uint8_t(v & ~(1u << bit)));
}

bool Camera::romRead(uint16_t address, uint8_t* out, uint32_t length)
{
    uint8_t b[11] = {uint8_t(address), uint8_t(address >> 8), 8};
    if (!xuWrite(kUnit, 4, b, 11) || !xuRead(kUnit, 4, b, 11))
        return false;
    std::memcpy(out, b + 3, std::min<uint32_t>(length, 8));
    return true;
}

static void xu3Header(uint8_t* b, uint32_t address, bool read, uint32_t count)
{
    const uint32_t bank = std::min<uint32_t>(address >> 16, 3);
    b[0] = uint8_t(address);
    b[1] = uint8_t(address >> 8);
    b[2] = uint8_t((read ? 0x80 : 0) | (bank << 4) | count);
}

bool Camera::xu3Read(uint32_t address, uint8_t* data, uint32_t count)
{
    count = std::min<uint32_t>(count, 8);
    uint8_t b[11] = {};
    xu3Header(b, address, true, count);
    if (!xuWrite(kUnit, 3, b, 11) || !xuRead(kUnit, 3, b, 11))
        return false;
    std::memcpy(data, b + 3, count);
    return true;
}

bool Camera::xu3Write(uint32_t address, const uint8_t* data, uint32_t count)
{
    count = std::min<uint32_t>(count, 8);
    if (std::all_of(data, data + count, [](uint8_t v) { return v == 0xFF; }))
        return true;  // erased flash already holds 0xFF
    uint8_t b[11] = {};
    xu3Header(b, address, false, count);
    std::memcpy(b + 3, data, count);
    return xuWrite(kUnit, 3, b, 11);
}

bool Camera::xu6Read(uint32_t, uint8_t* data, uint32_t count)
{
    count = std::min<uint32_t>(count, 64);
    uint8_t b[64] = {};
    if (!xuRead(kUnit, 6, b, uint16_t(xu6ExactLength_ ? count : 64)))
        return false;
    std::memcpy(data, b, count);
    return true;
}

bool Camera::xu6Write(uint32_t, const uint8_t* data, uint32_t count)
{
    count = std::min<uint32_t>(count, 64);
    uint8_t b[64] = {};
    std::memcpy(b, data, count);
    return xuWrite(kUnit, 6, b, uint16_t(xu6ExactLength_ ? count : 64));
}

bool Camera::clearResForXu6()
{
    const uint8_t zeros[8] = {};
    return regWrites(0x337, zeros, 8) && regWrite(0x335, 0);
}

static bool xu6Setup(Camera& c, bool read, uint32_t start, uint32_t length, uint32_t chunk, bool a, bool b, bool exact)
{
    if (!exact && !c.clearResForXu6())
        return false;
    uint8_t blk[64] = {};
    const uint32_t end = start + length;
    for (int i = 0; i < 4; ++i) {
        blk[i] = uint8_t(start >> (8 * i));
        blk[6 + i] = uint8_t(end >> (8 * i));
    }
    blk[4] = exact ? uint8_t((read ? 0x80 : 0) | (a << 1) | b) : uint8_t(read ? 0x80 : 0x00);
    blk[5] = uint8_t(chunk);
    blk[10] = 0x0B;
    blk[11] = 0x01;
    if (exact)
        blk[12] = uint8_t(chunk >> 8);
    return c.xuWrite(kUnit, 6, blk, 64);
}

bool Camera::setReadXU6(uint32_t start, uint32_t length, uint32_t chunk, bool a, bool b)
{
    return xu6Setup(*this, true, start, length, chunk, a, b, xu6ExactLength_);
}

bool Camera::setWriteXU6(uint32_t start, uint32_t length, uint32_t chunk, bool a, bool b)
{
    return xu6Setup(*this, false, start, length, chunk, a, b, xu6ExactLength_);
}

bool Camera::getChipID(uint16_t& chipId)
{
    uint8_t v = 0;
    if (!regRead(0x101F, v))
        return false;
    if (v != 0xAA) {
        chipId = v;
        return true;
    }
    uint8_t a = 0, b = 0, c = 0;
    if (!regRead(0x80F0, a) || !regRead(0x80F1, b) || !regRead(0x80F3, c))
        return false;
    for (uint8_t id : {0x85, 0x86, 0x88, 0x89, 0x90, 0x98, 0x99}) {
        if (a == id) {
            chipId = id;
            return true;
        }
    }
    if (a == 0x00 && b == 0x02 && c == 0x24) {
        chipId = 0x200;
    } else if (a == 0x01 && b == 0x02 && c == 0x23) {
        chipId = 0x2201;
    } else if (a == 0x04 && b == 0x02 && c == 0x24) {
        chipId = 0x204;
    } else {
        return false;
    }
    return true;
}

AsicArch Camera::getChipArchType(uint16_t chipId)
{
    if (chipId == 0x200 || chipId == 0x204 || chipId == 0x2201)
        return kArch8000;
    if (chipId >= 0x200)
        return kArchNone;
    for (uint16_t id : {0x85, 0x86, 0x88, 0x89, 0x90, 0x98, 0x99})
        if (chipId == id)
            return kArch8000;
    for (uint16_t id : {0x15, 0x16, 0x22, 0x23, 0x25, 0x32, 0x33, 0x56, 0x67, 0x70, 0x71, 0x75, 0x76, 0x83, 0x87, 0x92})
        if (chipId == id)
            return kArch1000;
    return kArchNone;
}

bool Camera::getRomVersion()
{
    for (uint16_t address : kRomStringAddr) {
        uint8_t b[8] = {};
        if (!romRead(address, b, 8))
            return false;
        for (int row = 0; row < 41; ++row) {
            const RomRow& r = kRomInfos[row];
            if (r.address == address && std::memcmp(r.name, b, 4) == 0 && r.minVersion <= b[5]) {
                std::memcpy(romVersion_, b, 8);
                romIndex_ = row;
                return true;
            }
        }
    }
    int row = -1;
    if (chipId_ == 0x200)
        row = 38;
    else if (chipId_ == 0x204)
        row = 40;
    if (row < 0)
        return false;
    std::memset(romVersion_, 0, 8);
    std::memcpy(romVersion_, kRomInfos[row].name, 5);
    romVersion_[5] = kRomInfos[row].minVersion;
    romIndex_ = row;
    return true;
}

namespace {

// Clears `bit` in the GPIO output enable, sets it in the output level and reads the input.
bool gpioProbe(Camera& c, uint8_t bit, bool& high)
{
    uint8_t in = 0;
    if (!c.disableAsicRegBit(0x1007, bit) || !c.enableAsicRegBit(0x1006, bit) || !c.regRead(0x1005, in))
        return false;
    high = (in >> bit) & 1;
    return true;
}

bool strapChipId(Camera& c, uint8_t& id)
{
    uint8_t old = 0;
    if (!c.regRead(0x100A, old) || !c.regWrite(0x100A, uint8_t(old & ~0x10)) || !c.regRead(0x101F, id))
        return false;
    return c.regWrite(0x100A, old);
}

}  // namespace

bool Camera::getChipRomVersion()
{
    bool high = false;
    uint8_t id = 0;
    switch (romIndex_) {
    case 19:
        if (!strapChipId(*this, id))
            return false;
        if (id == 0x70) {
            romVersion_[2] = '0';
            romIndex_ = 18;
        }
        if (!gpioProbe(*this, 3, high))
            return false;
        if (high) {
            romVersion_[4] = '1';
            return disableAsicRegBit(0x1006, 3);
        }
        if (!gpioProbe(*this, 4, high))
            return false;
        if (high) {
            romVersion_[4] = '0';
        } else if (romIndex_ == 18) {
            romVersion_[4] = '2';
            return disableAsicRegBit(0x1006, 4);
        }
        return true;
    case 16: {
        uint8_t v = 0;
        if (!enableAsicRegBit(0x1185, 4) || !enableAsicRegBit(0x1185, 5) || !enableAsicRegBit(0x1185, 6) ||
            !regRead(0x1185, v))
            return false;
        if ((v & 0x70) == 0x70)
            romVersion_[4] = '1';
        return true;
    }
    case 21:
        if (!strapChipId(*this, id))
            return false;
        if (id == 0x80) {
            romVersion_[2] = '0';
            romIndex_ = 20;
        }
        if (!gpioProbe(*this, 3, high))
            return false;
        if (high) {
            romVersion_[4] = '1';
            return disableAsicRegBit(0x1006, 3);
        }
        romVersion_[4] = '0';
        return true;
    case 33:
        if (!regRead(0x101F, id))
            return false;
        if (id == 0x89) {
            romVersion_[2] = '9';
            return true;
        }
        if (!gpioProbe(*this, 5, high))
            return false;
        if (high) {
            romVersion_[4] = '1';
            return true;
        }
        return disableAsicRegBit(0x1006, 5);
    default: return true;
    }
}

bool Camera::setAsicArchInfo()
{
    uint8_t probe[8] = {};
    if (!romRead(0xAFF8, probe, 8))
        return false;
    uint16_t id = 0;
    if (!getChipID(id))
        return false;
    const AsicArch arch = getChipArchType(id);
    if (arch == kArchNone)
        return false;
    i2cBurst_ = id == 0x86 || id == 0x88 || id == 0x89 || id == 0x90 || id == 0x98 || id == 0x99;
    chipId_ = id;
    device_.chipId = id;
    if (!getRomVersion() || !getChipRomVersion())
        return false;
    xu6Flash_ = romIndex_ == 30 || (romIndex_ >= 32 && romIndex_ <= 40);
    xu6ExactLength_ = romIndex_ == 37 || romIndex_ == 38 || romIndex_ == 40;
    std::copy(kAsicArchInfo[arch], kAsicArchInfo[arch] + 21, regs_);
    setControlSCK_SF();
    getSerialFlashType();
    return true;
}

bool Camera::restart()
{
    if (romIndex_ == 0 || romIndex_ == 1)
        return false;
    uint8_t v = 0;
    if (!regRead(regs_[kRegRestart], v))
        return false;
    release();
    // The camera leaves the bus on this write; its answer does not count.
    regWrite(regs_[kRegRestart], uint8_t(v & ~0x01));
    if (link_ && open_) {
        link_->closeInterface();
        open_ = false;
    }
    return true;
}

void Camera::release()
{
    if (reg1200Saved_)
        regWrite(0x1200, reg1200Value_);
    if (reg8001Saved_)
        regWrite(0x8001, reg8001Value_);
    reg1200Saved_ = false;
    reg8001Saved_ = false;
}

CameraManager& CameraManager::getInstance()
{
    CameraManager* manager = g_cameras.get();
    assert(manager);
    return *manager;
}

vn::Installed<CameraManager>& CameraManager::installed()
{
    return g_cameras;
}

bool CameraManager::enumCameras()
{
    std::vector<std::unique_ptr<Camera>> old = std::move(cameras_);
    cameras_.clear();
    std::vector<vn::os::usb::UsbWalkEntry> entries;
    const auto usb = vn::os::usb::usbBackend();
    const auto uvc = uvcBackend();
    if (usb && uvc && usb->walk(entries) == 0) {
        for (const vn::os::usb::UsbWalkEntry& e : entries) {
            if (e.videoNode.empty())
                continue;
            const auto same = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<Camera>& c) {
                return c && c->device().vendorId == e.vendorId && c->device().productId == e.productId &&
                       c->device().locationId == e.locationId;
            });
            UvcCameraIdentity id;
            id.vendorId = e.vendorId;
            id.productId = e.productId;
            id.locationId = e.locationId;
            id.sessionId = e.sessionId;
            id.deviceName = e.productName;
            id.serialNumber = e.serialNumber;
            id.videoNode = e.videoNode;
            std::shared_ptr<UvcCameraLink> link = uvc->openCamera(id);
            if (!link || !sonixDescriptorsMatch(link->descriptors()))
                continue;
            if (same != old.end()) {
                (*same)->relink(std::move(link));
                cameras_.push_back(std::move(*same));
                old.erase(same);
                continue;
            }
            auto camera = std::make_unique<Camera>(std::move(link));
            if (!camera->setAsicArchInfo())
                continue;
            camera->setInfo(e.productName, e.vendorId, e.productId, e.locationId);
            cameras_.push_back(std::move(camera));
        }
    }
    return !cameras_.empty();
}

bool CameraManager::getCamears(uint32_t* count, scDevice_t* out, uint32_t capacity) const
{
    if (cameras_.empty())
        return false;
    const uint32_t n = std::min<uint32_t>(capacity, uint32_t(cameras_.size()));
    for (uint32_t i = 0; i < n; ++i)
        out[i] = cameras_[i]->device();
    if (count)
        *count = n;
    return true;
}

Camera* CameraManager::getCamera(const scDevice_t* device) const
{
    if (!device)
        return nullptr;
    for (const std::unique_ptr<Camera>& c : cameras_)
        if (c.get() == device->cameraHandle)
            return c.get();
    return nullptr;
}

}  // namespace sonix
