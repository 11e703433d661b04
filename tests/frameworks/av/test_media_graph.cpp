/*
 * Covers the path of a frame from push to release. A stream queues shared frames and hands them to
 * a consumer callback on another thread, a sender set passes one frame to several streams through
 * weak handles, and a frame's resources are freed or returned to a pool when its last owner lets
 * go. The tests keep weak_ptrs to see when a frame is released without holding it alive
 * themselves. Promises and waits fix the thread order wherever a result depends on it.
 */
#include "VnFrame.h"
#include "VnStream.h"
#include "VnStreamInterfaces.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace {

// The frame carries just a pts to identify it and no AVFrame, so the queue tests need no media
// memory.
vn::FramePointer makeFrame(int64_t pts)
{
    auto f = std::make_shared<vn::Frame>();
    f->pts = pts;
    return f;
}

// Shared by the whole process because recordReturn is a plain function with no test object to
// write to; a test that reads it has to clear it first.
std::vector<uint32_t> g_returned;
void recordReturn(uint32_t index, AVFrame* frame)
{
    g_returned.push_back(index);
    av_frame_free(&frame);  // the pool takes the frame over
}

}  // namespace

TEST(MediaGraphQueue, StalledStreamKeepsNewest32AndLogsDrop)
{
    vn::test::LogCapture log;
    auto stream = std::make_shared<vn::FrameStream>();
    std::weak_ptr<vn::Frame> first;
    for (int i = 0; i < 33; ++i) {
        // f goes out of scope at the end of each pass, leaving the queue as the sole owner, so
        // expiry of the weak_ptr shows exactly when the queue lets go.
        auto f = makeFrame(i);
        if (i == 0)
            first = f;
        stream->push(f);
        if (i == 31) {
            EXPECT_FALSE(first.expired());
        }
    }
    EXPECT_TRUE(first.expired()) << "the oldest frame is released by the 33rd push";
    EXPECT_EQ(stream->size(), 32u);
    EXPECT_EQ(stream->front()->pts, 1);
    EXPECT_EQ(stream->back()->pts, 32);
    ASSERT_EQ(log.count("[QUEUE-DROP]"), 1);
    const QString line = log.messages().filter("[QUEUE-DROP]").first();
    // The 31 is the count after the oldest frame was taken out and before the new one went in.
    EXPECT_TRUE(line.startsWith("[QUEUE-DROP] queueSize: 31 | maxSize: 32 | totalDropCount:")) << line.toStdString();
    EXPECT_EQ(stream->queue().dropCount(), 1u);
}

TEST(MediaGraphQueue, CapacityAndPushNotify)
{
    vn::FrameStream stream;
    // -1 means no capacity was set on the stream; the queue is still bounded, as the previous test
    // shows with its 32 frames.
    EXPECT_EQ(stream.capacity(), -1);
    stream.setCapacity(24);
    EXPECT_EQ(stream.capacity(), 24);
    int notified = 0;
    stream.setPushNotify([&] { ++notified; });
    for (int i = 0; i < 30; ++i)
        stream.push(makeFrame(i));
    // A push that drops an old frame still notifies. Of pts 0 to 29 the last 24 stay, so the front
    // is 6.
    EXPECT_EQ(notified, 30);
    EXPECT_EQ(stream.size(), 24u);
    EXPECT_EQ(stream.front()->pts, 6);
    // Lowering the bound below the count drops one per push, not all at once.
    stream.queue().setMaxSize(10);
    stream.push(makeFrame(99));
    EXPECT_EQ(stream.size(), 24u);
    vn::FramePointer out;
    // The push of 99 dropped 6 and added one frame, which kept the count at 24 and made 7 the
    // oldest.
    EXPECT_TRUE(stream.queue().tryPop(out));
    EXPECT_EQ(out->pts, 7);
}

TEST(MediaGraphQueue, AbortWaitReleasesOnePop)
{
    vn::ThreadSafeQueue<vn::FramePointer> q;
    auto waiter = std::async(std::launch::async, [&] { return q.waitAndPop(); });
    // The pop blocks until the wake.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    q.abortWait();
    EXPECT_EQ(waiter.get(), nullptr);
    // The flag was consumed: a second pop blocks again until an element arrives.
    auto second = std::async(std::launch::async, [&] { return q.waitAndPop(); });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    q.push(makeFrame(7));
    EXPECT_EQ(second.get()->pts, 7);
}

