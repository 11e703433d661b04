/*
 * Builds simulated platform backends from a scenario: USB bus, UVC controls, audio, capture, HID,
 * Wi-Fi and secure store, each created when make() is asked for its interface type. The first
 * make() call after a scenario is set also logs the devices, resets the plug state and starts a
 * thread that plays the scenario's timed events. That thread and make() share the backends, the
 * per-device plug flags and the chip handles under mutex_, so an event that comes before a backend
 * exists is remembered in the flags and applied when the backend is built. Devices with a flash
 * chip are not put on the bus directly; their chip does it, and for a FIC760x a link object
 * carries the chip's comings and goings over to the HID interface. The vectors kept per device or
 * per receiver use the scenario's own index, so their order must not change while a scenario is
 * loaded.
 */
#include "VnSimScenarioBackends.h"

#include "VnAudioPlatform.h"
#include "VnCaptureInput.h"
#include "VnCapturePlatform.h"
#include "VnHidTransport.h"
#include "VnLockedAccess.h"
#include "VnNetworkPlatform.h"
#include "VnSecureStore.h"
#include "VnSimAt32Loader.h"
#include "VnSimAudioBackend.h"
#include "VnSimCapture.h"
#include "VnSimCaptureInput.h"
#include "VnSimColorLink.h"
#include "VnSimCskLoader.h"
#include "VnSimCw32Loader.h"
#include "VnSimFic760x.h"
#include "VnSimFicImage.h"
#include "VnSimHidDevice.h"
#include "VnSimSonix.h"
#include "VnSimUsbBackend.h"
#include "VnSimUvc.h"
#include "VnSimWifi.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"
#include "linux/VnPulseAudio.h"

#include <QDebug>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace vn::sim {

// The HID interface of a device with a FIC760x chip follows the chip: it leaves the bus
// with it and comes back when the chip runs again, its camera answering the version the
// chip then runs as its main chip's.
struct ScenarioChipLink {
    // Guards the link on its own, as the chip's observers call into it without taking the mutex of
    // ScenarioBackends.
    std::mutex mutex;
    // The three pointers stay null until setHid(). Until then arrive() and leave() only record the
    // version and the away flag, which setHid() applies afterwards, so the bus and the HID backend
    // can be made in either order.
    std::shared_ptr<SimHidCamera> camera;
    std::shared_ptr<SimHidDevice> device;
    std::shared_ptr<SimHidBackend> backend;
    // True from leave() to the next arrive(). It keeps a repeated leave() from removing the device
    // twice and an arrive() without a departure from adding it twice.
    bool away = false;
    // The version last reported by arrive(), or -1 as long as the chip has not run; -1 leaves the
    // camera with the version its model state gave it.
    int version = -1;

    void arrive(uint16_t v)
    {
        std::lock_guard<std::mutex> lock(mutex);
        version = v;
        if (camera)
            camera->setVersion(1, v);
        // Only a device that had left is added again. The read failure is cleared before the
        // device is added, so whoever opens it on arrival can read at once.
        if (away && device && backend) {
            device->setReadFailure(false);
            backend->addDevice(device);
        }
        away = false;
    }
    void leave()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Reads are made to fail before the device is removed, so a reader that still holds it
        // open gets an error even though the path has gone from the list.
        if (!away && device && backend) {
            device->setReadFailure(true, L"device disconnected");
            backend->removeDevice(device->info().path);
        }
        away = true;
    }
    void setHid(std::shared_ptr<SimHidCamera> c, std::shared_ptr<SimHidDevice> d, std::shared_ptr<SimHidBackend> b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        camera = std::move(c);
        device = std::move(d);
        backend = std::move(b);
        // Catches up on what the chip reported before the HID side existed: first the version,
        // then the absence.
        if (camera && version >= 0)
            camera->setVersion(1, uint16_t(version));
        if (away && device && backend) {
            device->setReadFailure(true, L"device disconnected");
            backend->removeDevice(device->info().path);
        }
    }
};

