/*
 * Turns a camera id or a microphone uid into the FFmpeg input that opens it: format name, URL and
 * ordered options. The Linux backend keeps no state of its own and asks the USB, audio and capture
 * layers on each call. For a camera, the USB layer gives the node of the id, then the capture
 * layer's formats at the requested size decide the pixel format. The index functions search the
 * lists of whichever backend is installed, so a position is good only while that list stays the
 * same.
 */
#include "VnCaptureInput.h"

#include "VnAudioPlatform.h"
#include "VnBackends.h"
#include "VnCapturePlatform.h"
#include "VnUsbPlatform.h"

#include <algorithm>
#include <linux/videodev2.h>

namespace vn::os::capture {

namespace {

// An empty id gives -1 even if the list holds an empty entry, so a device without an id is not
// matched by accident. In the list {a, b}, b gives 1 and c gives -1.
int indexOf(const std::vector<std::string>& ids, const std::string& id)
{
    if (id.empty())
        return -1;
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

class LinuxCaptureInputBackend final : public CaptureInputBackend {
public:
    std::vector<std::string> videoInputIds() override
    {
        std::vector<std::string> out;
        for (const auto& e : vn::os::usb::usbBackend()->videoInputs())
            out.push_back(e.uniqueId);
        return out;
    }

    std::vector<std::string> audioInputIds() override
    {
        std::vector<std::string> out;
        for (const auto& d : vn::os::audio::audioBackend()->devices())
            out.push_back(d.uid);
        return out;
    }

    std::optional<CaptureInput> videoInput(const std::string& uniqueId, int width, int height, int fps) override
    {
        std::string node;
        for (const auto& e : vn::os::usb::usbBackend()->videoInputs()) {
            if (!uniqueId.empty() && e.uniqueId == uniqueId) {
                node = e.node;
                break;
            }
        }
        // Covers an unknown id as well as a matching entry without a node: either way there is
        // nothing to open.
        if (node.empty())
            return std::nullopt;
        CaptureInput in;
        in.format = "video4linux2";
        in.url = node;
        in.nonBlocking = true;
        // An empty answer leaves input_format out, and the choice of pixel format is then
        // FFmpeg's.
        const std::string pixel = pixelFormatFor(node, width, height);
        if (!pixel.empty())
            in.options.emplace_back("input_format", pixel);
        // Size and rate go in as text, unchecked: 1280, 720 and 30 become "1280x720" and "30".
        in.options.emplace_back("video_size", std::to_string(width) + "x" + std::to_string(height));
        in.options.emplace_back("framerate", std::to_string(fps));
        return in;
    }

    std::optional<CaptureInput> audioInput(const std::string& uid, int sampleRate, int channels) override
    {
        for (const auto& d : vn::os::audio::audioBackend()->devices()) {
            if (uid.empty() || d.uid != uid)
                continue;
            CaptureInput in;
            in.format = "pulse";
            in.url = vn::os::audio::sourceNameFromUid(uid);
            in.options.emplace_back("sample_rate", std::to_string(sampleRate));
            in.options.emplace_back("channels", std::to_string(channels));
            // 20 ms of the server's default 16-bit samples.
            const int bytes = std::max(1, sampleRate * std::max(1, channels) * 2 / 50);
            // 48000 Hz with 2 channels gives 48000 * 2 * 2 / 50 = 3840 bytes. The outer max keeps
            // the size at 1 or more when the rate is very low or zero.
            in.options.emplace_back("fragment_size", std::to_string(bytes));
            return in;
        }
        return std::nullopt;
    }

private:
    // NV12 when the device lists it at the size, else the device's own format there.
    static std::string pixelFormatFor(const std::string& node, int width, int height)
    {
        // The first device with this node decides. If it lists nothing usable at the size, the
        // answer is empty and no later device is tried.
        for (const auto& device : captureBackend()->videoDevices()) {
            if (!device || device->node() != node)
                continue;
            std::string other;
            for (const VideoFormat& f : device->formats()) {
                if (f.width != width || f.height != height)
                    continue;
                if (f.pixelFormat == V4L2_PIX_FMT_NV12)
                    return "nv12";
                // Remembers the first format FFmpeg has a name for; one without a name leaves this
                // empty, so the next gets its turn. The loop still runs on, since NV12 may come
                // later in the list. MJPEG followed by YUYV, without NV12, gives "mjpeg".
                if (other.empty())
                    other = ffmpegInputFormatName(f.pixelFormat);
            }
            return other;
        }
        return {};
    }
};

}  // namespace

// An unlisted fourcc gives an empty string, which pixelFormatFor() treats as no candidate.
std::string ffmpegInputFormatName(uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_NV12: return "nv12";
    case V4L2_PIX_FMT_YUYV: return "yuyv422";
    case V4L2_PIX_FMT_UYVY: return "uyvy422";
    case V4L2_PIX_FMT_YUV420: return "yuv420p";
    case V4L2_PIX_FMT_MJPEG: return "mjpeg";
    case V4L2_PIX_FMT_H264: return "h264";
    default: return {};
    }
}

std::shared_ptr<CaptureInputBackend> makeLinuxCaptureInputBackend()
{
    return std::make_shared<LinuxCaptureInputBackend>();
}

VN_BACKEND_ACCESSORS(CaptureInputBackend, "capture input", makeLinuxCaptureInputBackend, captureInputBackend,
                     setCaptureInputBackend)

int videoCaptureIndex(const std::string& uniqueId)
{
    return indexOf(captureInputBackend()->videoInputIds(), uniqueId);
}

int audioCaptureIndex(const std::string& uid)
{
    return indexOf(captureInputBackend()->audioInputIds(), uid);
}

}  // namespace vn::os::capture
