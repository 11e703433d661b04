// Decoding of YOLO output tensors into scored boxes, with class-wise NMS.

#include <algorithm>
#include <cstring>
#include <ostream>

#include "internal.h"

// Greedy suppression within each class, done in place: the array is reordered and suppressed boxes
// stay in it with score 0, so callers must skip those afterwards.
template <typename B> void nms_detect_boxes(B* boxes, int count, float nms_thresh)
{
    if (!boxes || count < 1) return;
    // Makes each class one contiguous run with its best score first, which the run bounds and the
    // greedy pass below depend on.
    std::sort(boxes, boxes + count, [](const B& a, const B& b) {
        if (a.class_id != b.class_id) return a.class_id < b.class_id;
        return a.score > b.score;
    });
    // Filled from the back, so each box can take over the end of its run from its successor.
    // Classes 0, 0, 1 give group_end values 1, 1, 2.
    boxes[count - 1].group_end = count - 1;
    for (int i = count - 2; i >= 0; --i)
        boxes[i].group_end = boxes[i].class_id == boxes[i + 1].class_id ? boxes[i + 1].group_end : i;
    // The overlap test avoids a division. Intersection / union > t is the same as intersection *
    // (1 + t) > t * (areaA + areaB), so t goes into the stored area and 1 + t into the x edges.
    // The y edges stay unscaled, or the factor would count twice.
    const float t = nms_thresh;
    const float onePlus = 1.0f + t;
    for (int i = 0; i < count; ++i) {
        B& b = boxes[i];
        b.nms_area = (b.h * t) * b.w;
        b.nms_left = (b.cx - b.w * 0.5f) * onePlus;
        b.nms_right = (b.w * 0.5f + b.cx) * onePlus;
        b.nms_top = b.cy - b.h * 0.5f;
        b.nms_bottom = b.h * 0.5f + b.cy;
    }
    for (int i = 0; i < count; ++i) {
        const B& a = boxes[i];
        // A suppressed box must not suppress others. Boxes without extent and the last box of a
        // class have nothing to compare.
        if (a.score == 0 || a.w == 0 || a.h == 0 || i >= a.group_end) continue;
        for (int j = i + 1; j <= a.group_end; ++j) {
            B& b = boxes[j];
            const float iw = std::max(0.0f, std::min(a.nms_right, b.nms_right) - std::max(a.nms_left, b.nms_left));
            const float ih = std::max(0.0f, std::min(a.nms_bottom, b.nms_bottom) - std::max(a.nms_top, b.nms_top));
            // Two 10x10 boxes shifted by 5 in x have an overlap ratio of 50 / 150. With t = 0.3
            // the test is 65 > 60 and the lower score is cleared; with t = 0.5 it is 75 > 100 and
            // both stay.
            if (ih * iw > b.nms_area + a.nms_area) b.score = 0;
        }
    }
}

template void nms_detect_boxes<DetectKptBox>(DetectKptBox*, int, float);
template void nms_detect_boxes<DetectBox>(DetectBox*, int, float);

namespace {

// Stores the integer's bits in the float slot without converting the value, so the reader must
// take the slot back as an int32_t.
inline void put_int(float* slot, int32_t v) { std::memcpy(slot, &v, sizeof v); }

// Records that fit after the count in a buffer of `capacity` floats.
int64_t fitting_records(int64_t capacity, int stride)
{
    // One float is reserved for the count: a capacity of 13 with 6 floats per record leaves room
    // for 2.
    if (capacity < 1 || stride < 1) return 0;
    return (capacity - 1) / stride;
}

bool args_ok(const float* tensor, float* result, int num_candidates, int num_rows, int min_rows, int64_t capacity,
             const char* fn)
{
    // Without a buffer there is nowhere to report a count, so nothing is written. The tensor check
    // below can still store a count of 0, so the caller finds no stale records.
    if (!result || capacity < 1) {
        CNN_LOG_FN(fn, "The result buffer is null or has no room.\n");
        return false;
    }
    if (num_candidates < 0 || num_rows < min_rows || (num_candidates > 0 && !tensor)) {
        CNN_LOG_FN(fn, "bad tensor: %d candidates, %d rows\n", num_candidates, num_rows);
        put_int(result, 0);
        return false;
    }
    return true;
}

} // namespace

