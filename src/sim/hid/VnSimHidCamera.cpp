/*
 * Plays the camera's side of the HID link: it joins incoming reports into requests, answers them
 * from per-protocol command tables that work on one shared state, and cuts the answers back into
 * 32-byte reports. The state's protocol number picks the report layout and the table. Carrier
 * reports skip the tables and go to the boot loader chosen by an earlier upgrade request. Reports
 * the camera sends unasked are built under the mutex and sent after it is released. Each decoded
 * request is kept and shown to an observer, and replies can be muted or delayed.
 */
#include "VnSimHidCamera.h"

#include "VnLockedAccess.h"
#include "VnSimHidFamilies.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

namespace vn::sim {

using wire::f32;

namespace {

// Cuts a payload into 32-byte reports: the head's first `headLength` bytes, the report's
// index, the payload's size (two bytes, little- or big-endian), the chunk's size, then as
// many payload bytes as fill the report. At least one report.
std::vector<Bytes> encodeReports(const Bytes& head, size_t headLength, const Bytes& payload, bool bigEndianSize)
{
    // Four fields follow the head: index, two size bytes and chunk size. A 4-byte head leaves 24
    // payload bytes per report and a 3-byte head leaves 25, so 50 bytes behind a 4-byte head go
    // out as 24, 24 and 2.
    const size_t at = headLength + 4;
    const uint8_t low = uint8_t(payload.size());
    const uint8_t high = uint8_t(payload.size() >> 8);
    std::vector<Bytes> out;
    size_t off = 0;
    uint8_t index = 0;
    // The body runs once even for an empty payload, so an answer without data still reaches the
    // host as a report with size 0.
    do {
        const size_t chunk = std::min<size_t>(32 - at, payload.size() - off);
        Bytes r(32, 0);
        std::copy(head.begin(), head.begin() + long(headLength), r.begin());
        r[headLength] = index++;
        r[headLength + 1] = bigEndianSize ? high : low;
        r[headLength + 2] = bigEndianSize ? low : high;
        r[headLength + 3] = uint8_t(chunk);
        std::copy(payload.begin() + long(off), payload.begin() + long(off + chunk), r.begin() + long(at));
        out.push_back(std::move(r));
        off += chunk;
    } while (off < payload.size());
    return out;
}

}  // namespace

SimCameraState simModelPtzV2()
{
    // Leaves protocol at the default of SimCameraState; the version 1 and legacy models below set
    // it themselves, because answerReport() chooses its parser by it.
    SimCameraState s;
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

SimCameraState simModelV1()
{
    SimCameraState s;
    s.protocol = 1;
    s.hasGimbal = false;
    s.serials = {{0, "VNV1SN000001"}};
    s.v1Versions = {{1, 12, 3}};
    return s;
}

SimCameraState simModelLegacy()
{
    SimCameraState s;
    s.protocol = 0;
    s.hasGimbal = false;
    s.v1Versions = {{2, 0, 15}};
    return s;
}

SimCameraState simModelLight(uint16_t productId)
{
    // Starts from the webcam state, and a product id not listed here returns that state unchanged,
    // with no light data added.
    SimCameraState s = simModelWebcamV2();
    switch (productId) {
    case 0x0125:
    case 0x0129:
    case 0x012D:
        s.lightModel = productId;
        s.ledSwitch = {{255, {1, 0, 0}}, {3, {0, 0, 0}}};
        s.ledMode = {{0, 1}};
        s.ledBrightness = {{0, 60}, {1, 50}, {2, 40}, {3, 30}};
        s.ledLimit = {{0, 100}, {1, 100}, {2, 100}, {3, 100}};
        s.adjustAllowed = 0;
        s.colorType = 0;
        s.ledColor = {{0, {254, 143, 0}}};
        s.palette = {200, 0, 80, 50};
        s.favourites = {{10, 0, 90, 50}, {44, 1, 100, 40}};
        break;
    case 0x00E1:
        s.lightModel = productId;
        s.ledColor = {{0, {0, 255, 0}}};
        break;
    default: break;
    }
    return s;
}

SimHidCamera::SimHidCamera(SimCameraState state) : s_(std::move(state)) {}

void SimHidCamera::attach(const std::shared_ptr<SimHidDevice>& device)
{
    {
        // The lock ends with this block, before the handler is installed, so the device is not
        // called with mutex_ held.
        std::lock_guard<std::mutex> lock(mutex_);
        device_ = device;
    }
    // A weak pointer keeps the device's handler from holding the camera alive; once the camera is
    // gone, reports get no replies. shared_from_this() requires that a shared_ptr already owns the
    // camera, otherwise it throws.
    std::weak_ptr<SimHidCamera> weak = shared_from_this();
    device->setHandler([weak](const Bytes& report) {
        auto self = weak.lock();
        return self ? self->onReport(report) : std::vector<Bytes>{};
    });
}

void SimHidCamera::sendOwn(const std::vector<Bytes>& reports)
{
    auto device = device_.lock();
    // With no device attached, or after it was destroyed, the reports are dropped silently.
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
        reports = encodeV2({9, 1, 0, 0x11}, {s_.hidStatus});
    }
    sendOwn(reports);
}

void SimHidCamera::reportPosture(uint8_t posture)
{
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        s_.posture = posture;
        reports = encodeV2({9, 2, 0, 2}, {posture});
    }
    sendOwn(reports);
}

