/*
 * Plays the camera end of a HID link: raw reports come in, a SimCameraState serves as the camera's
 * memory, and answers go out as 32-byte reports. The handler set in attach() feeds onReport(),
 * which picks one of three framings by s_.protocol, logs each complete request and passes it to
 * the matching dispatch method. The state, partial requests, request log and mute count are shared
 * under mutex_, and the dispatch methods rely on the caller holding it. Reports the camera sends
 * by itself are built under the same lock and sent after its release; they go nowhere before
 * attach().
 */
#include "VnSimHidCamera.h"

#include <algorithm>
#include <cstring>

namespace vn::sim {

namespace {

// Result code that V2 answers carry for an accepted command. Its place varies: some answers put a
// motor, LED or gesture id in front of it, and the clock commands put 0 in its place.
constexpr uint8_t kOk = 0x20;

// Low byte first, so 0x0203 is appended as 03 02.
void le16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// The low word goes first, which keeps all eight bytes in little-endian order.
void le64(Bytes& b, uint64_t v)
{
    le32(b, uint32_t(v));
    le32(b, uint32_t(v >> 32));
}
// Copies the bit pattern instead of converting the number: 1.0f is 0x3F800000 and goes out as 00
// 00 80 3F.
void f32(Bytes& b, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    le32(b, u);
}
// Yields 0 unless both bytes are there. Reading at index 1 needs a payload of at least 3 bytes;
// with 2 bytes the one present is dropped as well.
uint16_t get16(const Bytes& p, size_t i)
{
    return i + 1 < p.size() ? uint16_t(p[i] | (p[i + 1] << 8)) : 0;
}
// All or nothing like get16: with fewer than four bytes left at i the result is 0, not a partial
// value. Each byte is widened before its shift so that the top one cannot run into the sign bit of
// an int.
uint32_t get32(const Bytes& p, size_t i)
{
    return i + 3 < p.size() ? uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8) | (uint32_t(p[i + 2]) << 16) |
                                  (uint32_t(p[i + 3]) << 24)
                            : 0;
}
float getF(const Bytes& p, size_t i)
{
    const uint32_t u = get32(p, i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Bytes past the end read as 0, so a request that is too short acts as if it were padded with
// zeros, and dispatchV2 can read optional fields without checking the length.
uint8_t at(const Bytes& p, size_t i)
{
    return i < p.size() ? p[i] : 0;
}
void text(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
}

}  // namespace

// Leaves protocol and hasGimbal at the SimCameraState defaults.
SimCameraState simModelPtzV2()
{
    SimCameraState s;
    // The keys are the sub-device numbers that dispatchV2 takes from the top three bits of
    // head[1]. A number missing here gets no reply to a serial request.
    s.serials = {{0, "VNPTZ0000001"}, {1, "VNPTZM000001"}, {2, "VNPTZC000001"}};
    s.versions = {{0, 0x0203}, {1, 0x0101}, {2, 0x0105}};
    return s;
}

SimCameraState simModelWebcamV2()
{
    SimCameraState s;
    s.hasGimbal = false;
    s.serials = {{0, "VNCAM0000001"}};
    return s;
}

// Protocol 1 makes onReport() accept only reports that start with 7 and use the V1 framing. The
// versions are triples of bytes, sent one after another by command 0x0209.
SimCameraState simModelV1()
{
    SimCameraState s;
    s.protocol = 1;
    s.hasGimbal = false;
    s.serials = {{0, "VNV1SN000001"}};
    s.v1Versions = {{1, 12, 3}};
    return s;
}

// Protocol 0 has no split requests: one 32-byte report in, at most one out. Only the first version
// triple is ever sent in this protocol.
SimCameraState simModelLegacy()
{
    SimCameraState s;
    s.protocol = 0;
    s.hasGimbal = false;
    s.v1Versions = {{2, 0, 15}};
    return s;
}

SimHidCamera::SimHidCamera(SimCameraState state) : s_(std::move(state)) {}

// The camera must already be owned by a shared_ptr, because shared_from_this() throws otherwise.
void SimHidCamera::attach(const std::shared_ptr<SimHidDevice>& device)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        device_ = device;
    }
    // The handler holds only a weak reference, so the device does not keep the camera alive. Once
    // the camera is gone the handler answers with no reports.
    std::weak_ptr<SimHidCamera> weak = shared_from_this();
    device->setHandler([weak](const Bytes& report) {
        auto self = weak.lock();
        return self ? self->onReport(report) : std::vector<Bytes>{};
    });
}

