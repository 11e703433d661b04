/*
 * Drives the cskburn SLIP and command functions against a simulated HID device and checks the
 * exact bytes on the wire, the replies and the failures. A host call writes carrier reports; the
 * fake's handler joins their payloads, cuts out whole SLIP frames, records each as a request and
 * sends back whatever the test's responder returns. The SLIP tests mostly queue input reports
 * themselves and read the decoder's result, while the command tests set a responder first and then
 * compare the recorded requests. The encoder and decoder here are written apart from the tested
 * ones, so that a mistake shared by both directions of the tested code still shows.
 */
#include "../CarrierFake.h"
#include "cskburn_cmd.h"
#include "cskburn_usb.h"
#include "slip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <thread>

using vn::test::Bytes;
using vn::test::carrierReport;
using vn::test::carrierReports;

namespace {

// RFC 1055: END 0xC0, ESC 0xDB, ESC_END 0xDC, ESC_ESC 0xDD.
Bytes rfcEncode(const Bytes& in)
{
    // The leading END makes a receiver drop any line noise collected before the frame, so an
    // encoded frame is two bytes longer than its escaped content.
    Bytes out{0xC0};
    for (uint8_t b : in) {
        if (b == 0xC0) {
            out.push_back(0xDB);
            out.push_back(0xDC);
        } else if (b == 0xDB) {
            out.push_back(0xDB);
            out.push_back(0xDD);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(0xC0);
    return out;
}

// Frames found in an RFC 1055 byte stream (empty frames left out).
std::vector<Bytes> rfcDecode(const Bytes& stream, Bytes& rest)
{
    std::vector<Bytes> frames;
    Bytes cur;
    // Stays 0 until an END is met, so a stream without one is handed back whole in rest.
    size_t lastEnd = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
        const uint8_t b = stream[i];
        if (b == 0xC0) {
            if (!cur.empty())
                frames.push_back(cur);
            cur.clear();
            lastEnd = i;
        } else if (b == 0xDB && i + 1 < stream.size()) {
            cur.push_back(stream[++i] == 0xDC ? 0xC0 : 0xDB);
        } else {
            cur.push_back(b);
        }
    }
    // Keeps the last END and all that follows it. A half-received frame is therefore decoded again
    // from its start when more bytes arrive, even if the cut fell after an escape byte; the kept
    // END alone yields only an empty frame, which is left out.
    rest.assign(stream.begin() + long(lastEnd), stream.end());
    return frames;
}

// Least significant byte first, whatever the host's byte order: 0x80000 becomes 00 00 08 00.
Bytes le32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Eight header bytes, then the payload: direction 0x01, the opcode, the payload length in two
// little-endian bytes and four zero bytes. A payload of {0, 0} is the success status and gives a
// ten-byte frame.
Bytes response(uint8_t op, const Bytes& payload)
{
    Bytes r{0x01, op, uint8_t(payload.size()), uint8_t(payload.size() >> 8), 0, 0, 0, 0};
    r.insert(r.end(), payload.begin(), payload.end());
    return r;
}

// Simulated device speaking SLIP in carrier reports; the responder answers each request.
struct CskFake {
    using Responder = std::function<std::optional<Bytes>(const Bytes& request)>;

    CskFake()
    {
        device = backend.addDevice("sim-csk", 0x1D6B, 0x0002, L"S", 0xFF00);
        handle = backend.openPath("sim-csk");
        // Runs for each report the host writes. Reports without the 0x09 0x1F prefix are ignored;
        // from the others, byte 3 gives how many payload bytes after the four-byte header belong
        // to the stream.
        device->setHandler([this](const Bytes& report) {
            std::vector<Bytes> replies;
            if (report.size() < 4 || report[0] != 0x09 || report[1] != 0x1F)
                return replies;
            // Held while the responder runs, so a responder must not call seen(): the mutex is not
            // recursive.
            std::lock_guard<std::mutex> lock(mutex);
            stream.insert(stream.end(), report.begin() + 4, report.begin() + 4 + report[3]);
            Bytes rest;
            for (const Bytes& req : rfcDecode(stream, rest)) {
                requests.push_back(req);
                // With no responder set, or one that returns nullopt, the request is still
                // recorded but the device stays silent, which is how the timeout tests get their
                // condition.
                std::optional<Bytes> res = responder ? responder(req) : std::nullopt;
                if (res)
                    for (Bytes& r : carrierReports(rfcEncode(*res)))
                        replies.push_back(std::move(r));
            }
            stream = rest;
            return replies;
        });
        dev = cskburn_usb_open(handle.get(), 0);
    }
    // The destructor body runs before the members are destroyed, so the HID handle still exists
    // while the burner device on top of it is closed.
    ~CskFake() { cskburn_usb_close(&dev); }

    std::vector<Bytes> reports() const
    {
        std::vector<Bytes> out;
        for (const vn::sim::SimHidReport& r : device->writes())
            out.push_back(r.bytes);
        return out;
    }

    // Returns a copy taken under the lock, so the caller can go through it while the handler adds
    // more requests.
    std::vector<Bytes> seen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }

    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidDevice> device;
    std::unique_ptr<vn::os::hid::HidDevice> handle;
    cskburn_usb_device_t* dev = nullptr;
    std::mutex mutex;
    Responder responder;
    Bytes stream;
    std::vector<Bytes> requests;
};

struct Slip : ::testing::Test {
    CskFake fake;
    slip_dev_t* slip() { return fake.dev->slip; }
};

TEST_F(Slip, EncodingFollowsRfc1055)
{
    // Holds four bytes that need an escape, so 8 + 4 + 2 END bytes make 14. The raw pair 0xDB 0xDC
    // already looks like an escape sequence and must still come out as 0xDB 0xDD 0xDC.
    const Bytes data{0x01, 0xC0, 0x02, 0xDB, 0x03, 0xDB, 0xDC, 0xC0};
    ASSERT_EQ(slip_write(slip(), data.data(), data.size(), 1000), 14);
    const std::vector<Bytes> r = fake.reports();
    ASSERT_EQ(r.size(), 1u);
    const Bytes want{0xC0, 0x01, 0xDB, 0xDC, 0x02, 0xDB, 0xDD, 0x03, 0xDB, 0xDD, 0xDC, 0xDB, 0xDC, 0xC0};
    EXPECT_EQ(rfcEncode(data), want);
    EXPECT_EQ(Bytes(r[0].begin() + 4, r[0].begin() + 4 + r[0][3]), want);
}

TEST_F(Slip, TwentyEightBytesInOneReportTwentyNineInTwo)
{
    // A 32-byte report has 28 payload bytes after its header. 26 plain bytes plus two ENDs fill it
    // exactly; one byte more pushes the closing END into a second report.
    const Bytes a(26, 0x11);
    ASSERT_EQ(slip_write(slip(), a.data(), a.size(), 1000), 28);
    const Bytes b(27, 0x22);
    ASSERT_EQ(slip_write(slip(), b.data(), b.size(), 1000), 29);
    const std::vector<Bytes> r = fake.reports();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][2], 0);
    EXPECT_EQ(r[0][3], 28);
    EXPECT_EQ(r[1][2], 0);
    EXPECT_EQ(r[1][3], 28);
    EXPECT_EQ(r[2][2], 1);
    EXPECT_EQ(r[2][3], 1);
    EXPECT_EQ(r[2][4], 0xC0);
    // The unused payload area is zeroed, not left with bytes of the previous report.
    EXPECT_EQ(Bytes(r[2].begin() + 5, r[2].end()), Bytes(27, 0));
    for (const Bytes& rep : r) {
        EXPECT_EQ(rep.size(), 32u);
        EXPECT_EQ(rep[0], 0x09);
        EXPECT_EQ(rep[1], 0x1F);
    }
}

