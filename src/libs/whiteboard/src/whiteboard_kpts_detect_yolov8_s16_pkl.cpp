// Detection task: model set-up, frame hand-off between the video and detection threads, runs.

#include "bgr_to_yuv.h"
#include "isp_scaler_yuv.h"
#include "whiteboard_net.h"
#include "yuv_to_bgr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

extern ConvInfoStructPkl<short> whiteboard_kpts_detect_yolov8_pkl_int16_pConvInfo[81];

namespace {

// Shared by the tasks: heads keep pointers into this array, and forward steps back from entry 53
// to reach layer 0, so the table must stay one contiguous block.
Filters<short> g_layers[81];
bool g_layers_built = false;
// Guards only the build. Detection reads the layers without it, so model_init has to return before
// the first run starts.
std::mutex g_layers_mutex;

void pause_100ms()
{
    // nanosleep writes the remaining time back into ts, so an interrupted pause continues with the
    // rest instead of starting over.
    timespec ts{0, 100 * 1000 * 1000};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// Scales the caller's frame into the slot in its own format; -1 when nothing was written.
int put_frame(detect_image_s* slot, image_planes_s planes, int width, int height, int format, int net_w, int net_h)
{
    // These are the source frame's dimensions, not those of the scaled pixels; detect_on_input
    // needs them to map corners back. A refused frame also changes them, but frame_ready stays 0,
    // so they are not read.
    slot->width = width;
    slot->height = height;
    slot->format = format;
    const crect_s crop{0, 0, width, height};
    switch (format) {
    case WB_FORMAT_BGR:
    case WB_FORMAT_RGB: return image_scale_crop_bgr(crop, width, height, net_w, net_h, planes.y, slot->data);
    case WB_FORMAT_YUYV: return image_scale_crop_yuyv(crop, width, height, net_w, net_h, planes.y, slot->data);
    case WB_FORMAT_I420: {
        image_planes_s dst{slot->data, nullptr, nullptr};
        return image_scale_crop_yuv420p(crop, width, height, net_w, net_h, &planes, &dst);
    }
    case WB_FORMAT_NV12: return image_scale_crop_yuv420sp(crop, width, height, net_w, net_h, planes.y, slot->data);
    default: CNN_LOG("image format not support\n"); return -1;
    }
}

// Runs on the detection thread with the task mutex held. The slot's pixels already have network
// size, so just the colour layout changes here, while width and height carry the source frame's
// size along.
void get_frame(detect_image_s* slot, detect_image_s* input, int net_w, int net_h)
{
    input->width = slot->width;
    input->height = slot->height;
    input->format = WB_FORMAT_RGB;
    switch (slot->format) {
    case WB_FORMAT_BGR: bgr_rgb_reverse(slot->data, input->data, net_w * net_h); break;
    case WB_FORMAT_RGB: std::memcpy(input->data, slot->data, static_cast<size_t>(net_w) * net_h * 3); break;
    case WB_FORMAT_YUYV: yuyv_to_rgb24(slot->data, input->data, net_w, net_h); break;
    case WB_FORMAT_I420: yuv420p_to_rgb24(slot->data, input->data, net_w, net_h); break;
    case WB_FORMAT_NV12: yuv420sp_to_rgb24(slot->data, input->data, net_w, net_h); break;
    default: CNN_LOG("image format not support\n"); break;
    }
}

detect_image_s* alloc_frame(int bytes)
{
    auto* img = static_cast<detect_image_s*>(std::calloc(1, sizeof(detect_image_s)));
    if (!img) return nullptr;
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    img->data = static_cast<uint8_t*>(std::malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1));
    if (!img->data) {
        std::free(img);
        return nullptr;
    }
    return img;
}

void free_frame(detect_image_s* slot)
{
    if (!slot) return;
    std::free(slot->data);
    std::free(slot);
}

// Waits for a put frame and converts it into the input. false once the slot is released.
bool take_frame(whiteboard_kpts_detect_task_s* t)
{
    pthread_mutex_lock(&t->mutex);
    // The loop covers spurious wake-ups: it ends on a delivered frame or on a slot released by
    // snap_exit.
    while (t->frame_ready == 0) {
        if (!t->slot) break;
        // Set under the mutex before waiting, this flag is what lets frame_put accept a frame.
        // Frames that arrive while detection is running find it 0 and are dropped, so no backlog
        // builds up.
        t->worker_waiting = 1;
        pthread_cond_wait(&t->cond, &t->mutex);
    }
    // snap_exit can release the slot after a frame was signalled but before this thread wakes, so
    // frame_ready alone is not enough.
    const bool have = t->frame_ready == 1 && t->slot;
    if (have) {
        // Converting under the lock keeps snap_exit from freeing the slot and frame_put from
        // overwriting it. Detection afterwards needs just t->input, so the video thread is not
        // blocked during the network pass.
        t->get(t->slot, &t->input, t->net_w, t->net_h);
        t->frame_ready = 0;
    }
    t->worker_waiting = 0;
    pthread_mutex_unlock(&t->mutex);
    return have;
}

// Runs without the mutex. If the pass fails, count is 0 and the caller sees an empty result, not
// an error. A 1920 x 1080 frame on a 640 x 352 network gives sx = 3 and sy = 3.07, so x = 100
// becomes 300.
int detect_on_input(whiteboard_kpts_detect_task_s* t, whiteboard_kpts_detect_result_s* result)
{
    whiteboard_kpts_detect_result_s net{};
    whiteboard::forward(t->input.data, t->head, &net, t->net_w, t->net_h, t->net_w * 3);
    const float sx = static_cast<float>(t->input.width) / static_cast<float>(t->net_w);
    const float sy = static_cast<float>(t->input.height) / static_cast<float>(t->net_h);
    return whiteboard_detect_results_scaling(result, &net, sx, sy);
}

}  // namespace

