#include "UsbDeviceMac.h"

#include "UsbCommonUtils.h"
#include "VnAudioPlatform.h"
#include "VnUsbPlatform.h"

#include <cstdio>
#include <cstring>

namespace UsbDiscoveryRules {

std::string normalizeProductName(std::string name)
{
    for (char& c : name) {
        if (c == '_')
            c = '-';
    }
    return name;
}

std::string fitTextBuffer(const std::string& text)
{
    if (text.size() < kUsbTextBufferSize)
        return text;
    size_t cut = kUsbTextBufferSize - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string makeUvcUniqueId(quint32 locationId, quint16 vendorId, quint16 productId)
{
    return vn::os::usb::makeUvcUniqueId(locationId, vendorId, productId);
}

bool isOwnVirtualMic(const std::string& name)
{
    return UsbCommonUtils::stringContainsSub(name, "VANTREL Virtual");
}

bool isOwnVirtualDevice(const std::string& name, const std::string& id)
{
    return isOwnVirtualMic(name) || UsbCommonUtils::stringContainsSub(name, "VANTREL STUDIO Virtual Camera") ||
           id.rfind("VANTREL_VirtualAudio", 0) == 0;
}

namespace {
// The value of one hexadecimal digit, -1 for any other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseHex16(const std::string& text, quint16& out)
{
    if (text.empty() || text.size() > 8)
        return false;
    unsigned long v = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<unsigned long>(d);
    }
    if (v > 0xFFFF)
        return false;
    out = static_cast<quint16>(v);
    return true;
}
}  // namespace

std::optional<VnMicDevice> micFromAudioDevice(const std::string& name, quint32 objectId, const std::string& uid,
                                              const std::string& modelUid)
{
    if (name.empty() || isOwnVirtualDevice(name, uid))
        return std::nullopt;
    VnMicDevice mic(name, std::to_string(objectId));
    mic.uid = uid;
    if (uid.empty())
        return std::nullopt;
    if (!UsbCommonUtils::stringContainsSub(UsbCommonUtils::stringToLower(uid), "usb"))
        return mic;
    if (modelUid.empty())
        return std::nullopt;
    const std::vector<std::string> uidParts = UsbCommonUtils::stringSplit(uid, ':');
    if (uidParts.size() < 5)
        return std::nullopt;
    const std::vector<std::string> modelParts = UsbCommonUtils::stringSplit(modelUid, ':');
    if (modelParts.size() <= 2)
        return std::nullopt;
    // Ids that are not hexadecimal numbers leave the device out.
    if (!parseHex16(modelParts[1], mic.vendorId) || !parseHex16(modelParts[2], mic.productId))
        return std::nullopt;
    mic.serialNumber = uidParts[3];
    return mic;
}

bool isUsbMicCaptureDevice(const std::string& captureName, const std::string& uniqueId, const std::string& modelId,
                           const std::string& name, quint16 vendorId, quint16 productId,
                           const std::string& serialNumber)
{
    if (captureName != name)
        return false;
    const std::vector<std::string> uidParts = UsbCommonUtils::stringSplit(uniqueId, ':');
    if (uidParts.size() <= 3)
        return false;
    const std::vector<std::string> modelParts = UsbCommonUtils::stringSplit(modelId, ':');
    if (modelParts.size() < 3)
        return false;
    // Scanned like a hex scanner: leading hex digits, the rest ignored.
    auto scanHex = [](const std::string& text, unsigned& out) {
        unsigned v = 0;
        size_t i = 0;
        if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
            i = 2;
        const size_t start = i;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                break;
            v = v * 16 + static_cast<unsigned>(d);
        }
        out = v;
        return i > start;
    };
    unsigned vid = 0, pid = 0;
    if (!scanHex(modelParts[1], vid) || !scanHex(modelParts[2], pid))
        return false;
    return static_cast<quint16>(vid) == vendorId && static_cast<quint16>(pid) == productId &&
           uidParts[3] == serialNumber;
}

