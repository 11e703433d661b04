// Capture inputs of the Linux backend: cameras from the USB layer's video inputs and
// the capture layer's formats, microphones from the audio layer.

#include "VnAudioPlatform.h"
#include "VnCaptureInput.h"
#include "VnCapturePlatform.h"
#include "VnSimAudioBackend.h"
#include "VnSimCapture.h"
#include "VnSimUsbBackend.h"
#include "VnUsbPlatform.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

namespace cap = vn::os::capture;

namespace {

// A device at a node with the given formats.
class NodeDevice final : public cap::CaptureDevice {
public:
    NodeDevice(std::string node, std::vector<cap::VideoFormat> formats) : node_(std::move(node)), formats_(formats) {}
    std::string name() const override { return "cam"; }
    std::string node() const override { return node_; }
    std::vector<cap::VideoFormat> formats() const override { return formats_; }
    std::optional<cap::VideoFormat> activeFormat() const override { return std::nullopt; }
    cap::FrameDuration activeMinFrameDuration() const override { return {}; }
    cap::FrameDuration activeMaxFrameDuration() const override { return {}; }
    bool lockForConfiguration(std::string*) override { return true; }
    void unlockForConfiguration() override {}
    // An empty optional means no error, so both setters accept any duration and do nothing with
    // it.
    std::optional<cap::SetError> setActiveMinFrameDuration(cap::FrameDuration) override { return std::nullopt; }
    std::optional<cap::SetError> setActiveMaxFrameDuration(cap::FrameDuration) override { return std::nullopt; }

private:
    std::string node_;
    std::vector<cap::VideoFormat> formats_;
};

// Puts simulated USB, capture and audio backends in place of the process-wide ones, with the real
// Linux input backend on top of them. Each setter hands back the backend it replaced; these are
// kept and put back after each test, so that nothing leaks into other tests in the same process.
class CaptureInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto usb = std::make_shared<vn::os::usb::SimUsbBackend>();
        for (uint16_t pid : {0x1001, 0x1002}) {
            vn::os::usb::UsbWalkEntry e;
            e.vendorId = 0x2e7e;
            e.productId = pid;
            // The location is a base plus the product id, 0x01101001 for the first camera. camId()
            // repeats this sum, so the two must change together or the ids no longer match a
            // plugged device.
            e.locationId = 0x01100000u + pid;
            // The node is what ties a USB entry to its capture device: /dev/video2 and /dev/video4
            // appear again in the device list below.
            e.videoNode = "/dev/video" + std::to_string(pid == 0x1001 ? 2 : 4);
            usb->plug(e);
        }
        prevUsb_ = vn::os::usb::setUsbBackend(usb);
        auto capture = std::make_shared<cap::SimCaptureBackend>();
        // MJPEG comes first for this camera, so a backend that simply took the first format of the
        // right size would fail the nv12 case.
        capture->setDevices({std::make_shared<NodeDevice>(
                                 "/dev/video2", std::vector<cap::VideoFormat>{{1920, 1080, V4L2_PIX_FMT_MJPEG, {}},
                                                                              {1920, 1080, V4L2_PIX_FMT_NV12, {}}}),
                             std::make_shared<NodeDevice>(
                                 "/dev/video4", std::vector<cap::VideoFormat>{{1280, 720, V4L2_PIX_FMT_YUYV, {}}})});
        prevCapture_ = cap::setCaptureBackend(capture);
        auto audio = std::make_shared<vn::sim::SimAudioBackend>();
        audio->addUsbMic(5, "Mic", 0x2e7e, 0x1001, "SN1", "alsa_input.usb-mic");
        prevAudio_ = vn::os::audio::setAudioBackend(audio);
        // Made after the three simulated backends are installed, so it finds them whether it looks
        // them up now or at each call.
        prevInput_ = cap::setCaptureInputBackend(cap::makeLinuxCaptureInputBackend());
    }
    void TearDown() override
    {
        // Restores in the reverse order of SetUp, so the input backend goes before the layers it
        // reads from.
        cap::setCaptureInputBackend(prevInput_);
        vn::os::audio::setAudioBackend(prevAudio_);
        cap::setCaptureBackend(prevCapture_);
        vn::os::usb::setUsbBackend(prevUsb_);
    }
    std::string camId(uint16_t pid) { return vn::os::usb::makeUvcUniqueId(0x01100000u + pid, 0x2e7e, pid); }

    std::shared_ptr<vn::os::usb::UsbBackend> prevUsb_;
    std::shared_ptr<cap::CaptureBackend> prevCapture_;
    std::shared_ptr<vn::os::audio::AudioBackend> prevAudio_;
    std::shared_ptr<cap::CaptureInputBackend> prevInput_;
};