// Drops the reports when no device is attached or it has been destroyed. Callers release mutex_
// first, so a sendReport() that leads back into onReport() does not deadlock. The mute count is
// not applied here.
void SimHidCamera::sendOwn(const std::vector<Bytes>& reports)
{
    auto device = device_.lock();
    if (!device)
        return;
    for (const auto& r : reports)
        device->sendReport(r);
}

void SimHidCamera::announceHidStatus()
{
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The head equals that of the status query, function 1 command 0x11, so the unsolicited
        // report has the same form as the answer to key 0x010011.
        reports = encodeV2({9, 1, 0, 0x11}, {s_.hidStatus});
    }
    sendOwn(reports);
}

void SimHidCamera::reportPosture(uint8_t posture)
{
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored as well as sent, so a later query with key 0x020000 returns the posture just
        // reported.
        s_.posture = posture;
        reports = encodeV2({9, 2, 0, 2}, {posture});
    }
    sendOwn(reports);
}

// Returns false, and sends nothing, while tracking reports are switched off; command 0x040104 sets
// that switch. True means the report was built and passed on, not that a device received it.
bool SimHidCamera::reportObjectTrack()
{
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (s_.trackReport == 0)
            return false;
        // Same layout as the answer to 0x040103: mode 0 is sent as a single byte, any other mode
        // is followed by the object id and the floats. Change both places together.
        Bytes p{s_.objectMode};
        if (s_.objectMode != 0) {
            p.push_back(s_.objectId);
            for (float f : s_.object)
                f32(p, f);
        }
        reports = encodeV2({9, 4, 1, 3}, p);
    }
    sendOwn(reports);
    return true;
}

// Gives a copy taken under the lock, so the caller can go through it while further reports arrive.
std::vector<SimHidRequest> SimHidCamera::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void SimHidCamera::clearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

SimCameraState SimHidCamera::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return s_;
}

// Replaces the whole state, protocol included. A half-collected request, the request log and the
// mute count stay as they are.
void SimHidCamera::setState(const SimCameraState& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    s_ = state;
}

// Sets the count rather than adding to it, so 0 ends the muting.
void SimHidCamera::muteNextReplies(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mute_ = count;
}

// Cuts a payload into 32-byte reports: 4 head bytes, index, total length low byte first, chunk
// length, then up to 24 payload bytes with zeros behind them. A 60-byte payload gives chunks of
// 24, 24 and 12 with indexes 0, 1 and 2. The head needs at least 4 bytes.
std::vector<Bytes> SimHidCamera::encodeV2(const Bytes& head, const Bytes& payload)
{
    std::vector<Bytes> out;
    size_t off = 0;
    uint8_t index = 0;
    // The body runs once even for an empty payload, so an answer without data still goes out as
    // one report with both lengths 0.
    do {
        const size_t chunk = std::min<size_t>(24, payload.size() - off);
        Bytes r(32, 0);
        std::copy(head.begin(), head.begin() + 4, r.begin());
        r[4] = index++;
        r[5] = uint8_t(payload.size());
        r[6] = uint8_t(payload.size() >> 8);
        r[7] = uint8_t(chunk);
        std::copy(payload.begin() + long(off), payload.begin() + long(off + chunk), r.begin() + 8);
        out.push_back(std::move(r));
        off += chunk;
    } while (off < payload.size());
    return out;
}

// Same scheme as encodeV2 with a shorter prefix: 3 head bytes, index, total length, chunk length,
// then up to 25 bytes. A 30-byte payload becomes 25 and 5.
std::vector<Bytes> SimHidCamera::encodeV1(const Bytes& head, const Bytes& payload)
{
    std::vector<Bytes> out;
    size_t off = 0;
    uint8_t index = 0;
    do {
        const size_t chunk = std::min<size_t>(25, payload.size() - off);
        Bytes r(32, 0);
        std::copy(head.begin(), head.begin() + 3, r.begin());
        r[3] = index++;
        // High byte first, the opposite of V2; onReport() reads the V1 total in this order too.
        r[4] = uint8_t(payload.size() >> 8);
        r[5] = uint8_t(payload.size());
        r[6] = uint8_t(chunk);
        std::copy(payload.begin() + long(off), payload.begin() + long(off + chunk), r.begin() + 7);
        out.push_back(std::move(r));
        off += chunk;
    } while (off < payload.size());
    return out;
}