bool audioIndexMatches(const std::string& uniqueId, const std::string& modelId, const std::string& serialNumber,
                       quint16 vendorId, quint16 productId)
{
    char vid[8], pid[8];
    std::snprintf(vid, sizeof(vid), "%04X", static_cast<unsigned>(vendorId));
    std::snprintf(pid, sizeof(pid), "%04X", static_cast<unsigned>(productId));
    return UsbCommonUtils::stringContainsSub(uniqueId, serialNumber) && UsbCommonUtils::stringContainsSub(modelId, vid) &&
           UsbCommonUtils::stringContainsSub(modelId, pid);
}

}  // namespace UsbDiscoveryRules

int enumerateUsbDevices(UsbWalkCallback callback, void* context)
{
    if (!callback)
        return -1;
    std::vector<vn::os::usb::UsbWalkEntry> entries;
    if (vn::os::usb::usbBackend()->walk(entries) != 0)
        return -1;
    for (const auto& e : entries) {
        // A device without a serial number is neither listed nor reported.
        if (!e.hasSerial)
            continue;
        const std::string serial = UsbDiscoveryRules::fitTextBuffer(e.serialNumber);
        const std::string product =
            UsbDiscoveryRules::normalizeProductName(UsbDiscoveryRules::fitTextBuffer(e.productName));
        if (callback(e.vendorId, e.productId, serial.c_str(), product.c_str(), e.sessionId, e.locationId,
                     e.videoNode.c_str(), e.videoBulkTransfer, context) != 0)
            break;
    }
    return 0;
}

namespace {
struct WalkContext {
    UsbSupportedFn supported;
    UsbSupportedFn detailed;
    UsbReportUnsupportedFn reportUnsupported;
    std::unordered_set<VnUsbDevice> result;
};

int walkToSet(quint16 vid, quint16 pid, const char* serial, const char* product, quint64 sessionId, quint32 locationId,
              const char* videoNode, bool videoBulk, void* context)
{
    auto* ctx = static_cast<WalkContext*>(context);
    if (!ctx->supported(vid, pid)) {
        if (ctx->reportUnsupported)
            ctx->reportUnsupported(vid, pid, product);
        return 0;
    }
    if (ctx->detailed(vid, pid)) {
        VnUsbDevice device(vid, pid, serial, "", product);
        device.sessionId = sessionId;
        device.locationId = locationId;
        device.uvcUniqueId = UsbDiscoveryRules::makeUvcUniqueId(locationId, vid, pid);
        device.uvcPath = videoNode;
        device.isVideoBulkTransfer = videoBulk;
        ctx->result.insert(device);
    } else {
        ctx->result.insert(VnUsbDevice(vid, pid, "", "", ""));
    }
    return 0;
}
}  // namespace

std::unordered_set<VnUsbDevice> enumUvcDevicesMac(UsbSupportedFn supported, UsbSupportedFn detailed,
                                                  UsbReportUnsupportedFn reportUnsupported)
{
    WalkContext ctx{std::move(supported), std::move(detailed), std::move(reportUnsupported), {}};
    if (!ctx.supported || !ctx.detailed)
        return {};
    enumerateUsbDevices(&walkToSet, &ctx);
    return std::move(ctx.result);
}

namespace {
std::vector<vn::os::audio::AudioDeviceEntry> audioInputs()
{
    std::vector<vn::os::audio::AudioDeviceEntry> out;
    for (auto& d : vn::os::audio::audioBackend()->devices()) {
        if (d.hasInput)
            out.push_back(std::move(d));
    }
    return out;
}
}  // namespace

std::vector<quint32> getAudioInputDeviceIDs()
{
    std::vector<quint32> ids;
    for (const auto& d : audioInputs())
        ids.push_back(d.id);
    return ids;
}

std::unordered_set<VnMicDevice> getMicDeviceSet()
{
    std::unordered_set<VnMicDevice> set;
    for (const auto& d : audioInputs()) {
        if (auto mic = UsbDiscoveryRules::micFromAudioDevice(d.name, d.id, d.uid, d.modelUid))
            set.insert(*mic);
    }
    return set;
}

