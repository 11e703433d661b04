/*
 * Tests the virtual camera library from its smallest parts up to a whole host, in one process.
 * Property names, pixel buffers and serial queues come first, then the settings file that two
 * programs share. The host test joins a provider, a device and two streams, connects a client, and
 * sends frames both ways. The last test checks the byte format of the messages. Queue tests use a
 * manual clock or bounded waits, and the settings tests work in temp folders named after the
 * process id.
 */
#include "VcamGroupDefaults.h"
#include "VcamHost.h"
#include "VcamPixelBuffer.h"
#include "VcamQueue.h"
#include "VcamTypes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace vn::vcam;

TEST(VcamTypes, PropertyNamesRoundTrip)
{
    // Scope and element fall back to glob and 0 when only the selector is given; the element is
    // written as four decimal digits.
    EXPECT_EQ(propertyName({fourcc("scnt")}), "4cc_scnt_glob_0000");
    EXPECT_EQ(propertyName({fourcc("cvsz"), fourcc("glob"), 12}), "4cc_cvsz_glob_0012");
    auto a = parsePropertyName("4cc_just_glob_0000");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->selector, fourcc("just"));
    EXPECT_EQ(a->scope, kScopeGlobal);
    // In turn: one digit short, a wrong prefix, a letter in the decimal part, and a separator
    // missing while the total length is still right.
    for (const char* bad : {"4cc_just_glob_000", "4cx_just_glob_0000", "4cc_just_glob_00a0", "4cc_justglob_00000"})
        EXPECT_FALSE(parsePropertyName(bad)) << bad;
}

TEST(VcamPixelBuffer, PoolRefusesSixthOutstandingAndReuses)
{
    auto pool = PixelBufferPool::create(64, 32);
    ASSERT_TRUE(pool);
    std::vector<PixelBufferRef> out;
    for (int i = 0; i < 5; ++i) {
        // Starts as a failure so that the check below proves the pool really wrote a status.
        Status s = Status::Failed;
        out.push_back(pool->createPixelBuffer(5, &s));
        ASSERT_EQ(s, Status::Ok);
        ASSERT_TRUE(out.back());
    }
    Status s = Status::Ok;
    EXPECT_FALSE(pool->createPixelBuffer(5, &s));
    EXPECT_EQ(s, Status::WouldExceed);
    // The id has to be read first, because erasing the entry drops the reference that keeps the
    // buffer out of the pool.
    const uint64_t returned = out[2]->id();
    out.erase(out.begin() + 2);
    PixelBufferRef again = pool->createPixelBuffer(5, &s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id(), returned);
    // Still five: the sixth successful request got the returned buffer, not a new one.
    EXPECT_EQ(pool->allocated(), 5);
    EXPECT_EQ(again->width(), 64);
    // Rows may be padded, so only the lower bound of 256 bytes is certain.
    EXPECT_GE(again->bytesPerRow(), 64 * 4);
}

TEST(VcamPixelBuffer, AdoptChecksSealAndLength)
{
    // Makes a shared memory file of the given size. The shrink seal matters because another holder
    // of the descriptor could otherwise cut the file short, and touching the mapping past its new
    // end would raise SIGBUS.
    auto make = [](size_t size, bool seal) {
        int fd = memfd_create("t", MFD_ALLOW_SEALING);
        EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
        if (seal) {
            EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
        }
        return fd;
    };
    Status s = Status::Ok;
    // The length is right, 16 * 4 * 8 = 512 bytes, so the missing seal is the only reason to
    // refuse.
    EXPECT_FALSE(PixelBuffer::adopt(make(16 * 4 * 8, false), 16, 8, 64, &s));
    EXPECT_EQ(s, Status::Refused);
    // One row short.
    EXPECT_FALSE(PixelBuffer::adopt(make(16 * 4 * 7, true), 16, 8, 64, &s));
    EXPECT_EQ(s, Status::InvalidArgument);
    // Rows narrower than the width.
    EXPECT_FALSE(PixelBuffer::adopt(make(16 * 4 * 8, true), 16, 8, 60, &s));
    const int fd = make(16 * 4 * 8, true);
    // A second descriptor for the same memory, kept so that the test can look at it from outside
    // the buffer.
    const int mine = dup(fd);
    auto b = PixelBuffer::adopt(fd, 16, 8, 64, &s);
    ASSERT_TRUE(b);
    uint8_t* p = b->lock(false);
    p[5] = 0xab;
    b->unlock();
    uint8_t byte = 0;
    // Finding the byte here proves that the buffer maps the file's memory and did not copy it.
    ASSERT_EQ(pread(mine, &byte, 1, 5), 1);
    EXPECT_EQ(byte, 0xab);
    close(mine);
}