TEST(MediaGraphQueue, AbortWaitOnNonEmptyQueueServesElementsThenEmpty)
{
    vn::ThreadSafeQueue<vn::FramePointer> q;
    q.push(makeFrame(1));
    q.push(makeFrame(2));
    // Queued elements take precedence over the abort flag. It stays set through both successful
    // pops and is used up by the third, which finds the queue empty and returns null instead of
    // blocking.
    q.abortWait();
    EXPECT_EQ(q.waitAndPop()->pts, 1);
    EXPECT_EQ(q.waitAndPop()->pts, 2);
    EXPECT_EQ(q.waitAndPop(), nullptr);  // returns at once
    vn::FramePointer out;
    EXPECT_FALSE(q.tryPop(out));
}

TEST(MediaGraphStream, StopReleasesQueuedFramesAndRestartWorks)
{
    vn::FrameStream stream;
    std::atomic<int> got{0};
    // The consumer sets entered once it holds frame 1, then stays inside the callback until
    // release is set. This lets the test queue a second frame and begin the stop while the
    // consumer is known to be busy.
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    bool firstCall = true;
    stream.start([&](vn::FramePointer&& f) {
        if (firstCall) {
            firstCall = false;
            entered.set_value();
            releaseFuture.wait();
        }
        got += int(f->pts);
    });
    stream.push(makeFrame(1));
    // Without this wait frame 1 might still be queued when 100 arrives, and the test could not
    // tell a delivered frame from a queued one.
    entered.get_future().wait();
    auto keep = makeFrame(100);
    std::weak_ptr<vn::Frame> queued = keep;
    stream.push(keep);
    keep.reset();
    // stop() has to wait for the busy consumer, so calling it on the test thread would deadlock:
    // release would never be set.
    std::thread stopper([&] { stream.stop(); });
    ASSERT_TRUE(vn::test::waitUntil([&] { return !stream.isRunning(); }, 2000));
    // Released only after isRunning() has turned false. Any earlier, the consumer could return and
    // take frame 100 before the stop took effect.
    release.set_value();
    stopper.join();
    // The frame already in the consumer was delivered; the queued one was released
    // without reaching the consumer.
    EXPECT_EQ(got.load(), 1);
    EXPECT_TRUE(queued.expired());
    std::atomic<int> second{0};
    stream.start([&](vn::FramePointer&& f) { second += int(f->pts); });
    stream.push(makeFrame(5));
    EXPECT_TRUE(vn::test::waitUntil([&] { return second.load() == 5; }, 2000));
    stream.stop();
}

TEST(MediaGraphStream, StoppedStreamDropsQueuedFramesWithoutConsumer)
{
    vn::FrameStream stream;
    std::atomic<int> calls{0};
    stream.push(makeFrame(1));
    stream.push(makeFrame(2));
    stream.stop();  // never started: just clears
    EXPECT_TRUE(stream.empty());
    // Starting after the clear proves that the two early frames are gone and not merely hidden: a
    // consumer is now present and still gets nothing.
    stream.start([&](vn::FramePointer&&) { ++calls; });
    stream.stop();
    EXPECT_EQ(calls.load(), 0);
}

// A sink's senders stay attached for a while after its stop: what they push then is
// released at once, not held until the next start and delivered first.
TEST(MediaGraphStream, StoppedStreamHoldsNothingPushedAfterItsStop)
{
    vn::FrameStream stream;
    std::atomic<int64_t> sum{0};
    stream.start([&](vn::FramePointer&& f) { sum += f->pts; });
    stream.push(makeFrame(1));
    ASSERT_TRUE(vn::test::waitUntil([&] { return sum.load() == 1; }, 2000));
    stream.stop();
    std::weak_ptr<vn::Frame> late;
    {
        // The inner scope drops the test's own reference, so a stream that kept the frame would be
        // the only thing holding it alive.
        auto f = makeFrame(100);
        late = f;
        stream.push(f);
    }
    EXPECT_TRUE(late.expired()) << "a frame pushed after the stop is still held";
    EXPECT_TRUE(stream.empty());
    stream.start([&](vn::FramePointer&& f) { sum += f->pts; });
    stream.push(makeFrame(5));
    // The wait accepts anything from 6 up so that a wrongly delivered 100 also ends it; the exact
    // check after the stop then tells 6 from 101 or 106.
    ASSERT_TRUE(vn::test::waitUntil([&] { return sum.load() >= 6; }, 2000));
    stream.stop();
    EXPECT_EQ(sum.load(), 6) << "the frame pushed while stopped came out at the restart";
}

TEST(MediaGraphStream, StopAlwaysReturnsUnderLoad)
{
    for (int round = 0; round < 50; ++round) {
        auto stream = std::make_shared<vn::FrameStream>();
        std::atomic<bool> pushing{true};
        stream->start([](vn::FramePointer&&) {});
        std::thread producer([&] {
            while (pushing.load())
                stream->push(makeFrame(1));
        });
        // The producer keeps pushing until stop() has returned, so the stop must not depend on the
        // queue running dry. Fifty rounds vary how the threads interleave. The producer is joined
        // before the stream and the flag it uses go out of scope.
        stream->stop();
        pushing = false;
        producer.join();
        EXPECT_FALSE(stream->isRunning());
    }
}