bool SimHidCamera::reportObjectTrack()
{
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Tracking reports must be switched on in the state, otherwise nothing is sent. A true
        // result means that a report was built, not that a device was there to take it.
        if (s_.trackReport == 0)
            return false;
        Bytes p{s_.objectMode};
        // In mode 0 the payload is the mode byte alone; other modes add the object id and the
        // floats.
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

void SimHidCamera::reportSoftLimit(uint8_t axis)
{
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The motor position is worked out from nowMs, so the time must be refreshed before the
        // limit is tested.
        s_.nowMs = clock_ ? clock_() : 0;
        reports = encodeV2({9, 0x63, 1, 0x29}, {axis, uint8_t(simSoftLimitReached(s_, axis) ? 1 : 0)});
    }
    sendOwn(reports);
}

void SimHidCamera::reportSdRecordError(uint8_t error)
{
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        s_.recordErr = error;
        reports = encodeV2({9, 10, 0, 6}, {0, error});
    }
    sendOwn(reports);
}

VN_LOCKED_SETTER(SimHidCamera::setClock, std::function<int64_t()>, mutex_, clock_)

VN_LOCKED_SETTER(SimHidCamera::setRequestObserver, std::function<void(const SimHidRequest&)>, mutex_, observer_)

float simMotorCurrent(const SimCameraState& s, uint8_t axis)
{
    // The position is not stored during a move but derived from start point, start time and speed.
    // An axis without a target counts as 0.
    const auto pos = s.motorPos.find(axis);
    const float target = pos == s.motorPos.end() ? 0.f : pos->second;
    const auto from = s.motorMoveFrom.find(axis);
    const auto start = s.motorMoveStartMs.find(axis);
    const auto speed = s.motorSpeed.find(axis);
    // If any part of the move is missing or the speed is not positive, the motor counts as already
    // at its target.
    if (from == s.motorMoveFrom.end() || start == s.motorMoveStartMs.end() || speed == s.motorSpeed.end() ||
        speed->second <= 0.f)
        return target;
    // A clock reading earlier than the start counts as no travel. From 0 towards 30 at speed 10,
    // the position is 10 after 1000 ms and 30 from 3000 ms on.
    const float travelled = speed->second * float(std::max<int64_t>(0, s.nowMs - start->second)) / 1000.f;
    const float distance = target - from->second;
    // Stops at the target rather than running past it, and also covers a move of zero distance.
    if (std::fabs(distance) <= travelled)
        return target;
    return from->second + (distance > 0 ? travelled : -travelled);
}