std::string option(const cap::CaptureInput& in, const std::string& key)
{
    for (const auto& [k, v] : in.options)
        if (k == key)
            return v;
    return "<none>";
}

TEST_F(CaptureInputTest, CamerasOpenTheirNodeNonBlocking)
{
    // The index is the camera's position in the list, here the order of plugging; an unknown or
    // empty id gives -1.
    EXPECT_EQ(cap::videoCaptureIndex(camId(0x1001)), 0);
    EXPECT_EQ(cap::videoCaptureIndex(camId(0x1002)), 1);
    EXPECT_EQ(cap::videoCaptureIndex("0xdead"), -1);
    EXPECT_EQ(cap::videoCaptureIndex(""), -1);

    struct Case {
        uint16_t pid;
        int w, h;
        const char* node;
        const char* pixel;
    } cases[] = {
        {0x1001, 1920, 1080, "/dev/video2", "nv12"},    // listed: preferred over MJPEG
        {0x1002, 1280, 720, "/dev/video4", "yuyv422"},  // the device's own format
        {0x1002, 640, 480, "/dev/video4", "<none>"},    // size not listed: the driver picks
    };
    for (const Case& c : cases) {
        const auto in = cap::captureInputBackend()->videoInput(camId(c.pid), c.w, c.h, 30);
        ASSERT_TRUE(in) << c.node;
        EXPECT_EQ(in->format, "video4linux2");
        EXPECT_EQ(in->url, c.node);
        EXPECT_TRUE(in->nonBlocking);
        // For 640x480 no format of /dev/video4 matches, so the option must be left out altogether,
        // while the size and rate below are still passed on.
        EXPECT_EQ(option(*in, "input_format"), c.pixel);
        EXPECT_EQ(option(*in, "video_size"), std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(option(*in, "framerate"), "30");
        EXPECT_EQ(option(*in, "video_open_timeout"), "<none>");
    }
    // An unknown camera gives an empty result, not an input with an empty url.
    EXPECT_FALSE(cap::captureInputBackend()->videoInput("0xdead", 640, 480, 30));
}

TEST_F(CaptureInputTest, MicrophonesOpenTheirPulseSource)
{
    // at() throws on an empty list, so a missing microphone shows up as a test failure and not as
    // a read past the end.
    const std::string uid = vn::os::audio::audioBackend()->devices().at(0).uid;
    EXPECT_EQ(cap::audioCaptureIndex(uid), 0);
    EXPECT_EQ(cap::audioCaptureIndex("-1"), -1);
    const auto in = cap::captureInputBackend()->audioInput(uid, 48000, 2);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->format, "pulse");
    // The url is the bare PulseAudio source name given to addUsbMic, not the uid that was passed
    // in.
    EXPECT_EQ(in->url, "alsa_input.usb-mic");
    EXPECT_EQ(option(*in, "sample_rate"), "48000");
    EXPECT_EQ(option(*in, "channels"), "2");
    // 48000 * 0.020 = 960 frames, times 2 channels, times 2 bytes a sample = 3840 bytes.
    EXPECT_EQ(option(*in, "fragment_size"), "3840");  // 20 ms of 16-bit stereo
    EXPECT_FALSE(cap::captureInputBackend()->audioInput("-1", 48000, 2));
}

}  // namespace
