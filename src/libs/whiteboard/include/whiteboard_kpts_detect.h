/* Whiteboard corner detector: a quantised keypoint network behind a two-thread task. */
#ifndef VN_WHITEBOARD_KPTS_DETECT_H
#define VN_WHITEBOARD_KPTS_DETECT_H

#include "image_types.h"

#include <pthread.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    WB_FORMAT_BGR = 256,
    WB_FORMAT_RGB = 257,
    WB_FORMAT_YUYV = 512,
    WB_FORMAT_I420 = 768,
    WB_FORMAT_NV12 = 769,
};

typedef struct detect_image_s {
    uint8_t *data;
    int32_t width;
    int32_t height;
    int32_t format;
} detect_image_s;

typedef struct whiteboard_kpts_detect_result_s {
    float keypoints[32][8];
    float keypointScore[32][4];
    float box[32][4];
    float score[32];
    int32_t count;
} whiteboard_kpts_detect_result_s;

typedef struct whiteboard_optimal_quad_s {
    point_s corner[4];
    int32_t found;
} whiteboard_optimal_quad_s;

struct yolov8_pose_head_s;

typedef int (*detect_frame_put_fn)(detect_image_s *slot, image_planes_s planes, int width, int height, int format,
                                   int net_w, int net_h);
typedef void (*detect_frame_get_fn)(detect_image_s *slot, detect_image_s *input, int net_w, int net_h);
typedef detect_image_s *(*detect_frame_alloc_fn)(int bytes);
typedef void (*detect_frame_free_fn)(detect_image_s *slot);

typedef struct whiteboard_kpts_detect_task_s {
    detect_image_s *slot;
    detect_frame_put_fn put;
    detect_frame_get_fn get;
    detect_frame_alloc_fn alloc;
    detect_frame_free_fn release;
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    int32_t frame_ready;
    int32_t worker_waiting;
    detect_image_s input;
    struct yolov8_pose_head_s *head;
    int32_t net_w;
    int32_t net_h;
} whiteboard_kpts_detect_task_s;

typedef struct lib_whiteboard_kpts_detect_version {
    int32_t major;
    int32_t minor;
    int32_t patch;
} lib_whiteboard_kpts_detect_version;

/* Builds the shared layers once; 0. */
int whiteboard_detect_yolov8_model_init(void);
/* Network input is (width / 32 * 32) x (height / 32 * 32); 0, or -1 when out is null or the
 * size leaves no network input. */
int whiteboard_detect_yolov8_task_create(whiteboard_kpts_detect_task_s **out, int width, int height);
/* Video thread: taken only while a run waits for a frame, else dropped; 0, -1 for a null task. */
int whiteboard_detect_yolov8_frame_put(whiteboard_kpts_detect_task_s *task, image_planes_s planes, int width,
                                       int height, int format);
/* Detection thread: waits for a frame and detects on it, corners in the frame's pixels. 0, or
 * -1 after a 100 ms pause once the task has been released by snap_exit. */
int whiteboard_detect_yolov8_task_run(whiteboard_kpts_detect_task_s *task, whiteboard_kpts_detect_result_s *result);
/* As task_run, reduced to the largest and most central quadrilateral. */
int whiteboard_detect_yolov8_task_run_refine(whiteboard_kpts_detect_task_s *task, whiteboard_optimal_quad_s *quad);
/* Detects on a packed RGB24 image of net_w x net_h, scaled to src_w x src_h. Must not overlap a run. */
int whiteboard_detect_yolov8_task_run_direct(whiteboard_kpts_detect_task_s *task,
                                             whiteboard_kpts_detect_result_s *result, const uint8_t *rgb, int src_w,
                                             int src_h);
/* Releases the frame slot and wakes a waiting run; any thread. */
int whiteboard_detect_yolov8_task_snap_exit(whiteboard_kpts_detect_task_s *task);
/* Frees the task, and the frame slot when snap_exit has not released it; 0, -1 for a null pointer. */
int whiteboard_detect_yolov8_task_destory(whiteboard_kpts_detect_task_s **ptask);
lib_whiteboard_kpts_detect_version lib_whiteboard_kpts_detect_get_version(void);

/* Decoding and scaling of the network output (rows x positions, row-major). */
int parse_yolo_whiteboard_kpts_detect_data_interface(const float *output, whiteboard_kpts_detect_result_s *result,
                                                     int positions, int rows);
int whiteboard_detect_results_scaling(whiteboard_kpts_detect_result_s *out, const whiteboard_kpts_detect_result_s *in,
                                      float sx, float sy);
/* The refine choice over a result; found = 0 when no detection qualifies. */
int whiteboard_detect_get_optimal_result(const whiteboard_kpts_detect_result_s *result, int frame_w, int frame_h,
                                         whiteboard_optimal_quad_s *quad);

#ifdef __cplusplus
}
#endif

#endif