bool simSoftLimitReached(const SimCameraState& s, uint8_t axis)
{
    for (const auto& [a, limit] : s.softLimit) {
        // Axis 0 asks about every axis that has a limit. The limit holds in both directions and
        // must be exceeded: with 45, a position of -46 counts and 45 itself does not.
        if ((axis == 0 || a == axis) && std::fabs(simMotorCurrent(s, a)) > limit)
            return true;
    }
    return false;
}

VN_LOCKED_DO(SimHidCamera::setBootLoader(uint8_t chip, std::shared_ptr<SimBootLoader> loader), mutex_,
             loaders_[chip] = std::move(loader))

std::shared_ptr<SimBootLoader> SimHidCamera::bootLoader(uint8_t chip) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = loaders_.find(chip);
    return it == loaders_.end() ? nullptr : it->second;
}

VN_LOCKED_GETTER(uint8_t SimHidCamera::relayTarget, mutex_, relayTarget_)

VN_LOCKED_SETTER(SimHidCamera::setRelayFaults, const SimRelayFaults&, mutex_, relayFaults_)

VN_LOCKED_GETTER(size_t SimHidCamera::relayedReports, mutex_, relayed_)

void SimHidCamera::noteUpgradeTarget(const SimHidRequest& request)
{
    // The low five bits of the second head byte are the function and the top three the chip, so
    // 0x29 means function 9 on chip 1.
    const Bytes& h = request.head;
    if (h.size() < 4 || (h[1] & 0x1F) != 9 || h[2] != 0 || (h[3] != 0x01 && h[3] != 0x04))
        return;
    const uint8_t chip = h[1] >> 5;
    if (h[3] == 0x04) {
        // An end request for another chip leaves the open relay alone.
        if (relayTarget_ == chip)
            relayTarget_ = 0;
        return;
    }
    const auto code = s_.upgradeResults.find(0x01);
    // The relay opens only if no result is set for command 0x01 or that result is 0x20. Any other
    // result leaves the current target as it was.
    if (code != s_.upgradeResults.end() && code->second != 0x20)
        return;
    const auto it = loaders_.find(chip);
    if (it == loaders_.end())
        return;
    relayTarget_ = chip;
    // Clears a half-received frame from an earlier session, so the first relayed byte starts the
    // protocol afresh. The loader takes its own mutex while the camera's is held; loader code must
    // not take them in the opposite order.
    it->second->enterBootLoader();
}

std::vector<Bytes> SimHidCamera::relay(const Bytes& report)
{
    std::vector<Bytes> out;
    const auto it = loaders_.find(relayTarget_);
    // Target 0 means that no relay is open; carrier reports are then ignored and not counted.
    if (relayTarget_ == 0 || it == loaders_.end())
        return out;
    ++relayed_;
    // The length byte is not taken at its word: the count is capped by the 28 bytes a carrier
    // holds and by what the report really contains.
    const size_t n = std::min<size_t>({report[3], 28, report.size() - 4});
    for (const Bytes& message : it->second->feed(report.data() + 4, n)) {
        // Puts unrelated status reports in front of the answer, so the host has to pick the
        // carrier reports out of them.
        if (relayFaults_.floodMessages > 0) {
            --relayFaults_.floodMessages;
            for (int i = 0; i < relayFaults_.floodReports; ++i)
                for (Bytes& r : encodeV2({9, 1, 0, 0x11}, {s_.hidStatus}))
                    out.push_back(std::move(r));
        }
        if (relayFaults_.oversize > 0) {
            --relayFaults_.oversize;
            Bytes bogus(32, 0x79);
            bogus[0] = 9;
            bogus[1] = 0x1F;
            bogus[2] = 0;
            // The claimed length lies between 29 and 228, always above the 28 bytes that fit. The
            // real answer still follows this report.
            bogus[3] = 29 + uint8_t(relayFaults_.oversize % 200);
            out.push_back(std::move(bogus));
        }
        uint8_t seq = 0;
        // A 60-byte message becomes chunks of 28, 28 and 4 with sequence 0, 1 and 2. An empty
        // message produces no report.
        for (size_t off = 0; off < message.size(); off += 28) {
            const size_t chunk = std::min<size_t>(28, message.size() - off);
            Bytes r(32, 0);
            r[0] = 9;
            r[1] = 0x1F;
            r[2] = seq++;
            r[3] = uint8_t(chunk);
            std::copy(message.begin() + long(off), message.begin() + long(off + chunk), r.begin() + 4);
            out.push_back(std::move(r));
        }
    }
    return out;
}

