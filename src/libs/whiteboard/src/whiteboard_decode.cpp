// Keypoint decoding of the network output and scaling to frame pixels.

#include "whiteboard_net.h"

#include <cstring>
#include <vector>

namespace {
// The two thresholds go to the shared parser unchanged. kMaxDetections caps what decode copies, so
// a result holds two entries at most although its arrays have room for 32.
constexpr float kConfidence = 0.25f;
constexpr float kSuppression = 0.7f;
constexpr int kMaxDetections = 2;
}  // namespace

namespace whiteboard {

// Scratch comes back as one slot for the number of detections, then one row of `rows` floats per
// detection: with 17 rows, detection 1 starts at scratch + 18. Bad input or a failed parse still
// returns 0, with count set to 0.
int decode(const float* output, whiteboard_kpts_detect_result_s* result, int positions, int rows, float* scratch,
           int64_t capacity)
{
    if (!result) return -1;
    int32_t n = 0;
    // The copy below reads up to d[16], so fewer than 17 rows cannot be decoded.
    if (output && scratch && rows >= 17 &&
        parse_yolo_single_class_kpts_detect_output_data(output, scratch, positions, rows, kConfidence, kSuppression,
                                                        capacity) == 0)
        std::memcpy(&n, scratch, sizeof n);
    result->count = n < kMaxDetections ? n : kMaxDetections;
    for (int k = 0; k < result->count; ++k) {
        const float* d = scratch + 1 + static_cast<int64_t>(k) * rows;
        // A row holds the box at 0-3, the score at 4, four x at 5-8, four y at 9-12 and corner
        // scores at 13-16. Corner 2 takes d[7] and d[11] into keypoints 4 and 5.
        for (int i = 0; i < 4; ++i) {
            result->box[k][i] = d[i];
            result->keypoints[k][2 * i] = d[5 + i];
            result->keypoints[k][2 * i + 1] = d[9 + i];
            result->keypointScore[k][i] = d[13 + i];
        }
        result->score[k] = d[4];
    }
    return 0;
}

}  // namespace whiteboard

extern "C" int parse_yolo_whiteboard_kpts_detect_data_interface(const float* output,
                                                                whiteboard_kpts_detect_result_s* result, int positions,
                                                                int rows)
{
    // Room for every position: the list never needs more.
    const int64_t capacity = 1 + static_cast<int64_t>(positions > 0 ? positions : 0) * (rows > 0 ? rows : 0);
    std::vector<float> scratch(static_cast<size_t>(capacity), 0.0f);
    return whiteboard::decode(output, result, positions, rows, scratch.data(), capacity);
}

// Input and output may be the same struct, because a value is read just before its own index is
// written. Entries of out beyond the count keep their old contents.
extern "C" int whiteboard_detect_results_scaling(whiteboard_kpts_detect_result_s* out,
                                                 const whiteboard_kpts_detect_result_s* in, float sx, float sy)
{
    if (!out || !in) return -1;
    out->count = in->count;
    for (int i = 0; i < in->count && i < 32; ++i) {
        out->score[i] = in->score[i];
        for (int k = 0; k < 4; ++k) out->keypointScore[i][k] = in->keypointScore[i][k];
        out->box[i][0] = in->box[i][0] * sx;
        out->box[i][1] = in->box[i][1] * sy;
        out->box[i][2] = in->box[i][2] * sx;
        out->box[i][3] = in->box[i][3] * sy;
        for (int k = 0; k < 4; ++k) {
            out->keypoints[i][2 * k] = in->keypoints[i][2 * k] * sx;
            out->keypoints[i][2 * k + 1] = in->keypoints[i][2 * k + 1] * sy;
        }
    }
    return 0;
}