// Entry point for each report from the host. The lock is held through collecting, logging and
// dispatching, so a request is applied as a whole before another thread sees the state. A report
// that does not fit the current protocol is ignored without a reply.
std::vector<Bytes> SimHidCamera::onReport(const Bytes& report)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Bytes> replies;
    if (report.empty())
        return replies;
    if (s_.protocol == 2 && report[0] == 9 && report.size() >= 8) {
        const Bytes head(report.begin(), report.begin() + 4);
        const uint8_t index = report[4];
        const uint16_t total = uint16_t(report[5] | (report[6] << 8));
        // The chunk length comes from the sender, so it is capped at the bytes that follow the
        // prefix. In a 32-byte report a claimed 200 becomes 24, which keeps the insert below
        // inside the report.
        const uint8_t n = std::min<uint8_t>(report[7], uint8_t(report.size() - 8));
        if (index == 0) {
            // Index 0 starts afresh and discards whatever was collected before, even if that
            // request was incomplete.
            v2_ = Partial{head, total, 0, {}, true};
        } else if (!v2_.active || v2_.head != head || index != uint8_t(v2_.lastIndex + 1)) {
            // A gap, a repeated index or a different head abandons the request; later chunks are
            // then ignored until one with index 0 arrives.
            v2_.active = false;
            return replies;
        }
        v2_.lastIndex = index;
        v2_.payload.insert(v2_.payload.end(), report.begin() + 8, report.begin() + 8 + n);
        // More chunks are due, so there is no answer yet. With a total of 30, the first report
        // brings 24 bytes and the second completes the request.
        if (v2_.payload.size() < v2_.total)
            return replies;
        v2_.active = false;
        // Cuts off extra bytes when the last chunk claimed more than was left: 24 + 24 collected
        // for a total of 30 ends as 30.
        v2_.payload.resize(v2_.total);
        // Logged before dispatch, so requests() also shows commands that get no answer.
        requests_.push_back({v2_.head, v2_.payload});
        replies = dispatchV2(v2_.head, v2_.payload);
    } else if (s_.protocol == 1 && report[0] == 7 && report.size() >= 7) {
        // From here the V1 branch follows the same steps as V2, with a 3-byte head, a 7-byte
        // prefix and the total high byte first.
        const Bytes head(report.begin(), report.begin() + 3);
        const uint8_t index = report[3];
        const uint16_t total = uint16_t((report[4] << 8) | report[5]);
        const uint8_t n = std::min<uint8_t>(report[6], uint8_t(report.size() - 7));
        if (index == 0) {
            v1_ = Partial{head, total, 0, {}, true};
        } else if (!v1_.active || v1_.head != head || index != uint8_t(v1_.lastIndex + 1)) {
            v1_.active = false;
            return replies;
        }
        v1_.lastIndex = index;
        v1_.payload.insert(v1_.payload.end(), report.begin() + 7, report.begin() + 7 + n);
        if (v1_.payload.size() < v1_.total)
            return replies;
        v1_.active = false;
        v1_.payload.resize(v1_.total);
        requests_.push_back({v1_.head, v1_.payload});
        replies = dispatchV1(v1_.head, v1_.payload);
    } else if (s_.protocol == 0 && report[0] == 7 && report.size() >= 32) {
        // The log keeps bytes 0 to 3 as the head and everything from byte 7 as the payload, with
        // the padding included, since the payload length is not evaluated here.
        requests_.push_back({Bytes(report.begin(), report.begin() + 4), Bytes(report.begin() + 7, report.end())});
        Bytes r = dispatchLegacy(report);
        if (!r.empty())
            replies.push_back(std::move(r));
    }
    // Muting happens after dispatch: the command has been logged and has changed the state, only
    // its answer is lost. One count covers a whole answer, however many reports it has, and
    // requests without an answer use up none.
    if (mute_ > 0 && !replies.empty()) {
        --mute_;
        replies.clear();
    }
    return replies;
}