VN_LOCKED_GETTER(std::vector<SimHidRequest> SimHidCamera::requests, mutex_, requests_)

VN_LOCKED_DO(SimHidCamera::clearRequests(), mutex_, requests_.clear())

VN_LOCKED_GETTER(SimCameraState SimHidCamera::state, mutex_, s_)

VN_LOCKED_SETTER(SimHidCamera::setState, const SimCameraState&, mutex_, s_)

VN_LOCKED_DO(SimHidCamera::setVersion(uint8_t subDevice, uint16_t version), mutex_, s_.versions[subDevice] = version)

VN_LOCKED_SETTER(SimHidCamera::muteNextReplies, int, mutex_, mute_)

VN_LOCKED_DO(SimHidCamera::muteHead(const Bytes& head, int count), mutex_, mutedHeads_[head] = count)

std::vector<Bytes> SimHidCamera::encodeV2(const Bytes& head, const Bytes& payload)
{
    // A 4-byte head with the size low byte first, as answerReport() reads it for protocol 2.
    return encodeReports(head, 4, payload, false);
}

std::vector<Bytes> SimHidCamera::encodeV1(const Bytes& head, const Bytes& payload)
{
    // A 3-byte head with the size high byte first, as answerReport() reads it for protocol 1.
    return encodeReports(head, 3, payload, true);
}

std::vector<Bytes> SimHidCamera::onReport(const Bytes& report)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const size_t before = requests_.size();
    std::vector<Bytes> replies = answerReport(report, lock);
    // Carrier reports and unfinished requests add nothing to requests_, so the observer does not
    // hear of them.
    if (requests_.size() == before || !observer_)
        return replies;
    const auto observer = observer_;
    SimHidRequest request = requests_.back();
    // The observer's copy is cut to the bytes the command wants shown; the stored request keeps
    // its full payload.
    if (request.payload.size() > request.shownBytes)
        request.payload.resize(request.shownBytes);
    if (lock.owns_lock())
        lock.unlock();
    // Runs without mutex_, so an observer may call camera methods that lock it, such as
    // bootLoader().
    observer(request);
    return replies;
}

bool SimHidCamera::Partial::take(const Bytes& reportHead, uint8_t index, uint16_t size, Bytes::const_iterator from,
                                 size_t n)
{
    // Index 0 always starts a new request, even if the previous one was unfinished. The total size
    // is taken from this report, and the sizes in later ones are not used.
    if (index == 0) {
        *this = Partial{reportHead, size, 0, {}, true};
    } else if (!active || head != reportHead || index != uint8_t(lastIndex + 1)) {
        // A gap, a repeated index or a different head drops the collected part; the following
        // reports are refused until an index 0 arrives.
        active = false;
        return false;
    }
    lastIndex = index;
    payload.insert(payload.end(), from, from + long(n));
    // A size of 0 is complete at once. Otherwise false means more reports are needed: 50 bytes in
    // chunks of 24 complete with the third.
    if (payload.size() < total)
        return false;
    active = false;
    // Cuts off padding when the last report claims more bytes than the total needs.
    payload.resize(total);
    return true;
}