TEST(MediaGraphSenders, DeliveryRuleSkipsExpiredAndDeduplicates)
{
    vn::FrameSenderSet senders;
    auto a = std::make_shared<vn::FrameStream>();
    auto b = std::make_shared<vn::FrameStream>();
    senders.insert(vn::FrameSenderPointer(a));
    senders.insert(vn::FrameSenderPointer(a));  // same sink twice
    senders.insert(vn::FrameSenderPointer(b));
    EXPECT_EQ(senders.size(), 2u);
    auto f = makeFrame(3);
    // deliver returns how many live sinks received the frame, so the double insert of a counts
    // once.
    EXPECT_EQ(senders.deliver(f), 2);
    EXPECT_EQ(a->size(), 1u);
    EXPECT_EQ(a->front(), f) << "the same pointer reaches every sink";
    EXPECT_EQ(b->front(), f);

    // A handle built anew for the same sink removes the stored one.
    senders.remove(vn::FrameSenderPointer(a));
    EXPECT_EQ(senders.deliver(makeFrame(4)), 1);
    EXPECT_EQ(a->size(), 1u);

    // A destroyed sink is skipped without error; an expired handle is not inserted.
    b.reset();
    EXPECT_EQ(senders.deliver(makeFrame(5)), 0);
    vn::FrameSenderPointer dead;
    {
        auto tmp = std::make_shared<vn::FrameStream>();
        dead = vn::FrameSenderPointer(tmp);
    }
    EXPECT_TRUE(dead.expired());
    senders.insert(dead);
    EXPECT_EQ(senders.deliver(makeFrame(6)), 0);
}

// Sinks die between inserts and removes; every sink removed afterwards must stop
// receiving, whatever bucket or order its handle shares with the dead ones.
TEST(MediaGraphSenders, RemovedSinkGetsNothingAfterAnotherSinkDied)
{
    for (int round = 0; round < 20; ++round) {
        vn::FrameSenderSet senders;
        std::vector<std::shared_ptr<vn::FrameStream>> sinks;
        for (int i = 0; i < 64; ++i) {
            sinks.push_back(std::make_shared<vn::FrameStream>());
            senders.insert(vn::FrameSenderPointer(sinks.back()));
        }
        // Even rounds destroy the even-numbered sinks and odd rounds the odd ones, 32 each time.
        // The other 32 are removed below, leaving late as the only live receiver, hence the
        // expected delivery count of 1.
        for (size_t i = round % 2; i < sinks.size(); i += 2)
            sinks[i].reset();
        // A later insert may reorganise the set after the deaths.
        auto late = std::make_shared<vn::FrameStream>();
        senders.insert(vn::FrameSenderPointer(late));
        for (const auto& s : sinks)
            if (s)
                senders.remove(vn::FrameSenderPointer(s));
        EXPECT_EQ(senders.deliver(makeFrame(7)), 1) << "round " << round;
        for (size_t i = 0; i < sinks.size(); ++i)
            if (sinks[i])
                EXPECT_TRUE(sinks[i]->empty()) << "removed sink " << i << " still fed, round " << round;
        EXPECT_EQ(late->size(), 1u);
    }
}

// A handle kept by the caller still removes its entry after its sink died.
TEST(MediaGraphSenders, ExpiredHandleRemovesOnlyItsOwnEntry)
{
    vn::FrameSenderSet senders;
    auto a = std::make_shared<vn::FrameStream>();
    auto b = std::make_shared<vn::FrameStream>();
    // The handle is made while the sink lives because none can be built for a dead one. After
    // a.reset() it is the caller's only way to name that entry.
    vn::FrameSenderPointer ha(a);
    senders.insert(ha);
    senders.insert(vn::FrameSenderPointer(b));
    a.reset();
    senders.remove(ha);
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders.deliver(makeFrame(8)), 1);
    EXPECT_EQ(b->size(), 1u);
}

TEST(MediaGraphSenders, StrongPtrHashAndEquality)
{
    auto s = std::make_shared<vn::FrameStream>();
    vn::FrameSenderPointer h1(s), h2(s);
    EXPECT_TRUE(h1 == h2);
    // Equal handles must hash alike, or a hashed container would store the same sink twice and
    // fail to find it on removal.
    EXPECT_EQ(std::hash<vn::FrameSenderPointer>()(h1), std::hash<vn::FrameSenderPointer>()(h2));
    vn::FrameSenderPointer e1, e2;
    EXPECT_TRUE(e1 == e2);  // two expired handles are equal
    EXPECT_FALSE(h1 == e1);
    // lock() yields the FrameSender base, whose address can differ from that of the whole stream,
    // so the cast is needed for a correct comparison.
    EXPECT_EQ(h1.lock().get(), static_cast<vn::FrameSender*>(s.get()));
}