// Runs one complete V2 request against s_ and encodes the answer under the request's own head. An
// empty result means silence, whereas an empty payload is still sent as one report. The caller
// holds mutex_ and passes a 4-byte head.
std::vector<Bytes> SimHidCamera::dispatchV2(const Bytes& head, const Bytes& p)
{
    // head[1] packs two values: the function in the low 5 bits and the sub-device in the high 3.
    // 0x21 means function 1 on sub-device 1, so head bytes 2 and 3 of 0 and 3 give key 0x010003,
    // the serial number of sub-device 1. Only the serial and version commands look at dev.
    const uint8_t fn = head[1] & 0x1F;
    const uint8_t dev = head[1] >> 5;
    const uint32_t key = (uint32_t(fn) << 16) | (uint32_t(head[2]) << 8) | head[3];
    Bytes r;
    bool answer = true;
    auto code = [&](uint8_t c = kOk) { r.push_back(c); };
    // Plain setter for one-byte settings: stores the first payload byte without a range check and
    // answers kOk. An empty payload stores 0.
    auto set = [&](uint8_t& field) {
        field = at(p, 0);
        code();
    };
    const uint8_t p0 = at(p, 0);
    switch (key) {
    // system (function 1)
    case 0x010003: {  // serial number per sub-device
        auto it = s_.serials.find(dev);
        if (it == s_.serials.end())
            return {};
        text(r, it->second);
        break;
    }
    case 0x010004: {
        auto it = s_.versions.find(dev);
        if (it == s_.versions.end())
            return {};
        le16(r, it->second);
        break;
    }
    case 0x010005: code(); break;  // factory reset
    // One byte per flag, lowest bit first: a mask of 0x05 is answered as 1, 0, 1, 0.
    case 0x010008:
        for (int i = 0; i < 4; ++i)
            r.push_back((s_.funcMask >> i) & 1);
        break;
    case 0x01000D:
        s_.deviceVersion.assign(p.begin(), p.end());
        code();
        break;
    case 0x01000E:
        code();
        text(r, s_.deviceVersion);
        break;
    case 0x01000F:
        // The first byte is the text length, capped at what the payload holds: 3 followed by "cam"
        // and padding stores "cam", while 5 followed by "ab" stores "ab". An empty payload clears
        // the alias.
        s_.alias.assign(p.begin() + (p.empty() ? 0 : 1), p.begin() + std::min<size_t>(p.size(), 1u + p0));
        code();
        break;
    case 0x010010:
        code();
        text(r, s_.alias);
        break;
    case 0x010011: r.push_back(s_.hidStatus); break;
    case 0x010100: set(s_.deviceMode); break;
    case 0x010101: r.push_back(s_.deviceMode); break;
    // power (function 0) and clock (function 8)
    case 0x000000: code(); break;
    case 0x000001: r.push_back(s_.battery); break;
    case 0x000002:
        s_.shutdownEnable = p0 != 0;
        // Minutes sit in bytes 1 and 2, behind the switch byte; a payload shorter than 3 bytes
        // sets them to 0.
        s_.shutdownMinutes = get16(p, 1);
        code();
        break;
    case 0x000003:
        r.push_back(s_.shutdownEnable ? 1 : 0);
        le16(r, s_.shutdownMinutes);
        break;
    case 0x000005: r.push_back(s_.chargeSta); break;
    case 0x000006: set(s_.autoPowerOn); break;
    case 0x000007: r.push_back(s_.autoPowerOn); break;
    case 0x000008: set(s_.powerMode); break;
    case 0x000009: r.push_back(s_.powerMode); break;
    case 0x080106:
        s_.rtc.assign(p.begin(), p.end());
        r.push_back(0);
        break;
    case 0x080107:
        r.push_back(0);
        text(r, s_.rtc);
        break;
    // upgrade control (function 9)
    case 0x090000: case 0x090001: case 0x090004: case 0x090005: code(); break;
    case 0x090006: r.push_back(s_.upgradeSta); break;
    // SD card (function 10); every request starts with the card id
    case 0x0A0000:
        code();
        r.push_back(s_.sdMounted);
        r.push_back(0);
        le64(r, s_.sdTotal);
        le64(r, s_.sdUsed);
        break;
    case 0x0A0001: code(); r.push_back(p0); break;
    case 0x0A0002:
        s_.sdRecordInfo.assign(p.begin() + 1, p.begin() + std::min<size_t>(p.size(), 17));
        // Pads a shorter record with zero bytes, so that what is stored is 16 bytes long.
        s_.sdRecordInfo.resize(16);
        code();
        r.push_back(p0);
        break;
    case 0x0A0003:
        code();
        r.insert(r.end(), s_.sdRecordInfo.begin(), s_.sdRecordInfo.end());
        break;
    case 0x0A0004:
        s_.recording = at(p, 1) != 0;
        code();
        r.push_back(p0);
        break;
    case 0x0A0005: code(); r.push_back(s_.recording ? 1 : 0); break;
    case 0x0A0006: code(); r.push_back(s_.recordErr); break;
    case 0x0A0007: code(); le32(r, s_.recordDuration); break;
    case 0x0A0008:
        s_.segmentSeconds = get16(p, 1);
        code();
        r.push_back(p0);
        break;
    case 0x0A0009: code(); le16(r, s_.segmentSeconds); break;
    // Code and count, then 9 bytes per format. Three formats make 29 bytes, which encodeV2 splits
    // into two reports.
    case 0x0A000A:
        code();
        r.push_back(uint8_t(s_.sdFormats.size()));
        for (const auto& f : s_.sdFormats) {
            le16(r, f.w);
            le16(r, f.h);
            r.push_back(f.fps);
            le32(r, f.bitrate);
        }
        break;
    // network (function 6): one reply per scanned network
    case 0x060000: r.push_back(0); break;
    // Each network is encoded as a separate answer with its own index starting at 0, so this case
    // returns directly instead of using the common exit. With an empty scan list nothing is sent.
    case 0x060100: {
        std::vector<Bytes> out;
        for (const auto& w : s_.scan) {
            Bytes e{0, 0, w.rssi, uint8_t(w.encrypted ? 1 : 0), 0, 0, 0};
            e.insert(e.end(), w.bssid.begin(), w.bssid.end());
            e.push_back(uint8_t(w.ssid.size()));
            text(e, w.ssid);
            for (auto& rep : encodeV2(head, e))
                out.push_back(std::move(rep));
        }
        return out;
    }
    case 0x060101: {
        const uint8_t sl = at(p, 6), kl = at(p, 7);
        // Both lengths come from the request, so they are checked before the strings are cut out:
        // an SSID of 4 and a key of 8 need 20 bytes. A shorter request gets no answer.
        if (p.size() < 8u + sl + kl)
            return {};
        const std::string ssid(p.begin() + 8, p.begin() + 8 + sl);
        const std::string key(p.begin() + 8 + sl, p.begin() + 8 + sl + kl);
        auto it = std::find_if(s_.scan.begin(), s_.scan.end(), [&](const auto& w) { return w.ssid == ssid; });
        const auto saved = s_.savedKeys.find(ssid);
        // The network must be in the scan list. It is then refused only if a non-empty key is
        // saved for it and the request brings none; a key in the request replaces the saved one.
        const bool ok = it != s_.scan.end() && (saved == s_.savedKeys.end() || saved->second == key || kl > 0);
        if (ok) {
            s_.savedKeys[ssid] = key;
            s_.connectedSsid = ssid;
        }
        r.push_back(ok ? 0 : 1);
        break;
    }
    case 0x060102: r.push_back(uint8_t(s_.connectedSsid.empty() ? 0 : 200)); break;
    case 0x060103:
        s_.savedKeys.erase(std::string(p.begin() + 1, p.end()));
        s_.connectedSsid.clear();
        code();
        break;
    case 0x060104: s_.connectedSsid.clear(); code(); break;
    case 0x060107: r.push_back(s_.apSta); break;
    case 0x060108: set(s_.apSta); break;
    // Byte 0 is skipped and the rest is the SSID. The answer is a single 0 for an unknown network,
    // otherwise 1, the key length and the key.
    case 0x060109: {
        const auto it = s_.savedKeys.find(std::string(p.begin() + (p.empty() ? 0 : 1), p.end()));
        if (it == s_.savedKeys.end()) {
            r.push_back(0);
        } else {
            r.push_back(1);
            r.push_back(uint8_t(it->second.size()));
            text(r, it->second);
        }
        break;
    }
    case 0x06010A: {
        r.push_back(s_.connectedSsid.empty() ? 0 : 1);
        r.push_back(s_.connectedSsid.empty() ? 0 : 200);
        // Fills up to a fixed offset: the BSSID starts at byte 40. If the connected network is not
        // in the scan list, bytes 40 to 45 are zeros, so the SSID length still lands at byte 46.
        r.resize(40, 0);
        const auto it = std::find_if(s_.scan.begin(), s_.scan.end(),
                                     [&](const auto& w) { return w.ssid == s_.connectedSsid; });
        if (it != s_.scan.end())
            r.insert(r.end(), it->bssid.begin(), it->bssid.end());
        else
            r.resize(46, 0);
        r.push_back(uint8_t(s_.connectedSsid.size()));
        text(r, s_.connectedSsid);
        break;
    }
    case 0x060200: code(); r.push_back(0); break;
    case 0x060201: {
        code();
        r.push_back(0);
        const std::string url = "rtsp://sim/live";
        r.push_back(uint8_t(url.size()));
        text(r, url);
        break;
    }
    case 0x060202: code(); r.push_back(p0); r.push_back(at(p, 1)); break;
    case 0x060203: r.push_back(0); r.push_back(p0); r.push_back(at(p, 1)); break;
    case 0x060204: {
        code();
        r.push_back(p0);
        r.push_back(at(p, 1));
        const std::string url = "rtmp://sim/app";
        r.push_back(uint8_t(url.size()));
        text(r, url);
        break;
    }
    case 0x060205: code(); r.push_back(p0); r.push_back(at(p, 1)); r.resize(24, 0); break;
    // audio (function 5)
    case 0x050000: set(s_.denoise); break;
    case 0x050001: r.push_back(s_.denoise); break;
    case 0x050002: set(s_.micSwitch); break;
    case 0x050003: set(s_.musicMode); break;
    case 0x050004: r.push_back(s_.musicMode); break;
    case 0x050005: r.push_back(s_.micCur); break;
    case 0x050006: set(s_.mute); break;
    case 0x050007: r.push_back(s_.mute); break;
    case 0x050008: set(s_.agc); break;
    case 0x050009: r.push_back(s_.agc); break;
    case 0x05000A: s_.gain = int8_t(p0); code(); break;
    case 0x05000B: r.push_back(uint8_t(s_.gain)); break;
    case 0x050100: set(s_.volume); break;
    // motor and gimbal (function 3); motor commands come with device type 3
    case 0x030100: case 0x030119: case 0x030102: {
        // A camera without a gimbal stays silent here, so the host sees no answer rather than an
        // error code.
        if (!s_.hasGimbal)
            return {};
        const float v = getF(p, 1);
        if (key == 0x030100)
            s_.motorPos[p0] = v;
        else if (key == 0x030119)
            s_.motorPos[p0] += v;
        else
            s_.motorSpeed[p0] = v;
        // Motor answers put the motor number before the code; the LED switch and colour setters do
        // it the other way round.
        r.push_back(p0);
        code();
        break;
    }
    case 0x030101: case 0x030103: {
        if (!s_.hasGimbal)
            return {};
        const float v = key == 0x030101 ? s_.motorPos[p0] : s_.motorSpeed[p0];
        r.push_back(p0);
        // The same stored value fills both float fields, making the answer 9 bytes long.
        f32(r, v);
        f32(r, v);
        break;
    }
    case 0x030120:
        s_.running = {getF(p, 0), getF(p, 4), getF(p, 8)};
        code();
        break;
    case 0x030125: set(s_.gimbalMode); break;
    case 0x030126: r.push_back(s_.gimbalMode); break;
    case 0x030127: set(s_.followSpeed); break;
    case 0x030128: r.push_back(s_.followSpeed); break;
    case 0x030129: r.push_back(p0); r.push_back(0); break;
    case 0x030111: s_.motorEnable[p0] = at(p, 1) != 0; r.push_back(p0); code(); break;
    case 0x030112: r.push_back(p0); r.push_back(s_.motorEnable[p0] ? 1 : 0); break;
    case 0x030130:
        for (auto& [axis, pos] : s_.motorPos)
            pos = 0.f;
        code();
        break;
    case 0x030113: set(s_.defaultPosMode); break;
    // The positions follow only in mode 1, so the answer's length depends on the mode. The preset
    // query 0x030116 follows the same rule.
    case 0x030114:
        r.push_back(s_.defaultPosMode);
        if (s_.defaultPosMode == 1)
            for (float f : s_.defaultPos)
                f32(r, f);
        break;
    case 0x030115: s_.presetModes[p0] = at(p, 1); code(); break;
    case 0x030116: {
        const uint8_t mode = s_.presetModes[p0];
        r.push_back(p0);
        r.push_back(mode);
        if (mode == 1)
            for (float f : s_.presetPos[p0])
                f32(r, f);
        break;
    }
    case 0x030117: code(); break;
    case 0x030118: code(); break;
    case 0x030403: set(s_.pairing); break;
    case 0x030404: r.push_back(s_.pairing); break;
    // interaction and light (function 2)
    case 0x020000: r.push_back(s_.posture); break;
    case 0x020100: s_.privacySeconds = get32(p, 0); code(); break;
    case 0x020101: le32(r, s_.privacySeconds); break;
    case 0x020200: s_.ledSwitch[p0] = {at(p, 1), at(p, 2), at(p, 3)}; code(); r.push_back(p0); break;
    case 0x020201: {
        const auto v = s_.ledSwitch[p0];
        r = {p0, v[0], v[1], v[2]};
        break;
    }
    case 0x020202: s_.ledColor[p0] = {at(p, 1), at(p, 2), at(p, 3)}; code(); r.push_back(p0); break;
    case 0x020203: {
        const auto v = s_.ledColor[p0];
        r = {p0, v[0], v[1], v[2]};
        break;
    }
    case 0x020204: s_.ledBrightness[p0] = at(p, 1); code(); r.push_back(p0); break;
    case 0x020205: r = {p0, s_.ledBrightness[p0]}; break;
    case 0x020206: s_.ledMode[p0] = at(p, 1); r = {p0, kOk}; break;  // LED first, then the code
    case 0x020207: r = {p0, s_.ledMode[p0]}; break;
    case 0x020208: r.push_back(s_.adjustAllowed); break;
    case 0x02020B: s_.ledLimit[p0] = at(p, 1); code(); r.push_back(p0); break;
    case 0x02020C: r = {p0, s_.ledLimit[p0]}; break;
    case 0x02020D: s_.palette = {p0, at(p, 1), at(p, 2), at(p, 3)}; code(); break;
    case 0x02020E: r.assign(s_.palette.begin(), s_.palette.end()); break;
    case 0x02020F: set(s_.colorType); break;
    case 0x020210: r.push_back(s_.colorType); break;
    case 0x020211:
        r.push_back(uint8_t(s_.favourites.size()));
        for (const auto& c : s_.favourites)
            r.insert(r.end(), c.begin(), c.end());
        break;
    case 0x020212: s_.favourites.push_back({p0, at(p, 1), at(p, 2), at(p, 3)}); code(); break;
    // Removes every equal entry. Adding does not look for duplicates, so a colour added twice is
    // gone after one removal.
    case 0x020213: {
        const std::array<uint8_t, 4> c{p0, at(p, 1), at(p, 2), at(p, 3)};
        s_.favourites.erase(std::remove(s_.favourites.begin(), s_.favourites.end(), c), s_.favourites.end());
        code();
        break;
    }
    case 0x020400: s_.keyFunc[p0] = at(p, 1); code(); r.push_back(p0); break;
    case 0x020401: r = {p0, s_.keyFunc[p0]}; break;
    // video and image (function 4, group 0)
    case 0x040001: s_.focus = {p0, at(p, 1), at(p, 2), at(p, 3), at(p, 4)}; code(); break;
    case 0x040002: r.assign(s_.focus.begin(), s_.focus.end()); break;
    case 0x040003: s_.meter = {p0, at(p, 1), at(p, 2), at(p, 3), at(p, 4)}; code(); break;
    case 0x040004: r.assign(s_.meter.begin(), s_.meter.end()); break;
    case 0x040005: set(s_.osd); break;
    case 0x040006: r.push_back(s_.osd); break;
    case 0x040007: r = {p0, s_.reverse[p0]}; break;
    case 0x040008: s_.reverse[p0] = at(p, 1); r = {p0, kOk}; break;
    case 0x040009: set(s_.wbLock); break;
    case 0x04000A: r.push_back(s_.wbLock); break;
    // The lock flag is byte 0 and the value bytes 1 to 4, low byte first. Fewer than 5 bytes set
    // the value to 0.
    case 0x04000B: s_.evLock = p0; s_.evValue = get32(p, 1); code(); break;
    case 0x04000C: r.push_back(s_.evLock); le32(r, s_.evValue); break;
    case 0x04000D: set(s_.focusLock); break;
    case 0x04000E: r.push_back(s_.focusLock); break;
    case 0x040012: set(s_.hdr); break;
    case 0x040013: r.push_back(s_.hdr); break;
    case 0x040035: set(s_.lowLight); break;
    case 0x040036: r.push_back(s_.lowLight); break;
    case 0x040027: set(s_.lut); break;
    case 0x040028: r.push_back(s_.lut); break;
    // A count, then 17 bytes per entry. Two entries make 35 bytes and go out as reports of 24 and
    // 11.
    case 0x040029:
        r.push_back(uint8_t(s_.zooms.size()));
        for (const auto& z : s_.zooms) {
            le16(r, z.w);
            le16(r, z.h);
            le32(r, z.flags);
            le32(r, z.extra);
            le16(r, z.minZoom);
            le16(r, z.maxZoom);
            r.push_back(z.kind);
        }
        break;
    case 0x04002A: set(s_.hdmiDir); break;
    case 0x04002B: r.push_back(s_.hdmiDir); break;
    case 0x04002C: r.push_back(s_.hdmiConn); break;
    case 0x040019: set(s_.multiSpectral); break;
    case 0x04001A: r.push_back(s_.multiSpectral); break;
    case 0x04001B: set(s_.multiSpectralFunc); break;
    case 0x04001C: r.push_back(s_.multiSpectralFunc); break;
    case 0x040031: set(s_.wbFine); break;
    case 0x040032: r.push_back(s_.wbFine); break;
    case 0x040033: set(s_.filter); break;
    case 0x040034: r.push_back(s_.filter); break;
    case 0x04001D: set(s_.uvcDir); break;
    case 0x04001E: r.push_back(s_.uvcDir); break;
    case 0x040021: set(s_.powerLine); break;
    case 0x040022: r.push_back(s_.powerLine); break;
    case 0x040018:
        r.push_back(uint8_t(s_.videoParams.size()));
        for (const auto& v : s_.videoParams) {
            le16(r, v.w);
            le16(r, v.h);
            le32(r, v.flags);
            le32(r, v.format);
        }
        break;
    // tracking and gesture (function 4, groups 1 and 2)
    case 0x040100:
        s_.targetMode = p0;
        s_.target = {getF(p, 1), getF(p, 5), getF(p, 9)};
        code();
        break;
    case 0x040101:
        r.push_back(s_.targetMode);
        if (s_.targetMode != 0)
            for (float f : s_.target)
                f32(r, f);
        break;
    case 0x040102:
        s_.objectMode = p0;
        s_.objectId = at(p, 1);
        // Five floats at offsets 2, 6, 10, 14 and 18, behind the mode and the id. The full request
        // is 22 bytes and fits one report.
        for (int i = 0; i < 5; ++i)
            s_.object[size_t(i)] = getF(p, 2 + 4 * size_t(i));
        code();
        break;
    case 0x040103:
        r.push_back(s_.objectMode);
        if (s_.objectMode != 0) {
            r.push_back(s_.objectId);
            for (float f : s_.object)
                f32(r, f);
        }
        break;
    case 0x040104: set(s_.trackReport); break;
    case 0x040105: r.push_back(s_.trackReport); break;
    case 0x040200: s_.gestures[p0] = at(p, 1); r = {p0, kOk}; break;
    case 0x040201: r = {p0, s_.gestures[p0], 1}; break;
    default: answer = false; break;
    }
    // An unknown key gets no reply at all, though onReport() has already logged it.
    if (!answer)
        return {};
    return encodeV2(head, r);
}