namespace {

std::wstring wide(const std::string& utf8)
{
    return QString::fromStdString(utf8).toStdWString();
}

// Starts from the state of the named model and lays the scenario's own values over it. An unknown
// hidModel ends up as the PTZ V2 model. The numeric overrides use a negative value for "not
// given", so 0 is a real setting: hidBattery 0 gives an empty battery, -1 keeps the model's.
SimCameraState modelState(const ScenarioDevice& d)
{
    // A webcam with a product id of a light model gets that model's lights.
    SimCameraState s = d.hidModel == "webcam-v2" ? simModelLight(d.productId)
                       : d.hidModel == "v1"      ? simModelV1()
                       : d.hidModel == "legacy"  ? simModelLegacy()
                                                 : simModelPtzV2();
    if (!d.serial.empty())
        s.serials[0] = d.serial;
    if (!d.product.empty())
        s.alias = d.product;
    if (d.hidBattery >= 0)
        s.battery = uint8_t(d.hidBattery);
    if (d.hidAiVersion >= 0)
        s.versions[2] = uint16_t(d.hidAiVersion);
    if (d.hidVersion >= 0)
        s.versions[0] = uint16_t(d.hidVersion);
    s.aliasRefusals = d.hidRefuseAlias;
    if (d.hidDeviceMode >= 0)
        s.deviceMode = uint8_t(d.hidDeviceMode);
    // A given list replaces the model's formats as a whole; an empty one leaves them as they are.
    if (!d.hidSdFormats.empty()) {
        s.sdFormats.clear();
        for (const ScenarioDevice::SdFormat& f : d.hidSdFormats)
            s.sdFormats.push_back({uint16_t(f.width), uint16_t(f.height), uint8_t(f.fps), f.bitrate});
    }
    if (d.hidMotorsOff)
        for (uint8_t motor : {0, 1, 2, 3})  // 0: all of them
            s.motorEnable[motor] = false;
    if (d.hidAdjustAllowed >= 0)
        s.adjustAllowed = uint8_t(d.hidAdjustAllowed);
    s.stationMac = d.hidStationMac;
    return s;
}

// A whole rate gives an exact fraction, so 30 becomes 1/30. Another rate goes through its duration
// in seconds: 29.97 is passed on as about 0.033367 s with 1000000 as the second argument.
vn::os::capture::FrameDuration durationOf(double fps)
{
    if (fps == std::floor(fps))
        return {1, int32_t(fps)};
    return vn::os::capture::FrameDuration::fromSeconds(1.0 / fps, 1000000);
}

// Describes the device as the bus lists it. The location is derived from bus and port path, the
// same way as for the chips and the capture ids, so that all of them point to the same place.
vn::os::usb::UsbWalkEntry walkEntry(const ScenarioDevice& d, uint64_t session)
{
    vn::os::usb::UsbWalkEntry e;
    e.vendorId = d.vendorId;
    e.productId = d.productId;
    e.hasSerial = !d.serial.empty();
    e.serialNumber = d.serial;
    e.productName = d.product;
    e.sessionId = session;
    e.locationId = vn::os::usb::locationIdFromPortPath(d.bus, d.ports);
    e.videoNode = d.videoNode;
    e.videoBulkTransfer = d.videoBulk;
    return e;
}

// A receiver is a USB device too: its arrival and departure reach the bus's hot-plug watch.
vn::os::usb::UsbWalkEntry walkEntry(const ScenarioRemote& r, uint64_t session)
{
    vn::os::usb::UsbWalkEntry e;
    e.vendorId = r.vendorId;
    e.productId = r.productId;
    e.sessionId = session;
    e.locationId = vn::os::usb::locationIdFromPortPath(r.bus, r.ports);
    return e;
}

// A device with a chip behind its extension unit is put on the bus by the chip.
std::shared_ptr<vn::os::usb::SimUsbBackend> makeUsb(const Scenario& s)
{
    auto usb = std::make_shared<vn::os::usb::SimUsbBackend>();
    uint64_t session = 0;
    for (const ScenarioDevice& d : s.devices) {
        // The number advances for devices with a chip too, though they are not plugged here, so it
        // follows the position in the scenario: with a chip on the second of three devices the
        // others get 1 and 3, and the first receiver gets 4.
        ++session;
        if (d.chipKind.empty())
            usb->plug(walkEntry(d, session));
    }
    for (const ScenarioRemote& r : s.remotes)
        usb->plug(walkEntry(r, ++session));
    return usb;
}

std::u16string utf16(const std::string& utf8)
{
    return QString::fromStdString(utf8).toStdU16String();
}

// How long a running FIC760x chip takes to boot into its firmware after the run command
// (one that starts in its boot ROM keeps its instant restart).
constexpr uint32_t kFicRestartMs = 1500;

// The chips of the scenario's devices, on the given bus and UVC backend.
void makeChips(const Scenario& s, const std::shared_ptr<vn::os::usb::SimUsbBackend>& usb,
               const std::shared_ptr<SimUvcBackend>& uvc, const std::vector<std::shared_ptr<ScenarioChipLink>>& links,
               std::vector<std::function<void(bool)>>* chips)
{
    // One entry for each device, empty where there is no chip. Callers test the entry before
    // calling it: true powers the chip on, false powers it off.
    chips->assign(s.devices.size(), nullptr);
    for (size_t i = 0; i < s.devices.size(); ++i) {
        const ScenarioDevice& d = s.devices[i];
        const uint32_t location = vn::os::usb::locationIdFromPortPath(d.bus, d.ports);
        if (d.chipKind == "fic760x") {
            using namespace ficimage;
            SimFicConfig config;
            config.locationId = location;
            config.videoNode = d.videoNode;
            // A zero delay applies to a chip that starts in boot mode; a running one takes the
            // full restart time.
            config.restartMs = d.chipBootMode ? 0 : kFicRestartMs;
            // The firmware's version word is the HID camera's second one (its main chip).
            if (d.hasHid) {
                // Taken from the same model state that the HID camera is built from, so both sides
                // start out with the same version. Without a HID interface or an entry 1 the
                // config's default version stays.
                const SimCameraState model = modelState(d);
                const auto it = model.versions.find(1);
                if (it != model.versions.end())
                    config.firmwareVersion = it->second;
            }
            auto chip = std::make_shared<SimFic760xChip>(config);
            chip->connect(usb, uvc);
            if (d.chipBootMode) {
                // Only the model's device descriptor in the descriptor block.
                std::vector<uint8_t> block(96, 0xFF);
                // The descriptor starts at offset 64 of the block: length 18 and type 1, as USB
                // defines a device descriptor. Vendor and product id lie 8 and 10 bytes into it,
                // hence 72 and 74, low byte first. The rest of the block stays 0xFF.
                block[64] = 18;
                block[65] = 1;
                le16(block, 72, d.vendorId);
                le16(block, 74, d.productId);
                chip->writeFlash(config.descriptorAddress, block);
            } else {
                // Running: a whole firmware of that version with the device's descriptor block.
                BlockLayout layout;
                layout.vendorId = d.vendorId;
                layout.productId = d.productId;
                layout.serial = utf16(d.serial);
                if (!d.product.empty())
                    layout.product = utf16(d.product);
                for (const Section& section : imageSections(firmwareImage(uint16_t(config.firmwareVersion), layout)))
                    chip->writeFlash(section.address, section.bytes);
            }
            // Eight hex digits and the terminator, vendor id first: ids 0x1234 and 0x00ab give
            // "123400ab". Written after the firmware sections, so it stands where a section covers
            // the same address.
            char sign[16];
            std::snprintf(sign, sizeof sign, "%04x%04x", d.vendorId, d.productId);
            chip->writeFlash(0x55000, customerMemory(sign));
            chip->setBootBlockValid(!d.chipBootMode);
            const std::shared_ptr<ScenarioChipLink> link = i < links.size() ? links[i] : nullptr;
            const QString serial = QString::fromStdString(d.serial);
            // The observers are set before powerOn(), so that the first start is reported as well.
            // They hold the link by shared pointer, which keeps it alive for as long as the chip
            // can call them.
            chip->setRunObserver([link, serial](uint32_t version) {
                qInfo().noquote() << QStringLiteral("[sim] fic760x %1 runs firmware version 0x%2")
                                         .arg(serial)
                                         .arg(version, 4, 16, QLatin1Char('0'));
                if (link)
                    link->arrive(uint16_t(version));
            });
            chip->setLeaveObserver([link, serial] {
                qInfo().noquote() << QStringLiteral("[sim] fic760x %1 leaves the bus").arg(serial);
                if (link)
                    link->leave();
            });
            chip->setFaults(d.chipFaults);
            chip->powerOn();
            (*chips)[i] = [chip](bool on) { on ? chip->powerOn() : chip->powerOff(); };
        } else if (d.chipKind == "sonix") {
            // A chip with the 64-byte flash window, which reaches the whole flash. With its
            // firmware committed it shows the model's ids, as the maker's webcams do.
            SimSonixConfig config;
            config.romString = "276R0";
            config.locationId = location;
            config.vendorId = d.vendorId;
            config.productId = d.productId;
            config.videoNode = d.videoNode;
            if (!d.product.empty())
                config.product = d.product;
            if (!d.serial.empty())
                config.serial = d.serial;
            // The flash contents, lock behaviour and faults below are all in place before
            // powerOn(), so the chip starts with them.
            auto camera = std::make_shared<SimSonixCamera>(config);
            camera->connect(usb, uvc);
            camera->setReg(kSimSonixLockRegister, uint8_t(d.chipLockRegister));
            camera->refuseLockWrites(d.chipRefuseLocks);
            // The serial comes from the config and not from the scenario, so a device without one
            // is logged under the config's default.
            camera->setLockObserver([serial = QString::fromStdString(config.serial)](uint8_t value, bool taken) {
                qInfo().noquote() << QStringLiteral("[sim] sonix %1 lock register write 0x%2 %3")
                                         .arg(serial)
                                         .arg(value, 2, 16, QLatin1Char('0'))
                                         .arg(taken ? QStringLiteral("taken") : QStringLiteral("ignored"));
            });
            // The model's ids at 0x40040; a committed word at 0x160 unless in upgrade mode.
            std::vector<uint8_t> ids(4);
            ficimage::le16(ids, 0, d.vendorId);
            ficimage::le16(ids, 2, d.productId);
            camera->writeFlash(0x40040, ids);
            // The package serial number (12 bytes at 0x40000), as the maker's webcams carry it.
            if (!d.serial.empty()) {
                // Always twelve bytes: a shorter serial is padded with zeros, a longer one is cut.
                // Five characters leave seven zero bytes, and of fifteen the last three are
                // dropped.
                std::vector<uint8_t> sn(12, 0);
                std::copy_n(d.serial.begin(), std::min<size_t>(d.serial.size(), sn.size()), sn.begin());
                camera->writeFlash(0x40000, sn);
            }
            if (!d.chipBootMode)
                camera->writeFlash(0x160, {'S', 'N', 'X', 'W'});
            camera->setFaults(d.chipFaults);
            camera->powerOn();
            (*chips)[i] = [camera](bool on) { on ? camera->powerOn() : camera->powerOff(); };
        }
    }
}

// The audio device id of device i's microphone (0: none).
uint32_t micIdOf(const Scenario& s, size_t i)
{
    if (!s.devices[i].hasMicrophone)
        return 0;
    uint32_t id = 0;
    for (size_t k = 0; k <= i; ++k)
        id += s.devices[k].hasMicrophone ? 1 : 0;
    return id;
}

// Used both when the backend is built and on a plug event, so a returning microphone has the same
// id, name and ids as the first time. Without a name of its own it takes the product name.
void addMic(SimAudioBackend& audio, const Scenario& s, size_t i)
{
    const ScenarioDevice& d = s.devices[i];
    audio.addUsbMic(micIdOf(s, i), d.micName.empty() ? d.product : d.micName, d.vendorId, d.productId, d.serial,
                    d.micSource);
}

// Each camera of the scenario answers with a webcam's control table.
std::shared_ptr<SimUvcBackend> makeUvc(const Scenario& s)
{
    auto uvc = std::make_shared<SimUvcBackend>();
    for (const ScenarioDevice& d : s.devices) {
        if (d.videoNode.empty())
            continue;
        auto camera = SimUvcCamera::webcam();
        for (const ScenarioControl& c : d.videoControls) {
            // Unit 1 is the camera terminal; any other number is taken as the processing unit.
            const auto kind = c.unit == 1 ? UvcUnitKind::CameraTerminal : UvcUnitKind::ProcessingUnit;
            std::optional<SimUvcControl> control = camera->control(kind, c.selector);
            // A control the webcam already has keeps its width and its resolution, and only its
            // range and values are replaced. A new one is two bytes wide with a resolution of 1.
            const size_t width = control ? control->current.size() : 2;
            if (!control) {
                control = SimUvcControl{};
                control->resolution = simLe(1, width);
            }
            control->minimum = simLe(c.minimum, width);
            control->maximum = simLe(c.maximum, width);
            control->defaultValue = simLe(c.defaultValue, width);
            // The current value starts out at the default, so a reader sees an untouched control.
            control->current = simLe(c.defaultValue, width);
            camera->setControl(kind, c.selector, *control);
        }
        if (d.videoLogControls)
            camera->setSetObserver([serial = QString::fromStdString(d.serial)](const SimUvcRequest& r) {
                // One-byte controls are unsigned, wider ones signed little-endian.
                int64_t value = 0;
                // Runs from the last byte to the first, as the first one is the lowest. The bytes
                // F6 FF build up to 0xFF and then 0xFFF6, which the cast to 16 bits below turns
                // into -10; a single F6 stays 246.
                for (size_t i = r.data.size(); i-- > 0;)
                    value = (value << 8) | r.data[i];
                if (r.data.size() == 2)
                    value = int16_t(value);
                else if (r.data.size() == 4)
                    value = int32_t(value);
                static const char* const kUnits[] = {"?", "CT", "PU", "XU"};
                // A kind beyond the table is logged as "?" instead of reading past its end.
                const int unit = int(r.kind) <= 3 ? int(r.kind) : 0;
                qInfo().noquote() << QStringLiteral("[sim] uvc %1 set %2 0x%3 value %4")
                                         .arg(serial, QLatin1String(kUnits[unit]))
                                         .arg(r.selector, 2, 16, QLatin1Char('0'))
                                         .arg(value);
            });
        uvc->addCamera(d.videoNode, camera);
    }
    return uvc;
}

std::shared_ptr<SimAudioBackend> makeAudio(const Scenario& s)
{
    auto audio = std::make_shared<SimAudioBackend>();
    for (size_t i = 0; i < s.devices.size(); ++i) {
        if (s.devices[i].hasMicrophone)
            addMic(*audio, s, i);
    }
    return audio;
}

// Lists the devices that have a video node, whatever their plug state. Each frame rate becomes a
// range whose shortest and longest duration are equal, so the format offers fixed rates and no
// span between them.
std::shared_ptr<void> makeCapture(const Scenario& s)
{
    auto capture = std::make_shared<vn::os::capture::SimCaptureBackend>();
    std::vector<std::shared_ptr<vn::os::capture::CaptureDevice>> devices;
    for (const ScenarioDevice& d : s.devices) {
        if (d.videoNode.empty())
            continue;
        std::vector<vn::os::capture::VideoFormat> formats;
        for (const ScenarioFormat& f : d.formats) {
            vn::os::capture::VideoFormat vf{f.width, f.height, f.fourcc, {}};
            for (double fps : f.fps)
                vf.ranges.push_back({durationOf(fps), durationOf(fps)});
            formats.push_back(std::move(vf));
        }
        auto device =
            std::make_shared<vn::os::capture::SimCaptureDevice>(d.product.empty() ? d.videoNode : d.product, formats);
        // The first format at its first rate is active from the start. A device without formats is
        // listed with no active format set.
        if (!formats.empty()) {
            device->setActiveFormatIndex(0);
            const auto& range = formats.front().ranges.front();
            device->setActiveDurations(range.minFrameDuration, range.maxFrameDuration);
        }
        devices.push_back(std::move(device));
    }
    capture->setDevices(std::move(devices));
    return capture;
}

// Each camera delivers generated frames (a stalling one nothing), each microphone a tone.
std::shared_ptr<void> makeCaptureInput(const Scenario& s)
{
    auto input = std::make_shared<vn::os::capture::SimCaptureInputBackend>();
    // A bus of its own is built just to read the video inputs and is dropped afterwards, so this
    // works whether or not the USB backend has been made. It holds no chip devices, which is why
    // the loop below adds those.
    auto videos = std::static_pointer_cast<vn::os::usb::UsbBackend>(makeUsb(s))->videoInputs();
    // A committed Sonix chip's or a running FIC760x chip's camera too, under the ids it shows, in the bus's order.
    for (const ScenarioDevice& d : s.devices) {
        if ((d.chipKind == "sonix" || d.chipKind == "fic760x") && !d.chipBootMode && !d.videoNode.empty())
            videos.push_back({vn::os::usb::makeUvcUniqueId(vn::os::usb::locationIdFromPortPath(d.bus, d.ports),
                                                           d.vendorId, d.productId),
                              d.videoNode});
    }
    // Shorter node names come first, so /dev/video2 precedes /dev/video10, which a plain text
    // comparison would turn around. The chip cameras, appended at the end, fall into their places
    // here.
    std::stable_sort(videos.begin(), videos.end(), [](const auto& a, const auto& b) {
        return a.node.size() != b.node.size() ? a.node.size() < b.node.size() : a.node < b.node;
    });
    for (const auto& v : videos) {
        // Inputs are matched back to their device by node, since a video input carries no scenario
        // index. Stalling is checked first: a device that both stalls and flashes delivers
        // nothing.
        const auto stalls = std::find_if(s.devices.begin(), s.devices.end(), [&v](const ScenarioDevice& d) {
            return d.videoStalls && d.videoNode == v.node;
        });
        const auto flashes = std::find_if(s.devices.begin(), s.devices.end(), [&v](const ScenarioDevice& d) {
            return d.flashBeep && d.videoNode == v.node;
        });
        if (stalls == s.devices.end()) {
            if (flashes != s.devices.end())
                input->addFlashCamera(v.uniqueId);
            else
                input->addCamera(v.uniqueId);
            continue;
        }
        // Nothing is ever pushed: each read waits until the reader gives up.
        auto source = std::make_shared<vn::os::capture::SimScriptedSource>(1920, 1080);
        source->setBlocking(true);
        input->addScriptedCamera(v.uniqueId, std::move(source));
    }
    for (const auto& m : std::static_pointer_cast<vn::os::audio::AudioBackend>(makeAudio(s))->devices()) {
        // The microphone is matched by the same uid the audio backend lists, built from ids,
        // serial and source, so the beep goes with the camera that flashes.
        const bool beeps = std::any_of(s.devices.begin(), s.devices.end(), [&m](const ScenarioDevice& d) {
            return d.flashBeep && d.hasMicrophone &&
                   m.uid == vn::os::audio::makeUsbAudioUid(d.vendorId, d.productId, d.serial, d.micSource);
        });
        if (beeps)
            input->addBeepMicrophone(m.uid);
        else
            input->addMicrophone(m.uid);
    }
    return input;
}

QString hexBytes(const Bytes& bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex(' '));
}