TEST(VcamQueue, StrictTimerOnManualClock)
{
    ManualClock clock;
    // A driven queue has no thread of its own. Nothing fires until runDue() is called, so the test
    // decides each moment.
    SerialQueue q("timerQueue", SerialQueue::Mode::Driven, clock);
    std::vector<uint64_t> fired;
    // Integer division gives 16,666,666 ns.
    const uint64_t period = 1'000'000'000ull / 60;
    auto t = q.makeTimer(0, period, [&] { fired.push_back(clock.nowNs()); });
    // The start delay is zero, so the first firing is due before the clock moves at all.
    q.runDue();
    EXPECT_EQ(fired.size(), 1u);
    clock.advanceNs(period - 1);
    q.runDue();
    EXPECT_EQ(fired.size(), 1u);
    clock.advanceNs(1);
    q.runDue();
    EXPECT_EQ(fired.size(), 2u);
    // Three periods late: one firing, then back on the grid.
    clock.advanceNs(3 * period);
    q.runDue();
    EXPECT_EQ(fired.size(), 3u);
    clock.advanceNs(period);
    q.runDue();
    EXPECT_EQ(fired.size(), 4u);
    t->cancel();
    clock.advanceNs(10 * period);
    q.runDue();
    EXPECT_EQ(fired.size(), 4u);
}