// V1 counterpart of dispatchV2, with a 16-bit key from head bytes 1 and 2: 0x06 and 0x6F select
// 0x066F. The caller holds mutex_.
std::vector<Bytes> SimHidCamera::dispatchV1(const Bytes& head, const Bytes& p)
{
    const uint32_t key = (uint32_t(head[1]) << 8) | head[2];
    Bytes r;
    // Serves both directions of a lock setting: a write stores the first payload byte and answers
    // 0x20, a read answers the stored value.
    auto lock = [&](uint8_t& field, bool isSet) {
        if (isSet)
            field = at(p, 0);
        r.push_back(isSet ? 0x20 : field);
    };
    switch (key) {
    case 0x0209:
        for (const auto& v : s_.v1Versions)
            r.insert(r.end(), v.begin(), v.end());
        break;
    case 0x0212: {
        auto it = s_.serials.find(0);
        // A missing serial number gives an answer with no data, unlike V2, where the request stays
        // unanswered.
        text(r, it == s_.serials.end() ? std::string() : it->second);
        break;
    }
    case 0x0214: r.push_back(0x20); break;
    case 0x066E: lock(s_.wbLock, false); break;
    case 0x066F: lock(s_.wbLock, true); break;
    case 0x0670: lock(s_.evLock, false); break;
    case 0x0671: lock(s_.evLock, true); break;
    case 0x0672: lock(s_.focusLock, false); break;
    case 0x0673: lock(s_.focusLock, true); break;
    default: return {};
    }
    return encodeV1(head, r);
}

