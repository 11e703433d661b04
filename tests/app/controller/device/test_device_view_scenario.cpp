// The device view over the real USB stack on the shipped "gimbal-camera" scenario, with
// the application models holding its camera: its parameters load from the simulated
// control table, a brightness write lands and reads back, and the HID set-up's queries
// reach the simulated HID camera.
#include "SupportDeviceConfig.h"
#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"
#include "VnAudioPlatform.h"
#include "VnDeviceViewController.h"
#include "VnHidCmdHelper.h"
#include "VnHidTransport.h"
#include "VnSimHidCamera.h"
#include "VnSimScenario.h"
#include "VnSimScenarioBackends.h"
#include "VnSimUvc.h"
#include "VnTestSupport.h"
#include "VnUsbPlatform.h"
#include "VnUvcPlatform.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using vn::os::uvc::UvcUnitKind;
using vn::sim::ScenarioBackends;

namespace {

constexpr uint8_t kBrightnessSelector = 0x02;
constexpr uint8_t kSetCur = 0x01;

// T supplies both the type id asked for and the cast, so the two cannot disagree. The cast itself
// checks nothing at run time.
template <class T> std::shared_ptr<T> made(ScenarioBackends& b)
{
    return std::static_pointer_cast<T>(b.make(typeid(T)));
}

// Reads little-endian bytes as a signed number. {0xEC, 0xFF} gives 65516, the top bit of its two
// bytes is set, so 65536 is subtracted and the result is -20. Empty input gives 0, and at most
// eight bytes fit.
int64_t le(const std::vector<uint8_t>& bytes)
{
    int64_t v = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        v |= int64_t(bytes[i]) << (8 * i);
    // Eight bytes already fill the result with their sign, and a shift by 64 would be undefined,
    // so the correction stops below that width.
    if (!bytes.empty() && bytes.size() < 8 && (v >> (8 * bytes.size() - 1)) & 1)
        v -= int64_t(1) << (8 * bytes.size());
    return v;
}

class ListModels final : public VnAppModels {
public:
    QMap<int, VnDeviceSetting> settings;
    QMap<int, VnDeviceSetting> getDeviceSettingMap() override { return settings; }
};

// The controller's reach into the manager, as the program's services give it; the HID
// channel counts as ready.
class ManagerServices final : public VnDeviceViewServices {
public:
    // The pointer is borrowed, so the manager has to outlive this object and the controller that
    // uses it.
    explicit ManagerServices(UsbDeviceManager* m) : m_(m) {}
    QList<VnUsbDevice> getVnUsbDevices() override { return m_->getVnUsbDevices(); }
    bool isHidReady(const QString&) override { return true; }
    void initHidConfig(const QString&) override {}
    int getDeviceByIndex(quint32 index, VnUsbDevice& out) override { return m_->getDeviceByIndex(index, out); }
    std::shared_ptr<UsbHidCtrl> getUsbHidCtrl(const VnUsbDevice& d) override { return m_->getUsbHidCtrl(d, false); }
    std::shared_ptr<UsbUvcCtrl> getUsbUvcCtrl(const VnUsbDevice& d) override { return m_->getUsbUvcCtrl(d, nullptr); }

private:
    UsbDeviceManager* m_;
};

}  // namespace