extern "C" {

int whiteboard_detect_yolov8_model_init(void)
{
    std::lock_guard<std::mutex> lock(g_layers_mutex);
    if (!g_layers_built) {
        init_convolution_param<short>(g_layers, whiteboard_kpts_detect_yolov8_pkl_int16_pConvInfo, 81);
        g_layers_built = true;
    }
    return 0;
}

int whiteboard_detect_yolov8_task_create(whiteboard_kpts_detect_task_s** out, int width, int height)
{
    if (!out) {
        CNN_LOG("null pointer\n");
        return -1;
    }
    // Integer division rounds down: 640 x 360 gives 640 x 352, and a side below 32 gives 0 and is
    // refused. The coarsest grid has a stride of 32, so this keeps whole cells on all three grids.
    const int net_w = width / 32 * 32, net_h = height / 32 * 32;
    if (net_w <= 0 || net_h <= 0) {
        CNN_LOG("network size %d x %d too small\n", width, height);
        return -1;
    }
    // Zeroed memory starts both flags at 0 and leaves the pointers null, which lets the failure
    // path below hand a half-built task to the destroy function.
    auto* t = static_cast<whiteboard_kpts_detect_task_s*>(std::calloc(1, sizeof(whiteboard_kpts_detect_task_s)));
    if (!t) return -1;
    t->net_w = net_w;
    t->net_h = net_h;
    // Three bytes per pixel fits the largest slot format, BGR or RGB; YUYV needs 2 and the two
    // 4:2:0 formats 1.5. For 640 x 352 that is 675840 bytes.
    const size_t bytes = static_cast<size_t>(net_w) * 3 * net_h;
    t->input.data = static_cast<uint8_t*>(std::malloc(bytes));
    t->head = new (std::nothrow) yolov8_pose_head_s();
    if (t->head) {
        const int kpt_shape[2] = {4, 3};
        // One class and four corners of three values each. Entry 53 is the box-distance layer, and
        // the branch layers follow it. head_init uses just the number of entries in the channel
        // list.
        whiteboard::head_init(t->head, 1, kpt_shape, {64, 128, 256}, &g_layers[53]);
    }
    t->put = put_frame;
    t->get = get_frame;
    t->alloc = alloc_frame;
    t->release = free_frame;
    // Both are initialised before the allocation check because the destroy function tears them
    // down unconditionally.
    pthread_mutex_init(&t->mutex, nullptr);
    pthread_cond_init(&t->cond, nullptr);
    t->slot = t->alloc(static_cast<int>(bytes));
    if (!t->input.data || !t->head || !t->slot) {
        whiteboard_detect_yolov8_task_destory(&t);
        return -1;
    }
    *out = t;
    return 0;
}

int whiteboard_detect_yolov8_frame_put(whiteboard_kpts_detect_task_s* task, image_planes_s planes, int width,
                                       int height, int format)
{
    if (!task) return -1;
    pthread_mutex_lock(&task->mutex);
    if (task->worker_waiting == 1 && task->slot) {
        // A frame the scaler refuses is not handed over: the run keeps waiting for a usable one.
        if (task->put(task->slot, planes, width, height, format, task->net_w, task->net_h) == 0) {
            task->frame_ready = 1;
            // Cleared here rather than when the worker wakes, so a second frame arriving in
            // between is dropped and cannot overwrite the one just delivered.
            task->worker_waiting = 0;
            pthread_cond_signal(&task->cond);
        }
    }
    pthread_mutex_unlock(&task->mutex);
    // A dropped or refused frame also returns 0, so the caller cannot tell from the result whether
    // its frame was used.
    return 0;
}

int whiteboard_detect_yolov8_task_run(whiteboard_kpts_detect_task_s* task, whiteboard_kpts_detect_result_s* result)
{
    if (!task || !result) return -1;
    if (!take_frame(task)) {
        // The pause keeps a caller that loops on this function from spinning after snap_exit. Null
        // arguments return at once without it.
        pause_100ms();
        return -1;
    }
    return detect_on_input(task, result);
}

// The first pass measures size and distance from the frame centre; the second takes the most
// central quadrilateral among those above 80% of the largest size. With sizes 500, 420 and 390 the
// limit is 400, so the first two compete on distance.
int whiteboard_detect_get_optimal_result(const whiteboard_kpts_detect_result_s* result, int frame_w, int frame_h,
                                         whiteboard_optimal_quad_s* quad)
{
    if (!quad) {
        CNN_LOG("null pointer \n");
        return 0;
    }
    quad->found = 0;
    if (!result || result->count < 1) return 0;
    const int count = result->count < 32 ? result->count : 32;
    int sizes[32];
    float dists[32];
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        const float* k = result->keypoints[i];
        auto side = [&](int a, int b) {
            return static_cast<int>(std::sqrt((k[2 * a] - k[2 * b]) * (k[2 * a] - k[2 * b]) +
                                              (k[2 * a + 1] - k[2 * b + 1]) * (k[2 * a + 1] - k[2 * b + 1])));
        };
        // Size is the mean of opposite sides added up, about half the perimeter: a 300 x 200
        // rectangle gives 500. It relies on corners 0 to 3 running around the outline.
        sizes[i] = (side(0, 1) + side(2, 3)) / 2 + (side(1, 2) + side(3, 0)) / 2;
        const float cx = (k[0] + k[2] + k[4] + k[6]) * 0.25f, cy = (k[1] + k[3] + k[5] + k[7]) * 0.25f;
        const float dx = cx - static_cast<float>(frame_w) * 0.5f, dy = cy - static_cast<float>(frame_h) * 0.5f;
        dists[i] = std::sqrt(dx * dx + dy * dy);
        if (sizes[i] > largest) largest = sizes[i];
    }
    int chosen = -1, best = 0;
    for (int i = 0; i < count; ++i) {
        if (!(static_cast<double>(sizes[i]) > 0.8 * static_cast<double>(largest))) continue;
        // best holds whole pixels, so a later candidate has to beat the truncated distance: after
        // 50.9, a distance of 50.2 does not replace the choice.
        if (chosen < 0 || dists[i] < static_cast<float>(best)) {
            chosen = i;
            best = static_cast<int>(dists[i]);
        }
    }
    if (chosen < 0) return 0;  // every quadrilateral has size 0
    quad->found = 1;
    for (int c = 0; c < 4; ++c) {
        quad->corner[c].x = static_cast<int32_t>(std::lround(result->keypoints[chosen][2 * c]));
        quad->corner[c].y = static_cast<int32_t>(std::lround(result->keypoints[chosen][2 * c + 1]));
    }
    return 0;
}

