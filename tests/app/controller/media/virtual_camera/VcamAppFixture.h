/*
 * Builds the application's camera and video managers on a fake connection, a fake installer
 * service and one defaults file in a private home, and makes test pictures for them. The installer
 * service posts its answers through CameraExtensionProgram::postToGui, so a test has to let the
 * GUI thread run before it sees them. The connection is shared between fixture and managers, and
 * its stream calls take a lock because the managers may call from other threads. Set-up runs from
 * the connection to the camera manager to the video manager, and teardown goes the other way.
 */
#pragma once

// The application's virtual camera over a fake extension connection, with the shared
// defaults in a private home.

#include "CameraExtensionProgram.h"
#include "CoreMediaSinkStream.h"
#include "FakeVcamConnection.h"
#include "VirtualCameraExtension.h"
#include "VirtualCameraManager.h"
#include "VirtualVideoManager.h"
#include "VnTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

// Answers the way the test sets up, on the GUI thread.
class FakeExtensionService : public CameraExtensionService {
public:
    std::optional<CameraExtensionProperties> embedded;
    std::vector<CameraExtensionProperties> installed;  // the properties answer
    // When set, activations submitted from then on fail with this text; removals and held
    // activations don't look at it.
    std::optional<QString> failActivation;
    int activations = 0, deactivations = 0, propertyRequests = 0;

    // Activations kept unanswered until released (the system still deciding).
    bool holdActivations = false;

    std::optional<CameraExtensionProperties> embeddedVersions() override { return embedded; }
    void submitActivation(std::shared_ptr<Delegate> d) override
    {
        // A held request is not added to activations; heldCount() is how a test sees that it has
        // arrived.
        if (holdActivations) {
            std::lock_guard<std::mutex> g(heldMutex_);
            held_.push_back(std::move(d));
            return;
        }
        ++activations;
        // Copied now, so a test that changes failActivation before the answer runs doesn't alter
        // this request's outcome.
        const auto fail = failActivation;
        post([d, fail] {
            if (fail)
                d->failed(*fail);
            else
                d->finished(0);
        });
    }
    void submitDeactivation(std::shared_ptr<Delegate> d) override
    {
        ++deactivations;
        post([d] { d->finished(0); });
    }
    void submitProperties(std::shared_ptr<Delegate> d) override
    {
        ++propertyRequests;
        // The list is captured as it stands at the request; later changes to installed show up
        // only in the next one.
        post([d, found = installed] { d->foundProperties(found); });
    }
    size_t heldCount()
    {
        std::lock_guard<std::mutex> g(heldMutex_);
        return held_.size();
    }
    // Answers every held activation as done.
    void releaseHeld()
    {
        // Held requests finish with 0 even when failActivation is set, and activations stays as it
        // was.
        std::lock_guard<std::mutex> g(heldMutex_);
        for (auto& d : held_)
            post([d] { d->finished(0); });
        held_.clear();
    }
    // Made on the GUI thread: the answers' hand-over to it is made here.
    FakeExtensionService()
    {
        post([] {});
    }
    static void post(std::function<void()> f) { CameraExtensionProgram::postToGui(std::move(f)); }

private:
    std::mutex heldMutex_;
    std::vector<std::shared_ptr<Delegate>> held_;
};

// A connection whose calls may come from several threads.
class LockedFakeConnection : public FakeVcamConnection {
public:
    // Guards the started, stopped and enqueued lists. The other members, such as present and
    // props, are not covered by it.
    std::mutex m;
    vn::vcam::Status enqueue(const std::string& s, const vn::vcam::SampleBuffer& b) override
    {
        std::lock_guard<std::mutex> g(m);
        return FakeVcamConnection::enqueue(s, b);
    }
    vn::vcam::Error startStream(const std::string& s) override
    {
        std::lock_guard<std::mutex> g(m);
        return FakeVcamConnection::startStream(s);
    }
    vn::vcam::Error stopStream(const std::string& s) override
    {
        std::lock_guard<std::mutex> g(m);
        return FakeVcamConnection::stopStream(s);
    }
    size_t startCount()
    {
        std::lock_guard<std::mutex> g(m);
        return started.size();
    }
    size_t stopCount()
    {
        std::lock_guard<std::mutex> g(m);
        return stopped.size();
    }
    size_t enqueuedCount()
    {
        std::lock_guard<std::mutex> g(m);
        return enqueued.size();
    }
    vn::vcam::SampleBuffer lastEnqueued()
    {
        std::lock_guard<std::mutex> g(m);
        // Needs at least one accepted buffer, since back() on an empty vector is undefined; check
        // enqueuedCount() first.
        return enqueued.back();
    }
};

class VcamAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn_ = std::make_shared<LockedFakeConnection>();
        conn_->addCamera();
        CoreMediaSinkStream::Environment env;
        env.connect = [c = conn_]() -> std::shared_ptr<vn::vcam::Connection> {
            // Looked at on each connect, so clearing present makes new connections fail but leaves
            // one already handed out working.
            if (!c->present)
                return nullptr;
            return c;
        };
        // Held by value in the function below, which is called after SetUp() has returned.
        const std::string path = defaultsPath();
        env.openDefaults = [path] { return std::make_unique<vn::vcam::GroupDefaults>(path); };
        env.sinkLogPath = home_.path() + "/vcam_sink.log";
        service_ = std::make_shared<FakeExtensionService>();
        camera_ = std::make_unique<VirtualCameraManager>(std::make_unique<CoreMediaSinkStream>(env), service_);
        VirtualVideoManager::Environment venv;
        venv.camera = camera_.get();
        // Both managers open the same file, so a value written by one can be read by the other and
        // by defaultsValue().
        venv.openDefaults = env.openDefaults;
        video_ = std::make_unique<VirtualVideoManager>(venv);
    }
    void TearDown() override
    {
        // The video manager holds a plain pointer to the camera manager, so it has to go first.
        video_.reset();
        camera_.reset();
    }
    std::string defaultsPath() const { return (home_.path() + "/defaults.json").toStdString(); }
    int64_t defaultsValue(const std::string& key) { return vn::vcam::GroupDefaults(defaultsPath()).integerForKey(key); }

    // A yuv420p frame, BT.709 limited, of a smooth colour picture with some luma noise
    // (what a canvas shows): made from RGB with the BT.709 matrix, chroma 2x2 averaged.
    static AVFrame* yuvFrame(int w, int h, uint32_t seed)
    {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_YUV420P;
        f->width = w;
        f->height = h;
        f->colorspace = AVCOL_SPC_BT709;
        f->color_range = AVCOL_RANGE_MPEG;
        // Format, width and height must be set before this call, as the plane sizes are worked out
        // from them.
        EXPECT_EQ(av_frame_get_buffer(f, 32), 0);
        std::mt19937 rng(seed);
        std::vector<double> u(size_t(w) * h), v(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double r = 128 + 100 * std::sin(x / 5.0 + seed);
                const double g = 128 + 100 * std::cos(y / 7.0);
                const double b = 128 + 90 * std::sin((x + y) / 9.0);
                // Gives -4 to 4. The cast to int comes before the subtraction because the
                // generator's result is unsigned and 0 - 4 would wrap to a huge number.
                const double noise = double(int(rng() % 9) - 4);
                // Maps 0..255 to the limited range 16..235. Mid grey, r = g = b = 128, gives 16 +
                // 128 * 219 / 255 = 125.9, which the noise moves to between 122 and 130.
                const double luma = 16 + (0.2126 * r + 0.7152 * g + 0.0722 * b) * 219.0 / 255.0 + noise;
                // The bounds are long because lround() returns long and std::clamp takes one type
                // for all three. Rows are addressed by linesize, which may be wider than the
                // picture.
                f->data[0][y * f->linesize[0] + x] = uint8_t(std::clamp(std::lround(luma), 16l, 235l));
                // Each row of chroma weights sums to zero, so a grey pixel lands on 128 in both
                // planes. Full resolution is kept here and averaged below.
                u[size_t(y) * w + x] = 128 + (-0.1146 * r - 0.3854 * g + 0.5 * b) * 224.0 / 255.0;
                v[size_t(y) * w + x] = 128 + (0.5 * r - 0.4542 * g - 0.0458 * b) * 224.0 / 255.0;
            }
        // Rounded up so an odd size keeps its last row and column: a height of 5 has 3 chroma
        // rows.
        for (int y = 0; y < (h + 1) / 2; ++y)
            for (int x = 0; x < (w + 1) / 2; ++x) {
                double su = 0, sv = 0;
                int n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // At an odd edge the last pixel is used again. With w = 5 and x = 2 the
                        // columns are 4 and min(5, 4) = 4, so n is still 4.
                        const int px = std::min(2 * x + dx, w - 1), py = std::min(2 * y + dy, h - 1);
                        su += u[size_t(py) * w + px];
                        sv += v[size_t(py) * w + px];
                        ++n;
                    }
                f->data[1][y * f->linesize[1] + x] = uint8_t(std::lround(su / n));
                f->data[2][y * f->linesize[2] + x] = uint8_t(std::lround(sv / n));
            }
        return f;
    }

    // The same picture with its planes from av_image_alloc, as the media graph's frames
    // have them (a vn::Frame frees data[0]).
    static AVFrame* graphFrame(int w, int h, uint32_t seed)
    {
        AVFrame* f = yuvFrame(w, h, seed);
        AVFrame* g = av_frame_alloc();
        g->format = f->format;
        g->width = w;
        g->height = h;
        g->colorspace = f->colorspace;
        g->color_range = f->color_range;
        // One block holds all three planes and starts at data[0], so freeing data[0] releases them
        // together. The frame has no reference-counted buffer, so av_frame_free() alone would
        // leave the planes allocated.
        EXPECT_GE(av_image_alloc(g->data, g->linesize, w, h, AV_PIX_FMT_YUV420P, 32), 0);
        // Copies row by row with each side's own linesize, as the two allocations may pad their
        // rows differently.
        av_image_copy(g->data, g->linesize, const_cast<const uint8_t**>(f->data), f->linesize, AV_PIX_FMT_YUV420P, w,
                      h);
        av_frame_free(&f);
        return g;
    }

    // Declared first and so destroyed last: the folder outlives the objects that keep files in it.
    vn::test::PrivateHome home_;
    std::shared_ptr<LockedFakeConnection> conn_;
    std::shared_ptr<FakeExtensionService> service_;
    std::unique_ptr<VirtualCameraManager> camera_;
    std::unique_ptr<VirtualVideoManager> video_;
};