TEST(DeviceViewScenario, TheSampleCamerasParametersHidAndAWriteGoThroughTheUsbStack)
{
    vn::sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(vn::sim::loadScenario("gimbal-camera", &scenario, &error)) << error;
    ScenarioBackends b(scenario);
    // The simulated backend is kept by its own type because the test reaches into its camera
    // later. The same object is installed below, so the table inspected is the one the USB stack
    // drives.
    auto uvc = std::static_pointer_cast<vn::sim::SimUvcBackend>(made<vn::os::uvc::UvcBackend>(b));
    const auto previousUsb = vn::os::usb::setUsbBackend(made<vn::os::usb::UsbBackend>(b));
    const auto previousHid = vn::os::hid::setHidBackend(made<vn::os::hid::HidBackend>(b));
    const auto previousUvc = vn::os::uvc::setUvcBackend(uvc);
    const auto previousAudio = vn::os::audio::setAudioBackend(made<vn::os::audio::AudioBackend>(b));
    {
        UsbDeviceManager::Options options;
        options.watchVideoInputs = false;
        UsbDeviceManager manager(options);
        manager.addSupportDevice(SupportDeviceConfig::getSupportDevices());
        // As the program's discovery step: the protocol of a camera comes from the manager.
        VnHidCmdHelper::setHidProtocolVerProvider(
            [&manager](quint16 vid, quint16 pid) { return manager.getHidProtocolVer(vid, pid); });
        // The refresh finishes later, so the test polls for up to ten seconds. Waiting for exactly
        // one device also makes the call to first() valid.
        manager.reqRefreshDevices();
        ASSERT_TRUE(vn::test::waitUntil([&] { return manager.getVnUsbDevices().size() == 1; }, 10000));
        const VnUsbDevice usb = manager.getVnUsbDevices().first();
        auto cam = uvc->camera("/dev/video0");
        ASSERT_TRUE(cam);

        // The HID configuration's handshake opens the channel's gate.
        const auto hid = manager.getUsbHidCtrl(usb, false);
        ASSERT_TRUE(hid);
        hid->setHidReady(true);

        ListModels models;
        VnDeviceSetting setting;
        setting.order = 1;
        setting.index = int(usb.index);
        // The serial number is built from the discovered device's own four values, so the setting
        // and the device carry the same identity.
        setting.serialNumber = VideoDeviceManage::generateUniqueSn(
            usb.vendorId, usb.productId, QString::fromStdString(usb.serialNumber), usb.realProductId);
        setting.realProductId = usb.realProductId;
        setting.isPresent = true;
        models.settings.insert(1, setting);
        ManagerServices services(&manager);
        QTemporaryDir dir;
        VnDeviceViewController::Options o;
        o.models = &models;
        o.services = &services;
        o.configFolder = dir.path() + "/";
        o.connectApplication = false;
        auto c = std::make_unique<VnDeviceViewController>(o);
        ASSERT_EQ(c->getControlledDeviceIndex(), usb.index);
        // Waiting only finishes the queued reads. Their results are delivered by the event loop,
        // so both calls are needed before the map is looked at.
        c->waitForUvcTasks();
        QCoreApplication::processEvents();

        // The brightness in the view is the table's current value.
        const auto brightness = cam->control(UvcUnitKind::ProcessingUnit, kBrightnessSelector);
        ASSERT_TRUE(brightness);
        const auto map = c->getUVCParamsMap(usb.index);
        ASSERT_TRUE(map.contains(FilterParamKey::Brightness));
        const UVCParameter loaded = map.value(FilterParamKey::Brightness).getParam();
        EXPECT_EQ(loaded.val, le(brightness->current));
        EXPECT_EQ(loaded.min, le(brightness->minimum));
        EXPECT_EQ(loaded.max, le(brightness->maximum));

        // A write lands on the table and the read-back comes home.
        const qint64 target = loaded.val == loaded.max ? loaded.val - 1 : loaded.val + 1;
        // Clearing the log here leaves only this test's write in it, which lets the comparison
        // below demand exactly one entry.
        cam->clearRequests();
        // The spy is attached before the write is queued, so the change cannot be missed.
        QSignalSpy changed(c.get(), &VnDeviceViewController::sigUvcChanged);
        // The final 0 addresses the controlled camera, not a device with index 0.
        c->updateFilterParam(FilterParamKey::Brightness, target, false, false, false, 0);
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(changed[0].at(2).value<UVCParameter>().val, target);
        std::vector<int64_t> sets;
        for (const auto& r : cam->requests())
            if (r.request == kSetCur && r.kind == UvcUnitKind::ProcessingUnit && r.selector == kBrightnessSelector)
                sets.push_back(le(r.data));
        EXPECT_EQ(sets, std::vector<int64_t>{target});
        EXPECT_EQ(le(cam->control(UvcUnitKind::ProcessingUnit, kBrightnessSelector)->current), target);
        EXPECT_EQ(c->getUVCParamsMap(usb.index).value(FilterParamKey::Brightness).getVal(), target);

        // The HID set-up asked the camera for its focus way and its white-balance lock.
        ASSERT_EQ(b.cameras().size(), 1u);
        const auto camera = b.cameras()[0];
        // Only the low nibble of the second byte is compared, so a logged {9, 0x34, 0, 2} counts
        // as {9, 4, 0, 2}. The position in the log does not matter, and the size check protects
        // heads shorter than two bytes.
        const auto asked = [&](const vn::sim::Bytes& head) {
            const auto q = camera->requests();
            return std::any_of(q.begin(), q.end(), [&](const vn::sim::SimHidRequest& r) {
                vn::sim::Bytes h = r.head;
                if (h.size() > 1)
                    h[1] &= 0x0F;
                return h == head;
            });
        };
        EXPECT_TRUE(vn::test::waitUntil([&] { return asked({9, 4, 0, 2}) && asked({9, 4, 0, 10}); }, 10000));
        c.reset();
        // The provider holds a reference to the local manager, so it has to be replaced before
        // this block ends and the manager is destroyed. The controller is gone by then and can no
        // longer ask it.
        VnHidCmdHelper::setHidProtocolVerProvider({});
    }
    // The backends go back in the reverse order of their installation, after the block has
    // destroyed the manager that ran on them.
    vn::os::audio::setAudioBackend(previousAudio);
    vn::os::uvc::setUvcBackend(previousUvc);
    vn::os::hid::setHidBackend(previousHid);
    vn::os::usb::setUsbBackend(previousUsb);
}