// Release table: pooled, non-pooled video, audio owning samples, kind -1. ASan and
// the pool hook show what each kind frees.
TEST(MediaGraphFrame, ReleaseRules)
{
    g_returned.clear();
    vn::setFramePoolReturn(&recordReturn);
    {
        // Each block holds the only reference to its frame, so the release runs at the closing
        // brace and can be checked right after it.
        auto f = std::make_shared<vn::Frame>();
        f->kind = vn::Frame::VIDEO;
        f->index = 3;
        f->fromPool = true;
        f->frame = av_frame_alloc();
    }
    EXPECT_EQ(g_returned, std::vector<uint32_t>{3}) << "a pooled frame goes back to its pool";
    {
        auto f = std::make_shared<vn::Frame>();
        f->kind = vn::Frame::VIDEO;
        f->frame = av_frame_alloc();
        // av_image_alloc memory is not reference counted, so av_frame_free alone would leave it
        // behind; the release has to free the pixels itself. The same goes for the
        // av_samples_alloc buffer in the next block, marked by ownsSamples.
        ASSERT_GE(av_image_alloc(f->frame->data, f->frame->linesize, 16, 16, AV_PIX_FMT_YUV420P, 1), 0);
    }
    {
        auto f = std::make_shared<vn::Frame>();
        f->kind = vn::Frame::AUDIO;
        f->ownsSamples = true;
        f->frame = av_frame_alloc();
        ASSERT_GE(av_samples_alloc(f->frame->data, f->frame->linesize, 2, 960, AV_SAMPLE_FMT_S32, 1), 0);
    }
    {
        auto f = std::make_shared<vn::Frame>();
        f->frame = av_frame_alloc();
    }
    // Still 1: none of the three frames without fromPool reached the hook.
    EXPECT_EQ(g_returned.size(), 1u);
    // Without a pool hook a pooled frame is left alone.
    vn::setFramePoolReturn(nullptr);
    // raw keeps the address because the record must not free it here. The test frees it
    // afterwards, which would be a double free if the release had done so too.
    AVFrame* raw = av_frame_alloc();
    {
        auto f = std::make_shared<vn::Frame>();
        f->kind = vn::Frame::VIDEO;
        f->fromPool = true;
        f->frame = raw;
    }
    av_frame_free(&raw);
    // Defaults of a fresh record.
    vn::Frame d;
    EXPECT_EQ(d.kind, vn::Frame::NONE);
    EXPECT_TRUE(d.enabled);
    EXPECT_DOUBLE_EQ(d.levelLeft, -1.0);
    EXPECT_FALSE(d.xrun);
    EXPECT_EQ(d.deliveryGeneration, 0u);
}

namespace {
// QObject has to be the first base for moc, and qobject_cast finds just the interfaces listed in
// Q_INTERFACES. As the class is declared in a .cpp file, its generated .moc must be included after
// it, at the end.
class FakeGainStage : public QObject, public vn::VolumeProperty, public vn::StreamControllerInterface {
    Q_OBJECT
    Q_INTERFACES(vn::VolumeProperty vn::StreamControllerInterface)
public:
    void startWork() override { working_ = true; }
    void stopWork() override { working_ = false; }
    bool isWorking() const override { return working_; }
    bool working_ = false;
};
}  // namespace

TEST(MediaGraphInterfaces, QtInterfaceIdsResolve)
{
    FakeGainStage s;
    QObject* o = &s;
    // Going through a plain QObject pointer makes the cast rely on the interface id and not on the
    // static type of s.
    auto* vol = qobject_cast<vn::VolumeProperty*>(o);
    ASSERT_NE(vol, nullptr);
    vol->setVolume(0.5);
    EXPECT_DOUBLE_EQ(s.getVolume(), 0.5);
    auto* ctl = qobject_cast<vn::StreamControllerInterface*>(o);
    ASSERT_NE(ctl, nullptr);
    ctl->startWork();
    EXPECT_TRUE(s.isWorking());
    // An interface missing from Q_INTERFACES gives null, so callers can probe an object for what
    // it supports.
    EXPECT_EQ(qobject_cast<vn::PathProperty*>(o), nullptr);
    EXPECT_STREQ(qobject_interface_iid<vn::MultiAudioInputInterface*>(), "vn::MultiAudioInputInterface");
}

#include "test_media_graph.moc"
