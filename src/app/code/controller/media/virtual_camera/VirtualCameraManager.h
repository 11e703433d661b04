#pragma once

#include "CoreMediaSinkStream.h"
#include "VirtualCameraExtension.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The entry point to the camera extension: owns the sink client and the installer,
// sends canvas images (mirrored left-right on demand) and runs installation and
// removal as background jobs. Send, start and stop go to the sink client on the
// caller's thread: their callers serialise them.
class VirtualCameraManager {
public:
    static constexpr int kNotStarted = 10;

    // A manager over the program's extension, made on the first call and never destroyed,
    // for those made without one; the program makes and owns its own.
    static VirtualCameraManager& shared();
    VirtualCameraManager(std::unique_ptr<CoreMediaSinkStream> sink, std::shared_ptr<CameraExtensionService> service);
    ~VirtualCameraManager();

    bool useHMirror() const { return useHMirror_.load(); }
    void setUseHMirror(bool on) { useHMirror_.store(on); }
    int sendImageToVirtualCameraWith(const QImage& image);
    // A planar 4:2:0 picture, converted (and mirrored) in one pass into the sink's buffer;
    // the results are the image send's.
    struct YuvPlanes {
        const uint8_t* data[3] = {};
        int linesize[3] = {};
        int width = 0;
        int height = 0;
        bool bt709 = true;  // else BT.601
        bool fullRange = false;
    };
    int sendYuvToVirtualCameraWith(const YuvPlanes& planes);
    // Return at once; the last job started is kept, an earlier one is marked cancelled.
    void installExtensionIfNotInstalled();
    void uninstallExtension();
    bool checkIsInstalled();
    bool startCameraExtension();
    void stopCameraExtension();

    // A job still runs. Their answers come on the GUI thread: never block it waiting.
    bool jobsRunning() const { return runningJobs_.load() > 0; }
    CoreMediaSinkStream& sinkStream() { return *sink_; }

    // The left-right mirror of a 32-bit image into `out` (reused when it has the size).
    static void mirrorRows(const QImage& in, QImage& out);

    struct Job {
        std::atomic<bool> cancelled{false};
    };
    // The last installation or removal job started (inspection).
    std::shared_ptr<const Job> currentJob();

private:
    std::shared_ptr<Job> replaceTask();

    std::unique_ptr<CoreMediaSinkStream> sink_;
    VirtualCameraExtension extension_;
    std::mutex taskMutex_;
    std::shared_ptr<Job> task_;
    std::atomic<bool> useHMirror_{false};
    // Set by the destructor: a job's request failed by it is not reported.
    std::atomic<bool> stopping_{false};
    QImage mirrored_;
    // A thread per job (they are rare); finished ones are joined at the next start.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void startJob(std::function<void()> job);
    std::mutex workersMutex_;
    std::vector<Worker> workers_;
    std::atomic<int> runningJobs_{0};
};