TEST_F(Slip, DecodesAcrossReportsAndDropsNoise)
{
    const Bytes payload{0xC0, 0x10, 0xDB, 0x20, 0xC0, 0xDB};
    Bytes stream{0x55, 0x66};  // before the first END: dropped
    const Bytes enc = rfcEncode(payload);
    stream.insert(stream.end(), enc.begin(), enc.end());
    // Cut after the escape byte, so the escape spans two reports.
    fake.device->sendReport(carrierReport(Bytes(stream.begin(), stream.begin() + 4)));
    // An END taken from this report or the next one would fall between the escape byte and its
    // partner and break the frame, so a correct result proves both were ignored.
    fake.device->sendReport(carrierReport({0xC0}, 0, 0x08));  // not a carrier
    Bytes over = carrierReport({0xC0});
    over[3] = 29;  // count past the payload area: ignored
    fake.device->sendReport(over);
    fake.device->sendReport(carrierReport(Bytes(stream.begin() + 4, stream.end())));
    uint8_t out[16];
    ASSERT_EQ(slip_read(slip(), out, sizeof(out), 1000), ptrdiff_t(payload.size()));
    EXPECT_EQ(Bytes(out, out + payload.size()), payload);
}

TEST_F(Slip, ReadErrors)
{
    uint8_t out[4];
    // 0xDB followed by 0x02 is no valid escape. Each read below also shows that the error before
    // it did not spoil the next frame.
    fake.device->sendReport(carrierReport({0xC0, 0x01, 0xDB, 0x02, 0xC0}));
    EXPECT_EQ(slip_read(slip(), out, sizeof(out), 1000), -EINVAL);
    // Five decoded bytes do not fit the four-byte buffer.
    fake.device->sendReport(carrierReport({0xC0, 1, 2, 3, 4, 5, 0xC0}));
    EXPECT_EQ(slip_read(slip(), out, sizeof(out), 1000), -ENOMEM);
    EXPECT_EQ(slip_read(slip(), out, sizeof(out), 50), -ETIMEDOUT);
}