int getUsbMicPath(const char* name, quint16 vendorId, quint16 productId, const char* serialNumber,
                  char out[kUsbTextBufferSize])
{
    if (!name || !serialNumber || !out)
        return -1;
    for (const auto& d : audioInputs()) {
        if (UsbDiscoveryRules::isUsbMicCaptureDevice(d.name, d.uid, d.modelUid, name, vendorId, productId,
                                                     serialNumber)) {
            if (!UsbCommonUtils::stringToChar(d.uid, out, kUsbTextBufferSize))
                return -1;  // a unique id that does not fit is refused, never cut
            return 0;
        }
    }
    return -1;
}

void applyMicPathMac(VnUsbDevice& device)
{
    char buffer[kUsbTextBufferSize] = {};
    if (getUsbMicPath(device.product.c_str(), device.vendorId, device.productId, device.serialNumber.c_str(),
                      buffer) == 0)
        device.micPath = buffer;
}

int getSystemVideoIndex(const char* uniqueId)
{
    if (!uniqueId)
        return -1;
    const auto inputs = vn::os::usb::usbBackend()->videoInputs();
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].uniqueId == uniqueId)
            return static_cast<int>(i);
    }
    return -1;
}

int getSystemAudioIndex(const char* serialNumber, quint16 vendorId, quint16 productId)
{
    if (!serialNumber)
        return -1;
    const auto inputs = audioInputs();
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (UsbDiscoveryRules::audioIndexMatches(inputs[i].uid, inputs[i].modelUid, serialNumber, vendorId, productId))
            return static_cast<int>(i);
    }
    return -1;
}

int getSystemAudioIndexWithUid(const char* uid)
{
    if (!uid)
        return -1;
    const auto inputs = audioInputs();
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].uid == uid)
            return static_cast<int>(i);
    }
    return -1;
}

UsbDeviceMacMonitor::UsbDeviceMacMonitor(std::function<void(bool)> callback) : callback_(std::move(callback)) {}

UsbDeviceMacMonitor::~UsbDeviceMacMonitor()
{
    if (usb_)
        usb_->stopHotplug();
    if (audio_ && audioToken_ > 0)
        audio_->removeDevicesListener(audioToken_);
    usb_.reset();
    audio_.reset();
}

void UsbDeviceMacMonitor::startMonitoring()
{
    startUsbMonitoring();
    if (audio_)
        return;
    auto audio = vn::os::audio::audioBackend();
    const int token = audio->addDevicesListener([this] { audioDevicesChanged(this); });
    if (token > 0) {
        audio_ = std::move(audio);
        audioToken_ = token;
    }
}

void UsbDeviceMacMonitor::startUsbMonitoring()
{
    if (usb_)
        return;
    auto usb = vn::os::usb::usbBackend();
    const int rc = usb->startHotplug([this](const vn::os::usb::UsbHotplugEvent& ev) {
        if (ev.arrived)
            usbDeviceAdded(this, 1);
        else
            usbDeviceRemoved(this, 1);
    });
    if (rc != 0) {
        UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, "Failed to add matching notification for device added");
        return;
    }
    usb_ = usb;
    // Drain the devices already present, then arm the removal side.
    std::vector<vn::os::usb::UsbBusEntry> present;
    const int n = usb->listBus(present);
    usbDeviceAdded(this, n > 0 ? static_cast<unsigned>(n) : 0);
    usbDeviceRemoved(this, 0);
}

void UsbDeviceMacMonitor::report(void* refcon, unsigned count, const char* text, bool inserted)
{
    auto* self = static_cast<UsbDeviceMacMonitor*>(refcon);
    for (unsigned i = 0; i < count; ++i)
        UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, text);
    if (self && self->callback_)
        self->callback_(inserted);
}

void UsbDeviceMacMonitor::usbDeviceAdded(void* refcon, unsigned count)
{
    report(refcon, count, "Usb Device added", true);
}

void UsbDeviceMacMonitor::usbDeviceRemoved(void* refcon, unsigned count)
{
    report(refcon, count, "Usb Device removed", false);
}

int UsbDeviceMacMonitor::audioDevicesChanged(void* clientData)
{
    auto* self = static_cast<UsbDeviceMacMonitor*>(clientData);
    UsbCommonUtils::printLog(LOG_LEVEL_DEBUG, "Audio devices changed");
    if (self && self->callback_)
        self->callback_(true);
    return 0;
}
