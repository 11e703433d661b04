// The view model against the simulated camera's colour link: the real link service and
// serial code on one side of a pseudo-terminal, the simulated peer on the other; the
// HID commands recorded.
#include "ColorGradingPeers.h"
#include "ColorGradingVM.h"
#include "Lut3dCdcManage.h"
#include "RegistryFakes.h"
#include "UsbUartCtrl.h"
#include "VnSimColorLink.h"
#include "VnTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using vn::sim::SimColorLink;
using vn::test::waitUntil;

// The link through the real service, HID recorded.
class LinkPeers final : public ColorGradingPeers {
public:
    // The link is borrowed, not owned, and has to outlive this object. Its open results and offset
    // replies are passed on as the signals the view model listens to.
    explicit LinkPeers(Lut3dCdcManage* link) : link_(link)
    {
        connect(link_, &Lut3dCdcManage::sigOpenResult, this, &ColorGradingPeers::sigOpenResult);
        connect(link_, &Lut3dCdcManage::sigSimpleHslRecv, this, &ColorGradingPeers::sigSimpleHslRecv);
    }
    void openLink(const VnUsbDevice& d) override { link_->open(d); }
    void closeLink() override { link_->close(); }
    bool isLinkOpen() const override { return link_->isOpen(); }
    int sendSimpleHslSet(const QByteArray& d) override { return link_->sendSimpleHslSet(d); }
    int sendSimpleHslGet() override { return link_->sendSimpleHslGet(); }
    int sendCubeSet(const QByteArray& d) override { return link_->sendCubeSet(d); }
    int sendReset(quint8 s) override { return link_->sendReset(s); }
    // The key is ignored. The ids and the serial number are those given to the simulated port, so
    // that the link service can find it among the listed ports.
    std::optional<VnUsbDevice> usbDeviceOf(const QString&) override
    {
        return VnUsbDevice(0x328F, 0x00FC, "VNSIMCLR00FC", "maker", "cam");
    }
    // Recorded as text with key and mode, for example "mode CAM 3", so a test can compare the
    // order of the commands.
    void sendSetLut3dMode(const QString& k, quint8 m) override { hid << QString("mode %1 %2").arg(k).arg(m); }
    void sendGetVideoFilterIntensity(const QString&) override {}
    void sendSetVideoFilterIntensity(const QString&, quint8) override {}

    QStringList hid;

private:
    Lut3dCdcManage* link_;
};

struct SimRig {
    explicit SimRig(SimColorLink::Form form) : sim(0x328F, 0x00FC, "VNSIMCLR00FC", form)
    {
        // The lister is static and captures this object, so it must be taken back before the rig
        // goes away. It reports the simulated port alone.
        UsbUartCtrl::setPortLister([this] {
            const SimColorLink::Port p = sim.port();
            return QList<UartPortInfo>{{p.path, p.vendorId, p.productId, p.serialNumber}};
        });
        registry = &fx.make();
        fx.installAll(*registry);
        registry->addVideoDevice(makeDevice("CAM", 0x00FC, 1, 1, 4));
        // The view model is made after the registry has settled on CAM, so it starts with a
        // controlled camera.
        registry->setControlledDevice({"CAM", 4});
        fx.advance(500);
        vm = std::make_unique<ColorGradingVM>(registry, &peers);
    }
    ~SimRig()
    {
        // The view model goes first, as it uses the peers and the link. The link is closed while
        // the simulated port still exists, and the lister is emptied last.
        vm.reset();
        link.close();
        UsbUartCtrl::setPortLister({});
    }
    size_t recordsOf(const char* kind) const
    {
        // The comparison adds 1 for each record of the kind.
        size_t n = 0;
        for (const auto& r : sim.records())
            n += r.kind == kind;
        return n;
    }
    QByteArray last(const char* kind) const
    {
        // Later records overwrite earlier ones, so the newest payload remains. It is empty if no
        // record of the kind has arrived.
        QByteArray out;
        for (const auto& r : sim.records())
            if (r.kind == kind)
                out = r.payload;
        return out;
    }

    // Members are destroyed in reverse order, so the simulated camera outlives the link, and the
    // link outlives the peers that point to it.
    SimColorLink sim;
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    Lut3dCdcManage link{nullptr};
    LinkPeers peers{&link};
    std::unique_ptr<ColorGradingVM> vm;
};

}  // namespace