std::vector<Bytes> SimHidCamera::answerReport(const Bytes& report, std::unique_lock<std::mutex>& lock)
{
    // Refreshed for each report, because the commands work on s_ and see the time only through it.
    s_.nowMs = clock_ ? clock_() : 0;
    // Without an injected clock, the arrival time comes from the steady clock, so gaps between
    // requests can still be measured, while nowMs is 0.
    const int64_t arrivedMs =
        clock_
            ? s_.nowMs
            : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    std::vector<Bytes> replies;
    if (report.empty())
        return replies;
    // Tested before the protocol, so relaying works the same in each of them. It returns early, so
    // the mute settings below do not touch relayed answers.
    if (report.size() >= 4 && report[0] == 9 && report[1] == 0x1F)
        return relay(report);
    if (s_.protocol == 2 && report[0] == 9 && report.size() >= 8) {
        // Limits the claimed chunk size to the bytes that are present, so the copy stays inside
        // the report.
        const uint8_t n = std::min<uint8_t>(report[7], uint8_t(report.size() - 8));
        if (!v2_.take(Bytes(report.begin(), report.begin() + 4), report[4], uint16_t(report[5] | (report[6] << 8)),
                      report.begin() + 8, n))
            return replies;
        requests_.push_back({v2_.head, v2_.payload, {}, {}, arrivedMs, {}, SIZE_MAX});
        // Dispatch fills in the family, function and note of the stored request through this
        // reference, so nothing may be added to requests_ until it returns.
        replies = dispatchV2(requests_.back());
        noteUpgradeTarget(requests_.back());
    } else if (s_.protocol == 1 && report[0] == 7 && report.size() >= 7) {
        const uint8_t n = std::min<uint8_t>(report[6], uint8_t(report.size() - 7));
        if (!v1_.take(Bytes(report.begin(), report.begin() + 3), report[3], uint16_t((report[4] << 8) | report[5]),
                      report.begin() + 7, n))
            return replies;
        requests_.push_back({v1_.head, v1_.payload, {}, {}, arrivedMs, {}, SIZE_MAX});
        replies = dispatchV1(requests_.back());
    } else if (s_.protocol == 0 && report[0] == 7 && report.size() >= 32) {
        // The legacy layout has no index or size: one report is one request, with the data from
        // byte 7 to the end.
        requests_.push_back({Bytes(report.begin(), report.begin() + 4),
                             Bytes(report.begin() + 7, report.end()),
                             {},
                             {},
                             arrivedMs,
                             {},
                             SIZE_MAX});
        Bytes r = dispatchLegacy(requests_.back());
        if (!r.empty())
            replies.push_back(std::move(r));
    }
    // Only requests that would have been answered use up the count. The command has already run by
    // now, so its effect on the state remains even though the host hears nothing.
    if (mute_ > 0 && !replies.empty()) {
        --mute_;
        replies.clear();
    }
    if (!replies.empty() && !requests_.empty()) {
        auto it = mutedHeads_.find(requests_.back().head);
        // A positive count runs down to 0 and then lets replies through; a negative one never
        // changes and mutes this head until it is set again.
        if (it != mutedHeads_.end() && it->second != 0) {
            if (it->second > 0)
                --it->second;
            replies.clear();
        }
    }
    if (!replies.empty() && s_.ssidHistoryDelayMs > 0 && requests_.back().head == Bytes{9, 6, 1, 9}) {
        const int delayMs = s_.ssidHistoryDelayMs;
        auto device = device_.lock();
        // Released before the device is called. The empty result below stops the same replies from
        // also being sent at once.
        lock.unlock();
        if (device)
            for (auto& r : replies)
                device->sendReplyAfter(std::move(r), delayMs);
        return {};
    }
    return replies;
}

