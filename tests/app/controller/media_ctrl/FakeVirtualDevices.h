/*
 * Stands in for a camera and a microphone, so that tests see which calls the controller makes and
 * on which thread. Counters and flags are atomics and the size lists sit behind a mutex, as the
 * calls and the checks may come from different threads. The camera starts in two steps, a request
 * and a completion given by the test, while the microphone works at once.
 */
#pragma once

#include "VnStream.h"
#include "VnStreamInterfaces.h"
#include "VnVirtualCameraDevice.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A virtual camera whose start completes when the test says so.
class FakeVirtualCamera : public VnVirtualCameraDevice {
public:
    // Only counted: isWorking() stays false until completeStart(), so a test can look at the time
    // between request and completion.
    void startWork() override { ++starts; }
    void stopWork() override
    {
        ++stops;
        working.store(false);
    }
    bool isWorking() const override { return working.load(); }
    void setVideoEnabled(bool on) override { videoEnabled.store(on); }
    bool isVideoEnabled() const override { return videoEnabled.load(); }
    vn::FrameSenderPointer getVideoSender() const override { return stream; }
    void changeResolution(std::pair<int, int> size) override
    {
        std::lock_guard<std::mutex> g(m);
        changed.push_back(size);
    }
    void publishCanvasResolution(std::pair<int, int> size) override
    {
        std::lock_guard<std::mutex> g(m);
        published.push_back(size);
    }
    // The start completed.
    void completeStart()
    {
        // The flag goes up before the signal, so that a directly connected slot asking isWorking()
        // gets true.
        working.store(true);
        emit sigStarted();
    }
    // A copy made under the lock: the caller can walk it while another thread adds sizes.
    std::vector<std::pair<int, int>> changedSizes()
    {
        std::lock_guard<std::mutex> g(m);
        return changed;
    }
    std::vector<std::pair<int, int>> publishedSizes()
    {
        std::lock_guard<std::mutex> g(m);
        return published;
    }

    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<bool> working{false};
    std::atomic<bool> videoEnabled{false};
    std::shared_ptr<vn::FrameStream> stream = std::make_shared<vn::FrameStream>();

private:
    std::mutex m;
    std::vector<std::pair<int, int>> changed;
    std::vector<std::pair<int, int>> published;
};

// A virtual microphone that counts its starts and stops and notes where it was deleted.
class FakeVirtualMicrophone : public QObject, public vn::StreamControllerInterface, public vn::AudioRendererInterface {
    Q_OBJECT
    Q_INTERFACES(vn::StreamControllerInterface vn::AudioRendererInterface)
public:
    // Shared with the test, so the counts and deletedOn can still be read once the microphone is
    // gone. Microphones given the same record add to the same counts, and the thread pointers are
    // those of the latest.
    struct Record {
        std::atomic<int> made{0};
        std::atomic<int> starts{0};
        std::atomic<int> stops{0};
        std::atomic<QThread*> madeOn{nullptr};
        std::atomic<QThread*> deletedOn{nullptr};
    };
    explicit FakeVirtualMicrophone(std::shared_ptr<Record> r) : record(std::move(r))
    {
        ++record->made;
        record->madeOn.store(QThread::currentThread());
    }
    // Members outlive the destructor's body, so record is still valid here.
    ~FakeVirtualMicrophone() override { record->deletedOn.store(QThread::currentThread()); }
    void startWork() override
    {
        ++record->starts;
        working.store(true);
    }
    void stopWork() override
    {
        ++record->stops;
        working.store(false);
    }
    bool isWorking() const override { return working.load(); }
    void setAudioEnabled(bool) override {}
    bool isAudioEnabled() const override { return true; }
    vn::FrameSenderPointer getAudioSender() const override { return stream; }

    std::shared_ptr<Record> record;
    std::atomic<bool> working{false};
    std::shared_ptr<vn::FrameStream> stream = std::make_shared<vn::FrameStream>();
};
