#include "VnSimVntpSender.h"

#include <chrono>
#include <cstring>
#include <unistd.h>

extern "C" {
#include "core/vntp_session.h"
}

namespace vn::sim {

namespace {

// Start code positions: index of the first byte after each 00 00 01.
std::vector<size_t> nalStarts(const std::vector<uint8_t> &b)
{
    std::vector<size_t> out;
    for (size_t i = 0; i + 3 <= b.size(); i++)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
            out.push_back(i + 3);
            i += 2;
        }
    return out;
}

}  // namespace

std::vector<VntpAccessUnit> vntpSplitH264(const std::vector<uint8_t> &es)
{
    std::vector<VntpAccessUnit> units;
    auto starts = nalStarts(es);
    bool have_slice = false;
    size_t unit_begin = 0;
    bool key = false;
    for (size_t k = 0; k < starts.size(); k++) {
        size_t s = starts[k];
        if (s >= es.size())
            break;
        // The unit boundary sits on the start code (and a leading zero of a 4-byte one).
        size_t code = s - 3;
        if (code > 0 && es[code - 1] == 0)
            code--;
        uint8_t type = es[s] & 0x1F;
        bool vcl = type >= 1 && type <= 5;
        bool first_slice = vcl && s + 1 < es.size() && (es[s + 1] & 0x80);
        bool boundary = have_slice && (type == 9 || type == 7 || type == 8 || type == 6 || first_slice);
        if (boundary) {
            units.push_back({unit_begin, code - unit_begin, key});
            unit_begin = code;
            key = false;
            have_slice = false;
        }
        if (vcl)
            have_slice = true;
        if (type == 5)
            key = true;
    }
    if (have_slice)
        units.push_back({unit_begin, es.size() - unit_begin, key});
    return units;
}

std::vector<VntpAccessUnit> vntpSplitAdts(const std::vector<uint8_t> &a)
{
    std::vector<VntpAccessUnit> units;
    size_t i = 0;
    while (i + 7 <= a.size() && a[i] == 0xFF && (a[i + 1] & 0xF0) == 0xF0) {
        size_t len = size_t(a[i + 3] & 3) << 11 | size_t(a[i + 4]) << 3 | size_t(a[i + 5] >> 5);
        if (len < 7 || i + len > a.size())
            break;
        units.push_back({i, len, true});
        i += len;
    }
    return units;
}

VnSimVntpSender::VnSimVntpSender(std::vector<uint8_t> h264, std::vector<uint8_t> aac)
    : h264_(std::move(h264)), aac_(std::move(aac))
{
    vunits_ = vntpSplitH264(h264_);
    aunits_ = vntpSplitAdts(aac_);
}

VnSimVntpSender::~VnSimVntpSender()
{
    stop();
}

void VnSimVntpSender::onKeyframe(void *user, int32_t, int32_t, int64_t)
{
    auto *self = static_cast<VnSimVntpSender *>(user);
    self->kf_requests_++;
    self->kf_wanted_ = true;
}

bool VnSimVntpSender::start(const std::string &url, double fps, const std::string &localAddress)
{
    if (session_ || vunits_.empty() || fps <= 0)
        return false;
    vntp_url_s u;
    if (vntp_url_parse(url.c_str(), &u) != 0 || u.port == 0 || u.port > 65535)
        return false;
    vntp_config_s c;
    vntp_config_default(&c);
    c.role = 0;
    snprintf(c.remote_ip, sizeof c.remote_ip, "%s", u.host);
    c.remote_port = uint16_t(u.port);
    if (!localAddress.empty())
        snprintf(c.local_ip, sizeof c.local_ip, "%s", localAddress.c_str());
    // The fixture's encoder does not follow the target bitrate: start congestion control where the
    // fixture fits, so the pacer does not hold its frames back.
    c.bwe_start_bps = 8000000;
    // The URL's ssrc is the receiver's base: audio and FlexFEC follow it as the receiver expects.
    if (u.has_ssrc) {
        c.video_ssrc = u.ssrc;
        c.audio_ssrc = u.ssrc + 0x11110000u;
        c.flexfec_ssrc = u.ssrc + 0x22220000u;
    }
    session_ = vntp_session_create(&c);
    if (!session_)
        return false;
    vntp_set_keyframe_cb(session_, &VnSimVntpSender::onKeyframe, this);
    if (vntp_session_start(session_) != 0) {
        vntp_session_destroy(session_);
        session_ = nullptr;
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this, fps] { run(fps); });
    return true;
}

void VnSimVntpSender::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    vntp_session_destroy(session_);
    session_ = nullptr;
}

void VnSimVntpSender::run(double fps)
{
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    // A camera stamps a frame with the time it was taken, not the time its packets leave.
    const int64_t wall0 = vntp_plat_wallclock_us();
    const auto frame = std::chrono::duration<double>(1.0 / fps);
    const auto aframe = std::chrono::duration<double>(1024.0 / 48000.0);
    size_t vi = 0, ai = 0;
    uint64_t vn = 0, an = 0;
    bool pause_armed = !audio_pause_trigger_.empty() && audio_pause_ms_ > 0;
    auto pause_end = clock::time_point::min();
    while (!stop_) {
        auto vdue = t0 + std::chrono::duration_cast<clock::duration>(frame * double(vn));
        auto adue = t0 + std::chrono::duration_cast<clock::duration>(aframe * double(an));
        if (pause_armed && ::access(audio_pause_trigger_.c_str(), F_OK) == 0) {
            pause_armed = false;
            pause_end = clock::now() + std::chrono::milliseconds(audio_pause_ms_);
        }
        // Held audio leaves when the pause is over.
        const auto asend = std::max(adue, pause_end);
        bool audio_next = !aunits_.empty() && asend < vdue;
        auto due = audio_next ? adue : vdue;
        std::this_thread::sleep_until(audio_next ? asend : vdue);
        if (stop_)
            break;
        const int64_t capture = wall0 + std::chrono::duration_cast<std::chrono::microseconds>(due - t0).count();
        if (audio_next) {
            const auto &a = aunits_[ai];
            vntp_send_encoded_frame(session_, 1, aac_.data() + a.pos, uint32_t(a.size),
                                    audio_ts0_ + uint32_t(an * 1024), capture, 0, 1);
            ai = (ai + 1) % aunits_.size();
            an++;
            audio_sent_++;
            continue;
        }
        if (kf_wanted_.exchange(false)) {
            if (!vunits_[vi].key) {
                size_t k = vi;
                do
                    k = (k + 1) % vunits_.size();
                while (!vunits_[k].key && k != vi);
                vi = k;
            }
            kf_answer_at_ = int64_t(vn);
        }
        const auto &v = vunits_[vi];
        vntp_send_encoded_frame(session_, 0, h264_.data() + v.pos, uint32_t(v.size),
                                video_ts0_ + uint32_t(vn * 90000 / fps), capture, 0, v.key);
        vi = (vi + 1) % vunits_.size();
        vn++;
        video_sent_++;
    }
}

}  // namespace vn::sim