TEST(VcamQueue, OwnThreadRunsInOrder)
{
    SerialQueue q("q", SerialQueue::Mode::OwnThread);
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        q.async([&order, i] { order.push_back(i); });
    // Only the queue's thread touches the list before this point. Draining waits for the queued
    // work, so it can be read here without a lock.
    q.drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(VcamQueue, QuitBeforeRunIsKept)
{
    // A stop signal can come before the main queue runs.
    SerialQueue q("main", SerialQueue::Mode::Driven);
    q.quit();
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;
    // run() may block for good if the earlier quit was lost, so it gets its own thread and the
    // test waits with a time limit.
    std::thread runner([&] {
        q.run();
        std::lock_guard<std::mutex> lock(m);
        returned = true;
        cv.notify_all();
    });
    bool ended;
    {
        std::unique_lock<std::mutex> lock(m);
        ended = cv.wait_for(lock, std::chrono::seconds(10), [&] { return returned; });
    }
    if (!ended)
        q.quit();  // let the thread end so the test can report
    runner.join();
    EXPECT_TRUE(ended);
}

TEST(VcamGroupDefaults, APipeInPlaceOfTheFileIsNeitherReadNorWaitedOn)
{
    const std::string dir = std::filesystem::temp_directory_path() / ("vcam-pipe-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/defaults.json";
    // Opening a pipe to read normally blocks until someone opens it to write. Nobody does here, so
    // a plain open would hang the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    GroupDefaults d(path);
    EXPECT_FALSE(d.hasKey("ResolutionNextWidth"));
    EXPECT_EQ(d.integerForKey("ResolutionNextWidth"), 0);
    std::filesystem::remove_all(dir);
}

// A pipe, a folder or a device (made by the test) in place of the file: the write fails and
// the node stays as it was, with no temporary file left beside it.
TEST(VcamGroupDefaults, AWriteNeverReplacesAPipeAFolderOrADevice)
{
    const std::string dir = std::filesystem::temp_directory_path() / ("vcam-nodes-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        // Zero marks the entry that is made with create_directory and not with mknod.
        mode_t mode;
    } nodes[] = {{"pipe", S_IFIFO | 0600}, {"folder", 0}, {"device", S_IFCHR | 0600}};
    for (const auto& n : nodes) {
        SCOPED_TRACE(n.name);
        const std::string path = dir + "/" + n.name;
        if (n.mode)
            ASSERT_EQ(::mknod(path.c_str(), n.mode, n.mode & S_IFCHR ? makedev(1, 3) : 0), 0) << "mknod needs root";
        else
            ASSERT_TRUE(std::filesystem::create_directory(path));
        // The inode and mode are compared afterwards: a write that renames a new file over the
        // path would change the inode even if the name stayed.
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        GroupDefaults d(path);
        d.setInteger("ResolutionNextWidth", 1280);
        EXPECT_FALSE(d.synchronize());
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 3u);
    std::filesystem::remove_all(dir);
}

TEST(VcamGroupDefaults, AtomicWriteAndReadAgainOnChange)
{
    const std::string dir = std::filesystem::temp_directory_path() / ("vcam-defaults-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string path = dir + "/defaults.json";
    // Two objects on one path stand for two programs. Neither the folder nor the file exists yet,
    // so reads give 0 and the first synchronize() has to create both.
    GroupDefaults app(path), ext(path);
    EXPECT_EQ(ext.integerForKey("ResolutionNextWidth"), 0);
    app.setInteger("ResolutionNextWidth", 1280);
    app.setInteger("ResolutionNextHeight", 720);
    app.setInteger("ResolutionNextSwitch", 1);
    ASSERT_TRUE(app.synchronize());
    // The other object sees the new file on its next read, without being told to reload.
    EXPECT_EQ(ext.integerForKey("ResolutionNextWidth"), 1280);
    EXPECT_TRUE(ext.hasKey("ResolutionNextSwitch"));
    ext.removeObjectForKey("ResolutionNextSwitch");
    ASSERT_TRUE(ext.synchronize());
    EXPECT_FALSE(app.hasKey("ResolutionNextSwitch"));
    // Removing one key through the second object kept the keys that the first one had written.
    EXPECT_EQ(app.integerForKey("ResolutionNextHeight"), 720);
    // Another program rewrites the file: python's json reads what we wrote, and we read its.
    const std::string cmd =
        "python3 -c \"import json,os;p='" + path +
        "';d=json.load(open(p));assert d=={'ResolutionNextWidth':1280,'ResolutionNextHeight':720},d;"
        "d['ResolutionNextWidth']=3840;json.dump(d,open(p+'.n','w'));os.replace(p+'.n',p)\"";
    // Needs python3 on the path. The script exits with an error if the file holds anything but the
    // two expected keys, and it swaps the new file in by rename, so the reader has to notice a
    // replaced file.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ext.integerForKey("ResolutionNextWidth"), 3840);
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary left behind
    std::filesystem::remove_all(dir);
}

TEST(VcamGroupDefaults, ParseTable)
{
    // When ok is false the text is not a usable JSON object and nothing is returned. When ok is
    // true and the width is 0, the object parsed but the value could not be used, as with a list
    // or 1e300. Fractions are cut off, so 1920.9 gives 1920.
    struct Case {
        const char* text;
        bool ok;
        int64_t width;
    } cases[] = {
        {R"({"ResolutionNextWidth": 1920})", true, 1920}, {R"({"ResolutionNextWidth": 1920.9})", true, 1920},
        {R"({"ResolutionNextWidth": "720"})", true, 720}, {R"({"ResolutionNextWidth": 1e300})", true, 0},
        {R"({"ResolutionNextWidth": [1]})", true, 0},     {R"([1,2])", false, 0},
        {R"({"ResolutionNextWidth": )", false, 0},        {"", false, 0},
    };
    for (const auto& c : cases) {
        auto v = GroupDefaults::parse(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v) {
            auto it = v->find("ResolutionNextWidth");
            // A missing key counts as 0, so the table does not say whether an unusable value is
            // left out or stored as zero.
            EXPECT_EQ(it == v->end() ? 0 : it->second, c.width) << c.text;
        }
    }
}

namespace {
// One object plays provider, device and both streams, so its counters add up over the two streams.
// The host objects get a plain pointer to it, so it is declared before them and destroyed after
// them.
struct NullSources : ProviderSource, DeviceSource, StreamSource {
    int starts = 0, stops = 0, connects = 0, disconnects = 0;
    Error connect(const ClientRef&) override
    {
        ++connects;
        return {};
    }
    void disconnect(const ClientRef&) override { ++disconnects; }
    PropertyNames availableProperties() override { return {}; }
    PropertyStates providerProperties(const PropertyNames&) override { return {}; }
    Error setProviderProperties(const PropertyValues&) override { return {}; }
    PropertyStates deviceProperties(const PropertyNames& n) override
    {
        PropertyStates s;
        // Answers only for names that were asked for; others are simply absent from the result.
        if (n.count(prop::deviceModel()))
            s[prop::deviceModel()] = {std::string("model")};
        return s;
    }
    Error setDeviceProperties(const PropertyValues&) override { return {}; }
    std::vector<StreamFormat> formats() override { return {}; }
    PropertyStates streamProperties(const PropertyNames&) override { return {}; }
    Error setStreamProperties(const PropertyValues&) override { return {}; }
    bool authorizedToStartStream(const ClientRef&) override { return true; }
    Error startStream() override
    {
        ++starts;
        return {};
    }
    Error stopStream() override
    {
        ++stops;
        return {};
    }
};
}  // namespace

TEST(VcamHost, SinkQueueSourceFramesAndOneExtension)
{
    NullSources src;
    auto provider = std::make_shared<Provider>(&src, nullptr);
    auto device = std::make_shared<Device>("cam", "D", std::nullopt, &src);
    auto source = std::make_shared<Stream>("cam.Video", "S", Direction::Source, ClockType::HostTime, &src);
    auto sink = std::make_shared<Stream>("cam.Video.Sink", "K", Direction::Sink, ClockType::HostTime, &src);
    ASSERT_TRUE(device->addStream(source).ok());
    ASSERT_TRUE(device->addStream(sink).ok());
    EXPECT_EQ(device->addStream(sink).status, Status::AlreadyExists);
    ASSERT_TRUE(provider->addDevice(device).ok());
    auto host = InProcessHost::create();
    ASSERT_TRUE(host->publish(provider).ok());
    EXPECT_EQ(host->publish(provider).status, Status::AlreadyExists);

    auto conn = host->connect({1, 100, 1000, true});
    ASSERT_TRUE(conn);
    auto devices = conn->devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].streams.size(), 2u);
    auto model = conn->property("D", prop::deviceModel());
    ASSERT_TRUE(model);
    EXPECT_EQ(std::get<std::string>(model->value), "model");

    int frames = 0;
    auto handlers = std::make_shared<Connection::Handlers>();
    // Adds one only for frames of stream S, so a frame under another id would not be counted.
    handlers->frame = [&](const std::string& id, const SampleBuffer&) { frames += id == "S"; };
    conn->setHandlers(handlers);
    SampleBuffer sb;
    ASSERT_EQ(makeSampleBuffer(PixelBuffer::create(8, 8), {kPixelFormatBGRA, 8, 8}, 5, &sb), Status::Ok);
    // The buffer has 8 rows but the format claims 9, so the two are not accepted together.
    EXPECT_EQ(makeSampleBuffer(PixelBuffer::create(8, 8), {kPixelFormatBGRA, 8, 9}, 5, &sb), Status::InvalidArgument);
    source->sendSampleBuffer(sb, 0, 5);
    EXPECT_EQ(frames, 0);  // not started
    ASSERT_TRUE(conn->startStream("S").ok());
    source->sendSampleBuffer(sb, 0, 5);
    // The count is read right after sending, so the handler must have run before
    // sendSampleBuffer() returned.
    EXPECT_EQ(frames, 1);

    EXPECT_EQ(conn->enqueue("K", sb), Status::NotStarted);
    ASSERT_TRUE(conn->startStream("K").ok());
    EXPECT_EQ(conn->enqueue("K", sb), Status::Ok);
    // A single waiting sample already fills the sink's queue, so the next one is turned away.
    EXPECT_TRUE(conn->queueFull("K"));
    EXPECT_EQ(conn->enqueue("K", sb), Status::QueueFull);
    // The extension takes it (the host's client record is what the stream saw).
    uint64_t seq = 0;
    // The sample was queued by the connection's client and the request names none, so it takes
    // nothing and stays pending.
    sink->consumeSampleBufferFromClient(nullptr, [&](auto, uint64_t s, uint32_t, bool, auto) { seq = s; });
    EXPECT_EQ(seq, 0u);  // another client's queue: waits
    EXPECT_EQ(sink->pendingRequests(), 1);
    conn->close();
    // Neither stream was stopped by hand: closing the connection stops S and K, and then the one
    // client is disconnected.
    EXPECT_EQ(src.stops, 2);
    EXPECT_EQ(src.disconnects, 1);
}

#include "VcamWire.h"

TEST(VcamWire, RoundTripAndRefusals)
{
    // Sets fields of several kinds in one reply, from plain numbers to nested lists, so that a
    // field read in the wrong order or size would spoil the ones after it.
    wire::Message m;
    m.type = wire::Type::Reply;
    m.requestId = 7;
    m.status = Status::NotAuthorized;
    m.description = "no";
    m.hasProperty = true;
    m.property = {Duration{1, 60}, false};
    m.devices = {{"D",
                  "cam",
                  {{"S",
                    "cam.Video",
                    Direction::Source,
                    {{{kPixelFormatBGRA, 1280, 720}, {1, 30}, {1, 60}, {{1, 30}, {1, 60}}}}}}}};
    auto bytes = wire::encode(m);
    auto back = wire::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->requestId, 7u);
    EXPECT_EQ(back->status, Status::NotAuthorized);
    EXPECT_EQ(std::get<Duration>(back->property.value), (Duration{1, 60}));
    ASSERT_EQ(back->devices.size(), 1u);
    EXPECT_EQ(back->devices[0].streams[0].formats[0].validFrameDurations.size(), 2u);

    wire::Message f;
    f.type = wire::Type::Frame;
    f.object = "S";
    // 5120 bytes per row is exactly 1280 pixels of 4 bytes, the smallest stride that a frame of
    // this width can have.
    f.buffer = {9, 1280, 720, 5120, true};
    auto fb = wire::encode(f);
    ASSERT_TRUE(wire::decode(fb.data(), fb.size()));
    // Every shortened datagram and a trailing byte are refused.
    for (size_t n = 0; n < fb.size(); ++n)
        EXPECT_FALSE(wire::decode(fb.data(), n)) << n;
    auto longer = fb;
    longer.push_back(0);
    EXPECT_FALSE(wire::decode(longer.data(), longer.size()));
    // Rows narrower than the width, a wrong magic, a wrong version.
    wire::Message narrow = f;
    // 5116 bytes is one pixel short. Encoding does not object, so the refusal has to come from the
    // decoder.
    narrow.buffer.bytesPerRow = 1280 * 4 - 4;
    auto nb = wire::encode(narrow);
    EXPECT_FALSE(wire::decode(nb.data(), nb.size()));
    auto bad = fb;
    bad[0] ^= 1;
    EXPECT_FALSE(wire::decode(bad.data(), bad.size()));
    // Starts again from the good bytes, so that the version at offset 4 is the only thing wrong.
    bad = fb;
    bad[4] = 2;
    EXPECT_FALSE(wire::decode(bad.data(), bad.size()));
}