TEST(ColorLinkSim, HueMoveReachesThePeerAndReadsBack)
{
    SimRig rig(SimColorLink::Form::Counted);
    ASSERT_TRUE(rig.sim.isRunning());
    QSignalSpy opened(&rig.link, &Lut3dCdcManage::sigOpenResult);
    QSignalSpy replies(&rig.link, &Lut3dCdcManage::sigSimpleHslRecv);
    rig.vm->activate();
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    EXPECT_TRUE(opened.at(0).at(0).toBool());
    EXPECT_EQ(rig.peers.hid, QStringList({"mode CAM 1"}));
    // 37 bytes is the counted form with the six presets and no picked colour, which keeps picked
    // colours supported.
    EXPECT_EQ(replies.at(0).at(0).toByteArray().size(), 37);
    EXPECT_TRUE(rig.vm->supportsPickedColor());

    rig.vm->selectPreset(ColorGradingVM::Green);
    // Three moves in quick succession; the write should carry just the last value, 150.
    for (int v : {130, 140, 150})
        rig.vm->setHueOffset(v);
    ASSERT_TRUE(waitUntil([&] { return rig.recordsOf("set") > 0; }));
    const QByteArray set = rig.last("set");
    ASSERT_EQ(set.size(), 37);
    // Green is the second record and starts at 1 + 6 = 7. Its bytes are the colour 00ff00, then
    // hue 0x96 = 150 and the centred 0x80 = 128 twice.
    EXPECT_EQ(set.mid(7, 6), QByteArray::fromHex("00ff00968080"));

    // A picked colour travels in the counted form and comes back on the next read.
    rig.vm->addFavoriteColor("#ff8000");
    rig.vm->setSaturationOffset(200);
    // Seven records make 1 + 7 * 6 = 43 bytes, so this length shows that the picked colour was
    // included.
    ASSERT_TRUE(waitUntil([&] { return rig.last("set").size() == 43; }));
    // The burst of hue moves was one write, and so was the picked colour's.
    EXPECT_EQ(rig.recordsOf("set"), 2u);
    // A fresh view model knows only what the camera answers.
    rig.vm->deactivate();
    rig.vm = std::make_unique<ColorGradingVM>(rig.registry, &rig.peers);
    ASSERT_EQ(rig.vm->favoriteCount(), 0);
    // Forget the first read's reply, otherwise the wait below would end before the second read is
    // answered.
    replies.clear();
    rig.vm->activate();
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    ASSERT_EQ(rig.vm->favoriteCount(), 1);
    EXPECT_EQ(rig.vm->pickedColors()[0].color, "#ff8000");
    EXPECT_EQ(rig.vm->pickedColors()[0].offsets.saturation, 200);
    EXPECT_EQ(rig.vm->presetOffsets(ColorGradingVM::Green).hue, 150);
}

TEST(ColorLinkSim, FilterSendsModeThenTheParsedTable)
{
    SimRig rig(SimColorLink::Form::Counted);
    QSignalSpy replies(&rig.link, &Lut3dCdcManage::sigSimpleHslRecv);
    rig.vm->activate();
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    rig.peers.hid.clear();
    rig.vm->applyFilter(ColorGrading::Filter::JFilm);
    // The mode goes over HID and is recorded at once. The table passes through the
    // pseudo-terminal, so its arrival has to be waited for.
    EXPECT_EQ(rig.peers.hid, QStringList({"mode CAM 3"}));
    ASSERT_TRUE(waitUntil([&] { return rig.recordsOf("cube") == 1; }));
    EXPECT_EQ(rig.last("cube"), rig.vm->parseCubeToLut3d(":/res2/data/lut/jfilm.cube"));
    EXPECT_EQ(rig.registry->controlledGradingFilter(), ColorGrading::Filter::JFilm);

    // A mode switch to simple HSL sends its reset first at the next open.
    rig.vm->switchLutMode(ColorGradingVM::LutMode::SimpleHsl);
    rig.vm->deactivate();
    rig.vm->activate();
    // JFilm is still the current filter, so the new activation sends its table a second time.
    ASSERT_TRUE(waitUntil([&] { return rig.recordsOf("cube") == 2; }));
    const auto records = rig.sim.records();
    ASSERT_GE(records.size(), 3u);
    // The reset is the last record but one, and its single byte 2 stands for simple HSL.
    EXPECT_EQ(records[records.size() - 2].kind, "reset");
    EXPECT_EQ(records[records.size() - 2].payload, QByteArray(1, char(2)));
}

TEST(ColorLinkSim, LegacyPeerTurnsTheCountedFormOff)
{
    SimRig rig(SimColorLink::Form::Legacy);
    QSignalSpy replies(&rig.link, &Lut3dCdcManage::sigSimpleHslRecv);
    rig.vm->addFavoriteColor("#123456");
    rig.vm->activate();  // the first activation empties the picked colours anyway
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(replies.at(0).at(0).toByteArray().size(), 36);
    EXPECT_FALSE(rig.vm->supportsPickedColor());
    // The activation's own offsets may go out first: wait for the set that carries ours.
    rig.vm->setBrightnessOffset(10);
    ASSERT_TRUE(waitUntil([&] {
        // A legacy set has no count byte, so Red's brightness is at 3 + 2 = 5; in the counted form
        // that place would hold the saturation. The size check covers the time before the first
        // set, when the payload is empty.
        const QByteArray set = rig.last("set");
        return set.size() > 5 && quint8(set[5]) == 10;
    }));
    EXPECT_EQ(rig.last("set").size(), 36);
}
