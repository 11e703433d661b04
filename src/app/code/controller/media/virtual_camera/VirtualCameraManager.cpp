/*
 * Passes pictures to the sink client, mirrored if asked, and runs the extension's installation and
 * removal on threads of their own. A send goes straight through on the caller's thread and returns
 * the sink's result code, or kNotStarted when the sink is not ready for it. Installation and
 * removal block on the service's answer, so startJob() gives each a worker thread, which the next
 * startJob() or the destructor joins. Two mutexes guard separate things: the current job record
 * and the list of workers.
 */
#include "VirtualCameraManager.h"

#include "CameraExtensionProgram.h"
#include "yuv420p_to_bgra.h"

#include <QDebug>

#include <cstring>

VirtualCameraManager& VirtualCameraManager::shared()
{
    // The initialisation of a local static runs once even when several threads make the first call
    // together.
    static VirtualCameraManager* manager =
        new VirtualCameraManager(std::make_unique<CoreMediaSinkStream>(), CameraExtensionProgram::createForSession());
    return *manager;
}

VirtualCameraManager::VirtualCameraManager(std::unique_ptr<CoreMediaSinkStream> sink,
                                           std::shared_ptr<CameraExtensionService> service)
    : sink_(std::move(sink)), extension_(std::move(service))
{}

// The order matters: the stopping flag first, so that the failures caused here are not logged,
// then the abandoned requests, which wake blocked jobs, then the joins. The jobs use this object,
// so they must end before its members are destroyed.
VirtualCameraManager::~VirtualCameraManager()
{
    // A job may wait for an answer that only a running event loop delivers.
    stopping_.store(true);
    extension_.abandonRequests();
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> g(workersMutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.thread.join();
}

// Both images must have 32 bits per pixel, and `out` must be a different image from `in`, because
// a row is read from its far end while it is written.
void VirtualCameraManager::mirrorRows(const QImage& in, QImage& out)
{
    const int w = in.width();
    const int h = in.height();
    if (out.width() != w || out.height() != h || out.format() != in.format())
        out = QImage(w, h, in.format());
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(in.constScanLine(y));
        auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
        // With w = 4, dst[0] takes src[3] and dst[3] takes src[0].
        for (int x = 0; x < w; ++x)
            dst[x] = src[w - 1 - x];
    }
}

int VirtualCameraManager::sendImageToVirtualCameraWith(const QImage& image)
{
    if (!sink_->isStarting())
        return kNotStarted;
    if (!useHMirror_.load())
        return sink_->render(image);
    const QImage* in = &image;
    QImage converted;
    // Both formats named here use four bytes per pixel, as mirrorRows() needs; anything else is
    // converted first. Without mirroring the image goes to the sink in the format it came in.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
        converted = image.convertToFormat(QImage::Format_ARGB32);
        in = &converted;
    }
    mirrorRows(*in, mirrored_);
    return sink_->render(mirrored_);
}

int VirtualCameraManager::sendYuvToVirtualCameraWith(const YuvPlanes& p)
{
    if (!sink_->isStarting())
        return kNotStarted;
    // Read once per picture, so a switch during the conversion cannot mirror only part of it.
    const int mirror = useHMirror_.load() ? 1 : 0;
    // The lambda refers to the caller's planes without copying them, so it is valid only during
    // this call.
    return sink_->renderWith(p.width, p.height, [&p, mirror](uint8_t* base, int bytesPerRow) {
        yuv420p_to_bgra32(p.data[0], p.linesize[0], p.data[1], p.linesize[1], p.data[2], p.linesize[2], base,
                          bytesPerRow, p.width, p.height, p.bt709 ? YUV_MATRIX_BT709 : YUV_MATRIX_BT601,
                          p.fullRange ? 1 : 0, mirror);
    });
}

std::shared_ptr<VirtualCameraManager::Job> VirtualCameraManager::replaceTask()
{
    auto job = std::make_shared<Job>();
    std::lock_guard<std::mutex> g(taskMutex_);
    if (task_)
        task_->cancelled.store(true);
    task_ = job;
    return job;
}

std::shared_ptr<const VirtualCameraManager::Job> VirtualCameraManager::currentJob()
{
    std::lock_guard<std::mutex> g(taskMutex_);
    return task_;
}

void VirtualCameraManager::installExtensionIfNotInstalled()
{
    replaceTask();
    startJob([this] {
        std::optional<CameraExtensionError> error;
        // False without an error means that nothing had to be done, and nothing is logged here for
        // it.
        if (extension_.installOrUpdateIfNeeded(&error))
            qInfo() << "Camera Extension installation or update was requested";
        else if (error && !stopping_.load())
            qInfo().noquote() << QStringLiteral("extension: error:%1").arg(error->description);
    });
}

void VirtualCameraManager::uninstallExtension()
{
    replaceTask();
    startJob([this] {
        if (const auto error = extension_.uninstallExtension(); error && !stopping_.load())
            qInfo().noquote() << QStringLiteral("extension: error:%1").arg(error->description);
    });
}

void VirtualCameraManager::startJob(std::function<void()> job)
{
    std::vector<Worker> finished;
    std::lock_guard<std::mutex> g(workersMutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        // Only workers that have set their flag are taken, so the joins below wait for no more
        // than the end of a thread. Each is moved out before the erase, as destroying a joinable
        // std::thread ends the program.
        if (it->done->load()) {
            finished.push_back(std::move(*it));
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& w : finished)
        w.thread.join();
    // The flag is shared by the thread and its list entry because the entry moves when the vector
    // grows or is erased from.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Counted before the thread exists, so jobsRunning() does not miss a job that has yet to
    // begin.
    runningJobs_.fetch_add(1);
    workers_.push_back({std::thread([this, job = std::move(job), done] {
                            job();
                            runningJobs_.fetch_sub(1);
                            done->store(true);
                        }),
                        done});
}

bool VirtualCameraManager::checkIsInstalled()
{
    return sink_->isInstalled();
}

bool VirtualCameraManager::startCameraExtension()
{
    return sink_->start();
}

void VirtualCameraManager::stopCameraExtension()
{
    sink_->stop();
}