int whiteboard_detect_yolov8_task_run_refine(whiteboard_kpts_detect_task_s* task, whiteboard_optimal_quad_s* quad)
{
    if (!task) return -1;
    if (!take_frame(task)) {
        pause_100ms();
        return -1;
    }
    whiteboard_kpts_detect_result_s result{};
    detect_on_input(task, &result);
    // input keeps the source frame's size until the next take_frame, so the centre is measured in
    // the same pixels as the scaled corners.
    return whiteboard_detect_get_optimal_result(&result, task->input.width, task->input.height, quad);
}

// Bypasses the slot, the mutex and t->input, so it also works after snap_exit. It still shares the
// head, whose cached anchors and scratch buffer forward writes to, hence the ban on overlapping a
// run.
int whiteboard_detect_yolov8_task_run_direct(whiteboard_kpts_detect_task_s* task,
                                             whiteboard_kpts_detect_result_s* result, const uint8_t* rgb, int src_w,
                                             int src_h)
{
    if (!task || !result || !rgb) return -1;
    whiteboard_kpts_detect_result_s net{};
    whiteboard::forward(rgb, task->head, &net, task->net_w, task->net_h, task->net_w * 3);
    const float sx = static_cast<float>(src_w) / static_cast<float>(task->net_w);
    const float sy = static_cast<float>(src_h) / static_cast<float>(task->net_h);
    return whiteboard_detect_results_scaling(result, &net, sx, sy);
}

