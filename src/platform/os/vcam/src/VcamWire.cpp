#include "VcamWire.h"

#include <cstring>

namespace vn::vcam::wire {

namespace {

class Writer {
public:
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) { raw(v, 2); }
    void u32(uint32_t v) { raw(v, 4); }
    void u64(uint64_t v) { raw(v, 8); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void i64(int64_t v) { u64(uint64_t(v)); }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void text(const std::string& s)
    {
        const size_t n = std::min(s.size(), kMaxText);
        u32(uint32_t(n));
        out_.insert(out_.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
    }
    void duration(const Duration& d)
    {
        i64(d.value);
        i32(d.timescale);
    }
    void value(const PropertyValue& v)
    {
        u8(uint8_t(v.index()));
        if (const auto* s = std::get_if<std::string>(&v))
            text(*s);
        else if (const auto* n = std::get_if<int64_t>(&v))
            i64(*n);
        else if (const auto* d = std::get_if<double>(&v))
            f64(*d);
        else if (const auto* t = std::get_if<Duration>(&v))
            duration(*t);
    }
    std::vector<uint8_t>& bytes() { return out_; }

private:
    void raw(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out_.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> out_;
};

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    bool done() const { return ok_ && pos_ == n_; }
    uint8_t u8() { return uint8_t(raw(1)); }
    uint16_t u16() { return uint16_t(raw(2)); }
    uint32_t u32() { return uint32_t(raw(4)); }
    uint64_t u64() { return raw(8); }
    int32_t i32() { return int32_t(u32()); }
    int64_t i64() { return int64_t(u64()); }
    double f64()
    {
        const uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::string text()
    {
        const uint32_t len = u32();
        if (!ok_ || len > kMaxText || len > n_ - pos_) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        return s;
    }
    Duration duration()
    {
        Duration d;
        d.value = i64();
        d.timescale = i32();
        return d;
    }
    PropertyValue value()
    {
        switch (u8()) {
        case 0: return std::monostate{};
        case 1: return text();
        case 2: return i64();
        case 3: return f64();
        case 4: return duration();
        default: ok_ = false; return std::monostate{};
        }
    }
    uint32_t count(uint32_t max)
    {
        const uint32_t c = u32();
        if (c > max)
            ok_ = false;
        return ok_ ? c : 0;
    }
    void fail() { ok_ = false; }

private:
    uint64_t raw(int n)
    {
        if (!ok_ || size_t(n) > n_ - pos_) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint64_t(p_[pos_ + size_t(i)]) << (8 * i);
        pos_ += size_t(n);
        return v;
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

bool known(uint16_t t)
{
    switch (Type(t)) {
    case Type::Hello:
    case Type::ListDevices:
    case Type::GetProperty:
    case Type::SetProperty:
    case Type::StartStream:
    case Type::StopStream:
    case Type::Enqueue:
    case Type::QueueFull:
    case Type::ReleaseFrame:
    case Type::ForgetBuffer:
    case Type::Frame:
    case Type::ScheduledOutput:
    case Type::StreamsChanged:
    case Type::BufferReleased:
    case Type::ForgetFrameBuffer:
    case Type::Reply: return true;
    }
    return false;
}

void writeBuffer(Writer& w, const BufferRef& b)
{
    w.u64(b.id);
    w.i32(b.width);
    w.i32(b.height);
    w.i32(b.bytesPerRow);
    w.u8(b.hasFd ? 1 : 0);
}

BufferRef readBuffer(Reader& r)
{
    BufferRef b;
    b.id = r.u64();
    b.width = r.i32();
    b.height = r.i32();
    b.bytesPerRow = r.i32();
    const uint8_t fd = r.u8();
    if (fd > 1 || b.width < 1 || b.height < 1 || b.width > 16384 || b.height > 16384 || b.bytesPerRow < b.width * 4 ||
        b.bytesPerRow > 16384 * 4 + 4096)
        r.fail();
    b.hasFd = fd == 1;
    return b;
}

void writeDevices(Writer& w, const std::vector<DeviceInfo>& devices)
{
    w.u32(uint32_t(devices.size()));
    for (const auto& d : devices) {
        w.text(d.uuid);
        w.text(d.name);
        w.u32(uint32_t(d.streams.size()));
        for (const auto& s : d.streams) {
            w.text(s.uuid);
            w.text(s.name);
            w.u8(uint8_t(s.direction));
            w.u32(uint32_t(s.formats.size()));
            for (const auto& f : s.formats) {
                w.u32(f.description.pixelFormat);
                w.i32(f.description.width);
                w.i32(f.description.height);
                w.duration(f.maxFrameDuration);
                w.duration(f.minFrameDuration);
                w.u32(uint32_t(f.validFrameDurations.size()));
                for (const auto& v : f.validFrameDurations)
                    w.duration(v);
            }
        }
    }
}

std::vector<DeviceInfo> readDevices(Reader& r)
{
    std::vector<DeviceInfo> out;
    const uint32_t nd = r.count(16);
    for (uint32_t i = 0; i < nd && r.ok(); ++i) {
        DeviceInfo d;
        d.uuid = r.text();
        d.name = r.text();
        const uint32_t ns = r.count(16);
        for (uint32_t j = 0; j < ns && r.ok(); ++j) {
            StreamInfo s;
            s.uuid = r.text();
            s.name = r.text();
            const uint8_t dir = r.u8();
            if (dir > 1)
                r.fail();
            s.direction = Direction(dir);
            const uint32_t nf = r.count(64);
            for (uint32_t k = 0; k < nf && r.ok(); ++k) {
                StreamFormat f;
                f.description.pixelFormat = r.u32();
                f.description.width = r.i32();
                f.description.height = r.i32();
                f.maxFrameDuration = r.duration();
                f.minFrameDuration = r.duration();
                const uint32_t nv = r.count(16);
                for (uint32_t m = 0; m < nv && r.ok(); ++m)
                    f.validFrameDurations.push_back(r.duration());
                s.formats.push_back(std::move(f));
            }
            d.streams.push_back(std::move(s));
        }
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace

std::vector<uint8_t> encode(const Message& m)
{
    Writer w;
    w.u32(kMagic);
    w.u16(kVersion);
    w.u16(uint16_t(m.type));
    w.u32(m.requestId);
    w.u32(0);  // length, filled below
    switch (m.type) {
    case Type::Hello:
        w.u8(uint8_t(m.role));
        w.text(m.token);
        break;
    case Type::ListDevices:
    case Type::StreamsChanged: break;
    case Type::GetProperty:
        w.text(m.object);
        w.text(m.name);
        break;
    case Type::SetProperty:
        w.text(m.object);
        w.text(m.name);
        w.value(m.value);
        break;
    case Type::StartStream:
    case Type::StopStream:
    case Type::QueueFull: w.text(m.object); break;
    case Type::Enqueue:
    case Type::Frame:
        w.text(m.object);
        writeBuffer(w, m.buffer);
        w.u64(m.presentationNs);
        w.u8(m.presentationValid ? 1 : 0);
        break;
    case Type::ReleaseFrame:
    case Type::ForgetBuffer:
    case Type::BufferReleased:
    case Type::ForgetFrameBuffer: w.u64(m.buffer.id); break;
    case Type::ScheduledOutput:
        w.text(m.object);
        w.u64(m.sequence);
        w.u64(m.hostTimeNs);
        break;
    case Type::Reply:
        w.i32(int32_t(m.status));
        w.text(m.description);
        w.u8(m.hasProperty ? 1 : 0);
        if (m.hasProperty) {
            w.value(m.property.value);
            w.u8(m.property.writable ? 1 : 0);
        }
        w.u8(m.flag ? 1 : 0);
        writeDevices(w, m.devices);
        break;
    }
    auto& bytes = w.bytes();
    const uint32_t len = uint32_t(bytes.size() - kHeaderSize);
    for (int i = 0; i < 4; ++i)
        bytes[12 + size_t(i)] = uint8_t(len >> (8 * i));
    return bytes;
}

std::optional<Message> decode(const uint8_t* data, size_t size)
{
    if (!data || size < kHeaderSize || size > kMaxMessage)
        return std::nullopt;
    Reader h(data, kHeaderSize);
    if (h.u32() != kMagic || h.u16() != kVersion)
        return std::nullopt;
    const uint16_t type = h.u16();
    Message m;
    m.requestId = h.u32();
    const uint32_t len = h.u32();
    if (!known(type) || len != size - kHeaderSize)
        return std::nullopt;
    m.type = Type(type);
    Reader r(data + kHeaderSize, len);
    switch (m.type) {
    case Type::Hello: {
        const uint8_t role = r.u8();
        if (role > 1)
            return std::nullopt;
        m.role = Role(role);
        m.token = r.text();
        break;
    }
    case Type::ListDevices:
    case Type::StreamsChanged: break;
    case Type::GetProperty:
        m.object = r.text();
        m.name = r.text();
        break;
    case Type::SetProperty:
        m.object = r.text();
        m.name = r.text();
        m.value = r.value();
        break;
    case Type::StartStream:
    case Type::StopStream:
    case Type::QueueFull: m.object = r.text(); break;
    case Type::Enqueue:
    case Type::Frame: {
        m.object = r.text();
        m.buffer = readBuffer(r);
        m.presentationNs = r.u64();
        const uint8_t valid = r.u8();
        if (valid > 1)
            return std::nullopt;
        m.presentationValid = valid == 1;
        break;
    }
    case Type::ReleaseFrame:
    case Type::ForgetBuffer:
    case Type::BufferReleased:
    case Type::ForgetFrameBuffer: m.buffer.id = r.u64(); break;
    case Type::ScheduledOutput:
        m.object = r.text();
        m.sequence = r.u64();
        m.hostTimeNs = r.u64();
        break;
    case Type::Reply: {
        const int32_t status = r.i32();
        if (status < 0 || status > int32_t(Status::Failed))
            return std::nullopt;
        m.status = Status(status);
        m.description = r.text();
        const uint8_t has = r.u8();
        if (has > 1)
            return std::nullopt;
        m.hasProperty = has == 1;
        if (m.hasProperty) {
            m.property.value = r.value();
            m.property.writable = r.u8() != 0;
        }
        m.flag = r.u8() != 0;
        m.devices = readDevices(r);
        break;
    }
    }
    if (!r.done())
        return std::nullopt;
    return m;
}

}  // namespace vn::vcam::wire