TEST_F(Slip, FloodOfOtherReportsStillTimesOut)
{
    std::atomic<bool> done{false};
    std::thread flood([&] {
        while (!done) {
            // The cap keeps the queue from growing without limit while the reader still finds it
            // filled. The time limit must therefore cover the whole read and not start anew with
            // each report.
            if (fake.device->pendingInput() < 64)
                fake.device->sendReport(carrierReport({0xC0}, 0, 0x0A));
            else
                std::this_thread::yield();
        }
    });
    uint8_t out[8];
    const ptrdiff_t r = slip_read(slip(), out, sizeof(out), 200);
    done = true;
    flood.join();
    EXPECT_EQ(r, -ETIMEDOUT);
}

struct Csk : ::testing::Test {
    CskFake fake;
};

TEST_F(Csk, FlashBeginAnnouncesFourKiBBlocks)
{
    fake.responder = [](const Bytes& req) { return response(req[1], {0, 0}); };
    // The caller passes a block size of 1024, yet the request must carry 4096. The four words are
    // total size, block count, block size and flash offset.
    ASSERT_TRUE(cmd_flash_begin(fake.dev, 10000, 3, 1024, 0x80000));
    const Bytes req = fake.seen().at(0);
    Bytes want{0x00, 0x02, 16, 0, 0, 0, 0, 0};
    for (uint32_t v : {10000u, 3u, 4096u, 0x80000u}) {
        const Bytes b = le32(v);
        want.insert(want.end(), b.begin(), b.end());
    }
    EXPECT_EQ(req, want);
}