// Builds the single reply report in place: the first three request bytes are echoed and the data
// starts at byte 7. It needs a request of at least 32 bytes, which onReport() checks. An empty
// result means the command is unknown and nothing is sent.
Bytes SimHidCamera::dispatchLegacy(const Bytes& q)
{
    Bytes r(32, 0);
    std::copy(q.begin(), q.begin() + 3, r.begin());
    const uint32_t key = (uint32_t(q[1]) << 8) | q[2];
    // A write answers with the value now stored, not with a result code, so reads and writes have
    // the same reply form.
    auto field = [&](uint8_t& f, bool isSet) {
        if (isSet)
            f = q[7];
        r[7] = f;
    };
    switch (key) {
    case 0x0209: {
        // Falls back to 0, 0, 0 when no version is set. For simModelLegacy() bytes 7 to 9 hold 2,
        // 0 and 15.
        const auto v = s_.v1Versions.empty() ? std::array<uint8_t, 3>{} : s_.v1Versions.front();
        r[7] = v[0];
        r[8] = v[1];
        r[9] = v[2];
        break;
    }
    case 0x0633: field(s_.horizontal, false); break;
    case 0x0634: field(s_.horizontal, true); break;
    case 0x0635: field(s_.vertical, false); break;
    case 0x0636: field(s_.vertical, true); break;
    case 0x066E: field(s_.wbLock, false); break;
    case 0x066F: field(s_.wbLock, true); break;
    case 0x0670: field(s_.evLock, false); break;
    case 0x0671: field(s_.evLock, true); break;
    case 0x0672: field(s_.focusLock, false); break;
    case 0x0673: field(s_.focusLock, true); break;
    case 0x0674: field(s_.wbAdjust, true); break;
    default: return {};
    }
    return r;
}

}  // namespace vn::sim