namespace {

struct Entry {
    const SimHidFamily* family;
    const SimHidCommand* command;
};

using Table = std::map<uint32_t, Entry>;

uint32_t keyOf(uint8_t function, uint8_t group, uint8_t cmd)
{
    // Packs the three bytes so that they cannot overlap: function 6, group 1 and command 9 give
    // 0x060109. Protocols without a function byte pass 0.
    return (uint32_t(function) << 16) | (uint32_t(group) << 8) | cmd;
}

Table makeTable(std::initializer_list<const SimHidFamily*> families)
{
    Table t;
    for (const SimHidFamily* f : families)
        for (const SimHidCommand& c : f->commands)
            t.emplace(keyOf(c.function, c.group, c.cmd), Entry{f, &c});
    return t;
}

// The tables and the families they point into are never destroyed: a host thread can
// still be writing to a camera while the process runs its exit handlers.
const Table& v2Table()
{
    static const Table& t = *new Table(
        makeTable({&simHidFamilyPower(), &simHidFamilySystem(), &simHidFamilyInteraction(), &simHidFamilyGimbal(),
                   &simHidFamilyVideo(), &simHidFamilyTracking(), &simHidFamilyAudio(), &simHidFamilyNetwork(),
                   &simHidFamilyClock(), &simHidFamilyUpgrade(), &simHidFamilySdCard()}));
    return t;
}

const Table& v1Table()
{
    static const Table& t = *new Table(makeTable({&simHidFamilyV1()}));
    return t;
}

const Table& legacyTable()
{
    static const Table& t = *new Table(makeTable({&simHidFamilyLegacy()}));
    return t;
}

// Answers one decoded request from its family's table: the reply payloads, none when
// the head is unknown or the command stays silent. Names the request's command.
std::vector<Bytes> answer(const Table& table, uint32_t key, uint8_t dev, SimCameraState& s, SimHidRequest& request)
{
    const auto it = table.find(key);
    // An unknown command gets no reply, and its family and function names stay unset in the
    // request record.
    if (it == table.end())
        return {};
    request.family = it->second.family->name;
    request.function = it->second.command->name;
    SimHidCall call{s, dev, request.payload, {}, false, false, {}, {}, SIZE_MAX};
    // The handler works directly on the call object: it may change the state, fill one reply or
    // several, add a note, or ask for silence.
    it->second.command->answer(call);
    request.note = std::move(call.note);
    request.shownBytes = call.shownBytes;
    // Checked after the note was copied, so a silent command is still described in the record.
    if (call.silent)
        return {};
    // Separate payloads each become a reply of their own, with the report index starting from 0
    // again; otherwise a single payload goes back, even if it is empty.
    if (call.separate)
        return call.each;
    return {std::move(call.r)};
}

}  // namespace

std::vector<Bytes> SimHidCamera::dispatchV2(SimHidRequest& request)
{
    const Bytes& head = request.head;
    const uint8_t fn = head[1] & 0x1F;
    // The same byte carries the sub-device in its top three bits, which is passed to the handler
    // and is not part of the table key.
    const uint8_t dev = head[1] >> 5;
    std::vector<Bytes> out;
    for (const Bytes& payload : answer(v2Table(), keyOf(fn, head[2], head[3]), dev, s_, request))
        for (Bytes& report : encodeV2(head, payload))
            out.push_back(std::move(report));
    return out;
}

std::vector<Bytes> SimHidCamera::dispatchV1(SimHidRequest& request)
{
    const Bytes& head = request.head;
    std::vector<Bytes> out;
    for (const Bytes& payload : answer(v1Table(), keyOf(0, head[1], head[2]), 0, s_, request))
        for (Bytes& report : encodeV1(head, payload))
            out.push_back(std::move(report));
    return out;
}

Bytes SimHidCamera::dispatchLegacy(SimHidRequest& request)
{
    const Bytes& head = request.head;
    const std::vector<Bytes> replies = answer(legacyTable(), keyOf(0, head[1], head[2]), 0, s_, request);
    if (replies.empty())
        return {};
    // One fixed report: the head's first three bytes, the data from byte 7.
    Bytes r(32, 0);
    std::copy(head.begin(), head.begin() + 3, r.begin());
    const Bytes& data = replies.front();
    // Only the first payload is used, and data beyond 25 bytes is cut, since 7 + 25 fills the
    // 32-byte report.
    std::copy(data.begin(), data.begin() + long(std::min<size_t>(data.size(), 25)), r.begin() + 7);
    return r;
}

}  // namespace vn::sim