// The tensor is stored row by row: value r of candidate k sits at r * n + k. Rows 0 to 3 hold
// centre and size, row 4 the score, and the rest three values per keypoint. Returns 0 even when no
// box is kept, and -1 on bad arguments.
int parse_yolo_single_class_kpts_detect_output_data(const float* tensor, float* result, int num_candidates,
                                                    int num_rows, float conf_thresh, float nms_thresh,
                                                    int64_t result_capacity)
{
    if (!args_ok(tensor, result, num_candidates, num_rows, 5, result_capacity, "parse_yolo_single_class_kpts_detect_output_data")) return -1;
    // Held in 64 bits so that the row offsets below are not computed in int.
    const int64_t n = num_candidates;
    // For example, 56 rows give (56 - 5) / 3 = 17 keypoints.
    const int K = (num_rows - 5) / 3;
    std::vector<DetectKptBox> boxes;
    for (int64_t k = 0; k < n; ++k) {
        // The negated comparison also drops a NaN score. A score equal to the threshold is dropped
        // too.
        if (!(tensor[4 * n + k] > conf_thresh)) continue;
        DetectKptBox b;
        b.cx = tensor[k];
        b.cy = tensor[n + k];
        b.w = tensor[2 * n + k];
        b.h = tensor[3 * n + k];
        b.score = tensor[4 * n + k];
        b.class_id = 0;
        b.index = static_cast<int32_t>(k);
        b.kpts.resize(3 * K);
        for (int m = 0; m < 3 * K; ++m) b.kpts[m] = tensor[(5 + m) * n + k];
        boxes.push_back(std::move(b));
    }
    nms_detect_boxes(boxes.data(), static_cast<int>(boxes.size()), nms_thresh);
    const int64_t room = fitting_records(result_capacity, num_rows);
    int32_t N = 0;
    for (const auto& b : boxes) {
        // Suppressed records carry score 0; every other record already passed conf_thresh.
        if (b.score == 0.0f) continue;
        // All boxes share one class and are sorted by falling score, so a full buffer loses the
        // lowest scores.
        if (N >= room) break;
        float* r = result + 1 + static_cast<int64_t>(N) * num_rows;
        // Converts the centre to the top-left corner; width and height are written unchanged.
        r[0] = static_cast<float>(static_cast<double>(b.cx) - 0.5 * b.w);
        r[1] = static_cast<float>(static_cast<double>(b.cy) - 0.5 * b.h);
        r[2] = b.w;
        r[3] = b.h;
        r[4] = b.score;
        for (int m = 0; m < 3 * K; ++m) r[5 + m] = b.kpts[m];
        ++N;
    }
    // Slot 0 receives the number of records really written, which is known only after the loop.
    put_int(result, N);
    return 0;
}

int parse_yolo_muti_class_detect_output_data(const float* tensor, float* result, int num_candidates, int num_rows,
                                             float conf_thresh, float nms_thresh, int64_t result_capacity)
{
    if (!args_ok(tensor, result, num_candidates, num_rows, 4, result_capacity, "parse_yolo_muti_class_detect_output_data")) return -1;
    const int64_t n = num_candidates;
    std::vector<DetectBox> boxes;
    for (int64_t k = 0; k < n; ++k) {
        float best = 0.0f;
        int cls = 0;
        // Class scores start at row 4, so 84 rows give classes 0 to 79. The strict comparison lets
        // the lowest class win a tie, and a class needs a score above 0 to be chosen.
        for (int q = 0; q <= num_rows - 5; ++q) {
            const float v = tensor[(4 + q) * n + k];
            if (v > best) {
                best = v;
                cls = q;
            }
        }
        if (!(best > conf_thresh)) continue;
        DetectBox b;
        b.cx = tensor[k];
        b.cy = tensor[n + k];
        b.w = tensor[2 * n + k];
        b.h = tensor[3 * n + k];
        b.score = best;
        b.class_id = cls;
        b.index = static_cast<int32_t>(k);
        boxes.push_back(b);
    }
    nms_detect_boxes(boxes.data(), static_cast<int>(boxes.size()), nms_thresh);
    // Records have a fixed length of 6 floats here, whatever the number of tensor rows.
    const int64_t room = fitting_records(result_capacity, 6);
    int32_t N = 0;
    for (const auto& b : boxes) {
        if (b.score == 0.0f) continue;
        // Boxes are ordered by class before score, so a full buffer cuts off the highest class ids
        // first, even if their scores are better.
        if (N >= room) break;
        float* r = result + 1 + static_cast<int64_t>(N) * 6;
        r[0] = static_cast<float>(static_cast<double>(b.cx) - 0.5 * b.w);
        r[1] = static_cast<float>(static_cast<double>(b.cy) - 0.5 * b.h);
        r[2] = b.w;
        r[3] = b.h;
        r[4] = b.score;
        // The class id is stored as integer bits, like the count in slot 0, while the five values
        // before it are floats.
        put_int(&r[5], b.class_id);
        ++N;
    }
    put_int(result, N);
    return 0;
}

// Prints the two opposite corners derived from centre and size, then the keypoint values as one
// flat list.
std::ostream& operator<<(std::ostream& os, const DetectKptBox& box)
{
    os << "huaman box: " << "p0: (" << static_cast<double>(box.cx) - static_cast<double>(box.w) * 0.5 << ","
       << static_cast<double>(box.cy) - static_cast<double>(box.h) * 0.5 << "), p1: ("
       << static_cast<double>(box.w) * 0.5 + static_cast<double>(box.cx) << ","
       << static_cast<double>(box.h) * 0.5 + static_cast<double>(box.cy) << ")" << std::endl;
    os << "huaman kpts:" << "v size:" << box.kpts.size() << std::endl;
    os << "v capacity:" << box.kpts.capacity() << std::endl;
    for (float v : box.kpts) os << v << ",";
    os << std::endl;
    return os;
}