std::string describe(const ScenarioDevice& d)
{
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", d.vendorId, d.productId);
    std::string text =
        std::string(ids) + " \"" + d.product + "\" serial " + d.serial + " at " + std::to_string(d.bus) + "-" + d.ports;
    if (!d.videoNode.empty())
        text += ", camera " + d.videoNode;
    if (d.hasHid)
        text += ", HID " + d.hidModel;
    if (d.hasMicrophone)
        text += ", microphone " + d.micSource;
    if (!d.chipKind.empty())
        text += ", chip " + d.chipKind + (d.chipBootMode ? " in boot mode" : "");
    return text;
}

std::string describe(const ScenarioRemote& r)
{
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", r.vendorId, r.productId);
    return std::string(ids) + " remote receiver at " + std::to_string(r.bus) + "-" + r.ports;
}

}  // namespace

ScenarioBackends::ScenarioBackends(Scenario scenario) : scenario_(std::move(scenario)) {}

ScenarioBackends::~ScenarioBackends()
{
    stopEvents();
}

// Ends the event thread and waits for it; a second call, or one with no thread running, does no
// harm. The caller must not hold mutex_: the thread needs it to see stop_ and leave its loop, so
// the join would never return. The destructor relies on this too, as destroying a thread that has
// not been joined ends the program.
void ScenarioBackends::stopEvents()
{
    {
        // The flag is set under the mutex, so it cannot change between the thread's check of it
        // and the start of its wait, where the wake-up would be lost.
        LockGuard<Mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (events_.joinable())
        events_.join();
}

VN_LOCKED_GETTER(std::vector<std::shared_ptr<SimColorLink>> ScenarioBackends::colorLinks, mutex_, colorLinks_)

VN_LOCKED_GETTER(size_t ScenarioBackends::eventsDone, mutex_, eventsDone_)

void ScenarioBackends::runEvents()
{
    // Event times count from here, that is from the first make() call of the scenario and not from
    // its loading.
    const auto start = std::chrono::steady_clock::now();
    // With VN_SIM_EVENT_GATE set, event i (from 0) comes once the file named by the
    // variable's value followed by i exists, instead of at its time: a test orders the
    // events after what the program has done.
    const QString gate = qEnvironmentVariable("VN_SIM_EVENT_GATE");
    UniqueLock lock(mutex_);
    // Events run strictly in list order, and each pass checks everything anew, as a wait may end
    // early. Of two events at 500 and 200 ms, the second runs right after the first at 500 ms. The
    // waits release the mutex, so make() and the getters can work meanwhile; it is held while an
    // event is applied.
    while (!stop_ && eventsDone_ < scenario_.events.size()) {
        const ScenarioEvent event = scenario_.events[eventsDone_];
        if (!gate.isEmpty()) {
            // With the value /tmp/ev the first event waits for /tmp/ev0 and the next for /tmp/ev1.
            // Nothing signals a new file, hence the look every 20 ms; stopEvents() still wakes the
            // wait at once.
            if (!QFileInfo::exists(gate + QString::number(eventsDone_))) {
                wake_.wait_for(lock.native(), std::chrono::milliseconds(20));
                continue;
            }
        } else if (const auto due = start + std::chrono::milliseconds(event.atMs);
                   std::chrono::steady_clock::now() < due) {
            wake_.wait_until(lock.native(), due);
            continue;
        }
        apply(event);
        // Counted after the event has been applied, also when it had no effect, so a reader of the
        // count never sees an event that is still under way.
        ++eventsDone_;
    }
}

// Runs on the event thread with mutex_ held by runEvents(), so the backends cannot be replaced
// meanwhile. Backends that do not exist yet are skipped; the plug flag set here tells make() about
// the change later.
void ScenarioBackends::apply(const ScenarioEvent& e)
{
    // A key other than 0 makes this a key event, and its index then counts receivers. It is
    // dropped if the receiver is unplugged or the HID backend has not been made. Key 5 pressed
    // goes out as 09 03 04 00 00 01 00 01 05.
    if (e.key != 0) {
        // The receiver's key report, one frame of the V2 wire: 09 03 04, 00 down or 01 up,
        // frame index 0, total length 1, payload length 1, the key.
        if (e.index >= remotePlugged_.size() || !remotePlugged_[e.index] || !remoteHid_[e.index])
            return;
        qInfo().noquote() << "[sim] event at" << e.atMs << "ms: key" << e.key << (e.keyDown ? "down" : "up")
                          << QString::fromStdString(describe(scenario_.remotes[e.index]));
        remoteHid_[e.index]->sendReport(
            {0x09, 0x03, 0x04, uint8_t(e.keyDown ? 0x00 : 0x01), 0, 1, 0, 1, uint8_t(e.key)});
        return;
    }
    std::vector<bool>& plugged = e.remote ? remotePlugged_ : devicePlugged_;
    // An index beyond the list is ignored, and so is a plug or unplug that changes nothing.
    // Everything starts plugged in, so a first plug event without an unplug before it does
    // nothing.
    if (e.index >= plugged.size() || plugged[e.index] == e.plug)
        return;
    plugged[e.index] = e.plug;
    const std::string what = e.remote ? describe(scenario_.remotes[e.index]) : describe(scenario_.devices[e.index]);
    qInfo().noquote() << "[sim] event at" << e.atMs << "ms:" << (e.plug ? "plug" : "unplug")
                      << QString::fromStdString(what);
    if (e.remote) {
        // The HID interface changes before the bus tells of it, as the refresh then reads it.
        const ScenarioRemote& r = scenario_.remotes[e.index];
        if (hid_ && remoteHid_[e.index]) {
            if (e.plug)
                hid_->addDevice(remoteHid_[e.index]);
            else
                hid_->removeDevice(remoteHid_[e.index]->info().path);
        }
        // Plugging in again uses 1000 plus the event's index as session id, so event 2 gives 1002.
        // That differs from the small number the receiver had at the start and tells the two
        // connections apart.
        if (usb_) {
            if (e.plug)
                usb_->plug(walkEntry(r, 1000 + eventsDone_));
            else
                usb_->unplug(r.vendorId, r.productId, std::string());
        }
        return;
    }
    const ScenarioDevice& d = scenario_.devices[e.index];
    // Unplugged, the opened HID interface fails its reads as a real one does (a FIC760x
    // chip's device: its chip takes it along).
    const bool chipTakesHid = e.index < chipLinks_.size() && chipLinks_[e.index];
    // The same device object is removed and added again, so its camera keeps its state across an
    // unplug. As with receivers, this comes before the bus reports the change.
    if (hid_ && deviceHid_[e.index] && !chipTakesHid) {
        deviceHid_[e.index]->setReadFailure(!e.plug, L"device disconnected");
        if (e.plug)
            hid_->addDevice(deviceHid_[e.index]);
        else
            hid_->removeDevice(deviceHid_[e.index]->info().path);
    }
    if (audio_ && d.hasMicrophone) {
        if (e.plug)
            addMic(*audio_, scenario_, e.index);
        else
            audio_->removeDevice(micIdOf(scenario_, e.index));
    }
    // A chip puts its device on the bus and takes it off by itself, so the bus must not be told a
    // second time. chips_ is filled together with usb_, so before the bus is made neither branch
    // acts.
    if (e.index < chips_.size() && chips_[e.index]) {
        chips_[e.index](e.plug);
    } else if (usb_) {
        if (e.plug)
            usb_->plug(walkEntry(d, 1000 + eventsDone_));
        else
            usb_->unplug(d.vendorId, d.productId, d.serial);
    }
}

// Replaces the scenario, also when loading fails: then an empty one is set, the name is left
// untouched and false is returned.
bool ScenarioBackends::loadScenario(const std::string& value, std::string* name, std::string* error)
{
    Scenario s;
    const bool ok = vn::sim::loadScenario(value, &s, error);
    if (ok)
        *name = s.name;
    // The old thread must be gone before its data is replaced, and it has to be joined before the
    // lock is taken, as it may need the mutex to finish.
    stopEvents();
    LockGuard<Mutex> lock(mutex_);
    scenario_ = ok ? std::move(s) : Scenario{};
    // Makes the next make() list the devices again, set the plug flags to the new scenario's size
    // and start a new event thread. The backends dropped below are built anew on request; those
    // already handed out live on with their holders.
    announced_ = false;
    stop_ = false;
    eventsDone_ = 0;
    usb_.reset();
    uvc_.reset();
    chips_.clear();
    chipLinks_.clear();
    audio_.reset();
    hid_.reset();
    colorLinks_.clear();
    return ok;
}

// Returns the backend for the interface type in area, or null for a type not handled here. The
// USB, audio and HID backends are built anew on each request and the latest one receives the
// events; the UVC backend is kept and shared.
std::shared_ptr<void> ScenarioBackends::make(std::type_index area)
{
    LockGuard<Mutex> lock(mutex_);
    // The devices are listed once, after the choice point has named the scenario.
    if (!announced_) {
        announced_ = true;
        for (const ScenarioDevice& d : scenario_.devices)
            qInfo().noquote() << "[sim] device" << QString::fromStdString(describe(d));
        for (const ScenarioRemote& r : scenario_.remotes)
            qInfo().noquote() << "[sim] device" << QString::fromStdString(describe(r));
        // The flags and vectors must have their full size before the event thread starts, as it
        // indexes them by scenario position. The thread, started below while the mutex is held,
        // cannot touch them until this call has returned.
        devicePlugged_.assign(scenario_.devices.size(), true);
        remotePlugged_.assign(scenario_.remotes.size(), true);
        deviceHid_.assign(scenario_.devices.size(), nullptr);
        remoteHid_.assign(scenario_.remotes.size(), nullptr);
        chipLinks_.assign(scenario_.devices.size(), nullptr);
        for (size_t i = 0; i < scenario_.devices.size(); ++i)
            if (scenario_.devices[i].chipKind == "fic760x" && scenario_.devices[i].hasHid)
                chipLinks_[i] = std::make_shared<ScenarioChipLink>();
        for (const ScenarioDevice& d : scenario_.devices) {
            if (!d.hasColorLink)
                continue;
            auto link = std::make_shared<SimColorLink>(d.vendorId, d.productId, QString::fromStdString(d.serial),
                                                       d.colorLinkLegacy ? SimColorLink::Form::Legacy
                                                                         : SimColorLink::Form::Counted);
            // Numbered: the log folds a line that repeats another, and a table sent twice
            // would show once.
            if (d.colorLinkLogCommands)
                link->setObserver([serial = QString::fromStdString(d.serial),
                                   count = std::make_shared<std::atomic<int>>(0)](const SimColorLink::Record& r) {
                    qInfo().noquote() << QStringLiteral("[sim] colour link %1 %2 %3 bytes: %4 (record %5)")
                                             .arg(serial, QString::fromLatin1(r.kind))
                                             .arg(r.payload.size())
                                             .arg(QString::fromLatin1(r.payload.left(64).toHex(' ')))
                                             .arg(++*count);
                });
            qInfo().noquote() << "[sim] colour link of" << QString::fromStdString(d.serial) << "at"
                              << link->port().path;
            colorLinks_.push_back(std::move(link));
        }
        if (!scenario_.events.empty() && !events_.joinable())
            events_ = std::thread([this] { runEvents(); });
    }
    // The chips need the bus and the UVC backend: they are made with the first of them
    // and share one UVC backend.
    if (area == typeid(vn::os::usb::UsbBackend)) {
        usb_ = makeUsb(scenario_);
        // If the UVC backend was asked for first, the chips join that one, so a caller already
        // holding it sees their cameras as well.
        if (!uvc_)
            uvc_ = makeUvc(scenario_);
        chips_.clear();
        makeChips(scenario_, usb_, uvc_, chipLinks_, &chips_);
        // What the events unplugged before the bus was made stays away.
        for (size_t i = 0; i < devicePlugged_.size(); ++i) {
            if (devicePlugged_[i])
                continue;
            const ScenarioDevice& d = scenario_.devices[i];
            // makeChips() has powered every chip on, so one that is meant to be away is switched
            // off again; its own departure takes it from the bus.
            if (i < chips_.size() && chips_[i])
                chips_[i](false);
            else
                usb_->unplug(d.vendorId, d.productId, d.serial);
        }
        for (size_t i = 0; i < remotePlugged_.size(); ++i)
            if (!remotePlugged_[i])
                usb_->unplug(scenario_.remotes[i].vendorId, scenario_.remotes[i].productId, std::string());
        return usb_;
    }
    if (area == typeid(vn::os::uvc::UvcBackend)) {
        if (!uvc_)
            uvc_ = makeUvc(scenario_);
        return uvc_;
    }
    if (area == typeid(vn::os::audio::AudioBackend)) {
        audio_ = makeAudio(scenario_);
        // The scenario's microphones beside the computer's speakers and virtual audio device.
        audio_->setOutputServer(vn::os::audio::makePulseAudioBackend());
        // The audio backend starts with all the scenario's microphones; those of unplugged devices
        // are taken out again, under the same ids their plug events will use.
        for (size_t i = 0; i < devicePlugged_.size(); ++i)
            if (!devicePlugged_[i] && scenario_.devices[i].hasMicrophone)
                audio_->removeDevice(micIdOf(scenario_, i));
        return audio_;
    }
    if (area == typeid(vn::os::capture::CaptureBackend))
        return makeCapture(scenario_);
    if (area == typeid(vn::os::capture::CaptureInputBackend))
        return makeCaptureInput(scenario_);
    if (area == typeid(vn::os::network::WifiBackend))
        return std::make_shared<vn::os::network::SimWifiBackend>();
    if (area == typeid(vn::os::keychain::SecureStore))
        return vn::os::keychain::makeMemorySecureStore();
    if (area == typeid(vn::os::hid::HidBackend)) {
        auto hid = std::make_shared<SimHidBackend>();
        // Counts HID interfaces, not devices, and runs on through the receivers: two cameras with
        // HID and one receiver get hidraw0, hidraw1 and hidraw2. Unplugged ones keep their number,
        // so their path is the same when they come back.
        int node = 0;
        for (size_t i = 0; i < scenario_.devices.size(); ++i) {
            const ScenarioDevice& d = scenario_.devices[i];
            if (!d.hasHid)
                continue;
            vn::os::hid::HidDeviceInfo info;
            info.path = "/dev/hidraw" + std::to_string(node++);
            info.pathId = std::to_string(d.bus) + "-" + d.ports + "-1." + std::to_string(d.hidInterface);
            info.vendorId = d.vendorId;
            info.productId = d.productId;
            info.hasSerial = !d.serial.empty();
            info.serialNumber = wide(d.serial);
            info.product = wide(d.product);
            info.usagePage = d.usagePage;
            info.interfaceNumber = d.hidInterface;
            auto device = std::make_shared<SimHidDevice>(info);
            auto camera = std::make_shared<SimHidCamera>(modelState(d));
            if (d.hidLogCommands)
                camera->setRequestObserver([serial = QString::fromStdString(d.serial)](const SimHidRequest& r) {
                    qInfo().noquote() << QStringLiteral("[sim] camera %1 command %2 \"%3\" payload %4 at %5 ms%6")
                                             .arg(serial, hexBytes(r.head), QString::fromStdString(r.function),
                                                  hexBytes(r.payload))
                                             .arg(r.atMs)
                                             .arg(r.note.empty() ? QString() : "; " + QString::fromStdString(r.note));
                });
            if (d.hidAudioChip == "csk")
                camera->setBootLoader(2, std::make_shared<SimCskLoader>());
            if (d.hidMotorChip == "at32")
                camera->setBootLoader(3, std::make_shared<SimAt32Loader>());
            else if (d.hidMotorChip == "cw32")
                camera->setBootLoader(3, std::make_shared<SimCw32Loader>());
            camera->attach(device);
            // A device the events unplugged before this backend was made (its chip's
            // device aside, which the chip takes along) appears with its plug event.
            if (devicePlugged_[i] || (i < chipLinks_.size() && chipLinks_[i]))
                hid->addDevice(device);
            else
                device->setReadFailure(true, L"device disconnected");
            // Kept even when the device was not added to the backend, since the plug event adds
            // this very object.
            deviceHid_[i] = device;
            // Comes after addDevice(): if the chip is away already, setHid() takes the device out
            // again. The other way round, the device would be added back although its chip is
            // gone.
            if (i < chipLinks_.size() && chipLinks_[i])
                chipLinks_[i]->setHid(camera, device, hid);
            cameras_.push_back(std::move(camera));
        }
        for (size_t i = 0; i < scenario_.remotes.size(); ++i) {
            const ScenarioRemote& r = scenario_.remotes[i];
            vn::os::hid::HidDeviceInfo info;
            info.path = "/dev/hidraw" + std::to_string(node++);
            info.pathId = std::to_string(r.bus) + "-" + r.ports + ":1." + std::to_string(r.hidInterface);
            info.vendorId = r.vendorId;
            info.productId = r.productId;
            info.usagePage = r.usagePage;
            info.interfaceNumber = r.hidInterface;
            // Receivers are kept here whether plugged in or not; one that is away is added by its
            // plug event, and key events send their reports through it.
            remoteHid_[i] = std::make_shared<SimHidDevice>(info);
            if (remotePlugged_[i])
                hid->addDevice(remoteHid_[i]);
        }
        // Set last, once the device and receiver lists are filled; from then on events change this
        // backend directly.
        hid_ = hid;
        return hid;
    }
    return nullptr;
}

VN_LOCKED_GETTER(std::vector<std::shared_ptr<SimHidCamera>> ScenarioBackends::cameras, mutex_, cameras_)

}  // namespace vn::sim