TEST_F(Csk, FlashBlockCarriesItsChecksum)
{
    fake.responder = [](const Bytes& req) { return response(req[1], {0, 0}); };
    Bytes data(4096);
    // The checksum is the XOR of all data bytes, started at 0xEF.
    uint8_t sum = 0xEF;
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = uint8_t(i * 31 + (i >> 8));  // holds 0xC0 and 0xDB
        sum ^= data[i];
    }
    ASSERT_TRUE(cskburn_usb_write_one(fake.dev, data.data(), 4096, 7));
    const Bytes req = fake.seen().at(0);
    ASSERT_EQ(req.size(), 8u + 16 + 4096);
    EXPECT_EQ(req[1], 0x03);
    // The length counts the 16-byte block header too: 16 + 4096 = 0x1010. The checksum goes into
    // the header field that is zero in other requests.
    EXPECT_EQ(Bytes(req.begin() + 2, req.begin() + 8), (Bytes{0x10, 0x10, sum, 0, 0, 0}));
    EXPECT_EQ(Bytes(req.begin() + 8, req.begin() + 24), (Bytes{0, 0x10, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(req.begin() + 24, req.end()), data);
}

TEST_F(Csk, NonzeroStatusFailsWhateverTheErrorByte)
{
    // The first payload byte is the status, the second the error code. Status 1 with error 0 must
    // fail for each command below.
    fake.responder = [](const Bytes& req) { return response(req[1], {1, 0}); };
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(cmd_flash_block(fake.dev, data, 4, 0));
    EXPECT_FALSE(cmd_flash_finish(fake.dev));
    uint8_t md5[16];
    EXPECT_FALSE(cmd_flash_md5sum(fake.dev, 0, 16, md5));
}

TEST_F(Csk, ResponsesToOtherOpcodesAreSkipped)
{
    // A response to another opcode, a request-direction frame and an empty frame come first.
    fake.responder = [this](const Bytes& req) {
        for (const Bytes& r : carrierReports(rfcEncode(response(0x04, {0, 0}))))
            fake.device->sendReport(r);
        // Right opcode but direction byte 0x00, so a match on the opcode alone would wrongly
        // accept it.
        Bytes wrongDir = response(req[1], {0, 0});
        wrongDir[0] = 0x00;
        for (const Bytes& r : carrierReports(rfcEncode(wrongDir)))
            fake.device->sendReport(r);
        fake.device->sendReport(carrierReport({0xC0, 0xC0}));
        return std::optional<Bytes>(response(req[1], {0, 0}));
    };
    EXPECT_TRUE(cmd_flash_begin(fake.dev, 1, 1, 4096, 0));
    // Now only a foreign opcode ever answers, so the wait has to end in a receive error instead of
    // taking that reply.
    fake.responder = [](const Bytes&) { return std::optional<Bytes>(response(0x04, {0, 0})); };
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cmd_flash_begin(fake.dev, 1, 1, 4096, 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("command_recv err"), std::string::npos);
}

TEST_F(Csk, Md5DigestAndTimeLimits)
{
    Bytes digest(16);
    // Starts at 0xC0, so the digest also passes through the SLIP escaping.
    for (size_t i = 0; i < 16; ++i)
        digest[i] = uint8_t(0xC0 + i);
    fake.responder = [&digest](const Bytes& req) {
        Bytes p{0, 0};
        p.insert(p.end(), digest.begin(), digest.end());
        return response(req[1], p);
    };
    uint8_t md5[16] = {};
    ASSERT_TRUE(cskburn_usb_verify(fake.dev, 0x100000, 0x2345, md5));
    EXPECT_EQ(Bytes(md5, md5 + 16), digest);
    EXPECT_EQ(fake.seen().at(0),
              (Bytes{0, 0x13, 16, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x45, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // 9 MiB at 4000 ms per MiB gives 36000 ms; half a MiB still gets the 4000 ms of a full one.
    EXPECT_EQ(cmd_erase_timeout_ms(0x900000), 36000u);
    EXPECT_EQ(cmd_erase_timeout_ms(0x80000), 4000u);
    EXPECT_EQ(cmd_md5_timeout_ms(0x180000), 1000u);
}

TEST_F(Csk, EraseWithNoAttemptsSendsNothing)
{
    EXPECT_FALSE(cskburn_usb_erase_region(fake.dev, 0, 0x1000, 0));
    EXPECT_EQ(fake.device->writeCount(), 0u);
}

TEST_F(Csk, StopDuringLongEraseEndsWithinOneRead)
{
    // Silent device: without the stop, three attempts of 36 s each.
    std::thread stopper([this] {
        // Waits for the erase request to be on the wire, so the stop meets a read in progress and
        // not a command yet to be sent.
        fake.device->waitForWrites(1, 10000);
        fake.dev->slip->stop = 1;
    });
    EXPECT_FALSE(cskburn_usb_erase_region(fake.dev, 0, 0x900000, 3));
    stopper.join();
    EXPECT_EQ(fake.device->writeCount(), 1u);
    uint8_t md5[16];
    // The stop flag stays set, so a later command fails without writing a report.
    EXPECT_FALSE(cskburn_usb_verify(fake.dev, 0, 16, md5));
    EXPECT_EQ(fake.device->writeCount(), 1u);
}

TEST_F(Csk, ChangeBaudHandshakes)
{
    // The chip takes the new rate silently and answers the probes around it.
    fake.responder = [](const Bytes& req) -> std::optional<Bytes> {
        if (req[1] == 0x08)
            return response(0x08, {0, 0});
        return std::nullopt;
    };
    ASSERT_TRUE(cskburn_usb_change_baud(fake.dev, 3000000, 115200));
    const std::vector<Bytes> seen = fake.seen();
    ASSERT_EQ(seen.size(), 3u);
    // The sync payload is 4 fixed bytes plus 32 times 0x55, hence the length of 36.
    Bytes sync{0, 0x08, 36, 0, 0, 0, 0, 0, 0x07, 0x07, 0x12, 0x20};
    sync.insert(sync.end(), 32, 0x55);
    EXPECT_EQ(seen[0], sync);
    // New rate, then old rate, both little-endian: 3000000 is 0x2DC6C0 and 115200 is 0x1C200.
    EXPECT_EQ(seen[1], (Bytes{0, 0x0F, 8, 0, 0, 0, 0, 0, 0xC0, 0xC6, 0x2D, 0, 0x00, 0xC2, 0x01, 0}));
    EXPECT_EQ(seen[2], sync);
}

TEST_F(Csk, ChangeBaudFailsWhenThePreHandshakeGetsNoAnswer)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cskburn_usb_change_baud(fake.dev, 3000000, 115200));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("pre handshake failed"), std::string::npos);
    EXPECT_EQ(cskburn_usb_change_baud(nullptr, 1, 1), false);
}

TEST_F(Csk, ChangeBaudFailsWhenThePostHandshakeGetsNoAnswer)
{
    int n = 0;
    fake.responder = [&n](const Bytes& req) -> std::optional<Bytes> {
        // The short circuit counts sync requests only. The first gets its answer and every later
        // one, retries included, gets none, so the failure falls after the rate change.
        if (req[1] == 0x08 && ++n == 1)
            return response(0x08, {0, 0});
        return std::nullopt;
    };
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cskburn_usb_change_baud(fake.dev, 3000000, 115200));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("post handshake failed"), std::string::npos) << out;
}

}  // namespace
