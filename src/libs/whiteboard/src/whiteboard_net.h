#pragma once
// Forward pass of the whiteboard keypoint network and its per-task head record.

#include "pictora_cnn/matrix.h"
#include "pictora_cnn/pictora_cnn.h"
#include "whiteboard_kpts_detect.h"

#include <cstdint>
#include <vector>

struct yolov8_pose_head_s {
    int reg_max = 16;
    int nc = 1;
    int nl = 3;
    int no = 65;
    int stride0 = 8;
    int kpt_shape[2] = {4, 3};
    int nk = 12;
    const Filters<short>* dfl = nullptr;
    const Filters<short>* branch[9] = {};
    _CMatrixBase<float, 2> anchors;
    _CMatrixBase<float, 2> strides;
    int level_w[3] = {0, 0, 0};
    int level_h[3] = {0, 0, 0};
    // Decoded list of the last pass (count, then 17 floats per detection), sized once per input size.
    std::vector<float> scratch;
};

// Receives every intermediate tensor of a pass (tests compare them with a reference).
class WhiteboardTrace {
public:
    virtual ~WhiteboardTrace() = default;
    virtual void blob16(const char* name, const CDataBlob<short>& b) = 0;
    virtual void blobf(const char* name, const CDataBlob<float>& b) = 0;
    virtual void matrix(const char* name, const _CMatrixBase<float, 3>& m) = 0;
};

namespace whiteboard {

// The 81 layers shared by every task (built by whiteboard_detect_yolov8_model_init).
Filters<short>* layers();

void head_init(yolov8_pose_head_s* head, int nc, const int kpt_shape[2], const std::vector<int>& level_channels,
               const Filters<short>* dfl);

// Runs the network on packed RGB24 (width x height, row length `step` bytes) into a result in
// network pixels. false, with count 0, when an operator failed.
bool forward(const uint8_t* rgb, yolov8_pose_head_s* head, whiteboard_kpts_detect_result_s* result, int width,
             int height, int step, WhiteboardTrace* trace = nullptr);

// Decoding into result with a caller-owned scratch list of `capacity` floats.
int decode(const float* output, whiteboard_kpts_detect_result_s* result, int positions, int rows, float* scratch,
           int64_t capacity);

}  // namespace whiteboard
