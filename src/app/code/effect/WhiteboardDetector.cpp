/*
 * Puts the C keypoint detection functions behind the WhiteboardDetector interface and decides
 * which detector create() hands out. A KeypointDetector owns one task: put() feeds it frames,
 * run() waits on it for a result, and snapExit() releases that wait. The factory, when set,
 * replaces it for later create() calls.
 */
#include "WhiteboardDetector.h"

#include <mutex>

extern "C" {
#include "whiteboard_kpts_detect.h"
}

namespace {

class KeypointDetector final : public WhiteboardDetector {
public:
    KeypointDetector()
    {
        whiteboard_detect_yolov8_model_init();
        whiteboard_detect_yolov8_task_create(&task_, 512, 288);
    }
    ~KeypointDetector() override { whiteboard_detect_yolov8_task_destory(&task_); }
    void put(image_planes_s planes, int width, int height) override
    {
        whiteboard_detect_yolov8_frame_put(task_, planes, width, height, 768);
    }
    int run(Result& result) override
    {
        if (!task_)
            return -1;
        whiteboard_kpts_detect_result_s r{};
        if (whiteboard_detect_yolov8_task_run(task_, &r) != 0)
            return -1;
        result.count = r.count;
        // Copied whatever the count, so the corners describe a detection only when count is above
        // 0.
        for (int i = 0; i < 8; ++i)
            result.corners[static_cast<size_t>(i)] = r.keypoints[0][i];
        return 0;
    }
    void snapExit() override { whiteboard_detect_yolov8_task_snap_exit(task_); }

private:
    whiteboard_kpts_detect_task_s* task_ = nullptr;
};

std::mutex g_factoryMutex;
WhiteboardDetector::Factory g_factory;

}  // namespace

std::unique_ptr<WhiteboardDetector> WhiteboardDetector::create()
{
    std::lock_guard lock(g_factoryMutex);
    // The factory runs with the lock held, so it must not call create() or setFactory() itself.
    if (g_factory)
        return g_factory();
    return std::make_unique<KeypointDetector>();
}

void WhiteboardDetector::setFactory(Factory factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}