// Taking the mutex means the slot is not freed in the middle of a copy or conversion. Afterwards
// frames are dropped and runs return -1 for the rest of the task's life; a second call finds no
// slot and does nothing.
int whiteboard_detect_yolov8_task_snap_exit(whiteboard_kpts_detect_task_s* task)
{
    if (!task) return -1;
    pthread_mutex_lock(&task->mutex);
    if (task->slot) {
        task->release(task->slot);
        task->slot = nullptr;
        pthread_cond_broadcast(&task->cond);
    }
    pthread_mutex_unlock(&task->mutex);
    return 0;
}

// Takes no lock, so both threads must be done with the task first: call snap_exit, join the
// detection thread, then destroy. The caller's pointer is nulled, which makes a repeated call
// return -1.
int whiteboard_detect_yolov8_task_destory(whiteboard_kpts_detect_task_s** ptask)
{
    if (!ptask || !*ptask) {
        CNN_LOG("null pointer\n");
        return -1;
    }
    whiteboard_kpts_detect_task_s* t = *ptask;
    if (t->slot) t->release(t->slot);  // not released by snap_exit: freed here rather than lost
    std::free(t->input.data);
    delete t->head;
    pthread_cond_destroy(&t->cond);
    pthread_mutex_destroy(&t->mutex);
    std::free(t);
    *ptask = nullptr;
    return 0;
}

lib_whiteboard_kpts_detect_version lib_whiteboard_kpts_detect_get_version(void) { return {1, 0, 4}; }

}  // extern "C"
