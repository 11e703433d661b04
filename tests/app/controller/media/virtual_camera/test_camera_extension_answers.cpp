// The camera extension's answers reach the GUI thread even when the request is made before
// the application object exists (start-up asks before it makes the application), and an
// answer that comes after its extension object is gone does nothing.

#include "CameraExtensionProgram.h"
#include "VirtualCameraExtension.h"
#include "VnTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using vn::test::LogCapture;
using vn::test::waitUntil;

namespace {

// Holds each delegate; the test answers through it.
class HeldService : public CameraExtensionService {
public:
    std::optional<CameraExtensionProperties> embeddedVersions() override { return std::nullopt; }
    void submitActivation(std::shared_ptr<Delegate> d) override { keep(std::move(d)); }
    void submitDeactivation(std::shared_ptr<Delegate> d) override { keep(std::move(d)); }
    void submitProperties(std::shared_ptr<Delegate> d) override { keep(std::move(d)); }
    std::shared_ptr<Delegate> delegate()
    {
        std::lock_guard<std::mutex> g(m_);
        return held_.empty() ? nullptr : held_.back();
    }

private:
    void keep(std::shared_ptr<Delegate> d)
    {
        std::lock_guard<std::mutex> g(m_);
        held_.push_back(std::move(d));
    }
    std::mutex m_;
    std::vector<std::shared_ptr<Delegate>> held_;
};

}  // namespace

// One test: it needs a process without an application object at first.
TEST(CameraExtensionAnswers, BeforeTheApplicationTheyWaitForItsThreadAndLateOnesAreDropped)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    std::mutex m;
    std::vector<std::pair<int, std::thread::id>> ran;
    const auto answer = [&](int n) {
        return [&, n] {
            std::lock_guard<std::mutex> g(m);
            ran.emplace_back(n, std::this_thread::get_id());
        };
    };
    const auto ranList = [&] {
        std::lock_guard<std::mutex> g(m);
        return ran;
    };
    const auto postFromAnotherThread = [](std::function<void()> f) {
        std::thread([&] { CameraExtensionProgram::postToGui(std::move(f)); }).join();
    };
    const std::thread::id gui = std::this_thread::get_id();
    int argc = 1;
    char name[] = "test_camera_extension_answers";
    char* argv[] = {name, nullptr};

    postFromAnotherThread(answer(1));
    postFromAnotherThread(answer(2));
    EXPECT_TRUE(ranList().empty()) << "ran with no GUI loop to run them";
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    postFromAnotherThread(answer(3));
    ASSERT_TRUE(waitUntil([&] { return ranList().size() == 3; }));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ranList()[i].first, int(i) + 1);
        EXPECT_EQ(ranList()[i].second, gui) << "answer " << i + 1;
    }

    // One left in the first application's inbox goes with it; the next application gets
    // what comes after.
    postFromAnotherThread(answer(4));
    app.reset();
    postFromAnotherThread(answer(5));
    app = std::make_unique<QCoreApplication>(argc, argv);
    ASSERT_TRUE(waitUntil([&] { return ranList().size() >= 4; }));
    EXPECT_EQ(ranList().size(), 4u);
    EXPECT_EQ(ranList().back().first, 5);
    EXPECT_EQ(ranList().back().second, gui);

    // An extension object's answers after it is gone: no line, nothing waits.
    auto service = std::make_shared<HeldService>();
    std::optional<CameraExtensionError> error;
    std::atomic<bool> done{false};
    std::thread job;
    {
        VirtualCameraExtension ext(service);
        job = std::thread([&] {
            CameraExtensionProperties out;
            error = ext.extensionProperties(&out);
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return service->delegate() != nullptr; }));
        ext.abandonRequests();
        job.join();
    }
    ASSERT_TRUE(done.load());
    ASSERT_TRUE(error.has_value());
    LogCapture log;
    const auto late = service->delegate();
    late->foundProperties({});
    late->failed(QStringLiteral("a late failure"));
    late->finished(0);
    late->replacing({}, {});
    EXPECT_EQ(log.count(QStringLiteral("foundProperties")), 0);
    EXPECT_EQ(log.count(QStringLiteral("request failed")), 0);
    EXPECT_EQ(log.count(QStringLiteral("Request finished")), 0);
    EXPECT_EQ(log.count(QStringLiteral("actionForReplacingExtension")), 0);

    // While it lives, the same answers are logged.
    VirtualCameraExtension ext(service);
    job = std::thread([&] {
        CameraExtensionProperties out;
        error = ext.extensionProperties(&out);
    });
    ASSERT_TRUE(waitUntil([&] { return service->delegate() != late; }));
    service->delegate()->foundProperties({});
    job.join();
    EXPECT_EQ(log.count(QStringLiteral("foundProperties: []")), 1);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, CameraExtensionError::NotInstalled);
}
