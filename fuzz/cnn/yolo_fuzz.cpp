// YOLO decoders on arbitrary tensors, sizes, thresholds and result capacities.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pictora_cnn/pictora_cnn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12) return 0;
    uint16_t cand;
    uint8_t rows, mode, cap;
    float conf;
    std::memcpy(&cand, data, 2);
    rows = data[2];
    mode = data[3];
    // The raw bits are taken as they come, so conf may be NaN, infinite or negative, while nms
    // stays between 0 and 1.
    std::memcpy(&conf, data + 4, 4);
    cap = data[8];
    const float nms = data[9] / 255.0f;
    data += 12;
    size -= 12;
    // Bytes that do not fill a whole float or a whole candidate are dropped: with 100 floats and 6
    // rows, at most 16 candidates remain.
    const size_t floats = size / 4;
    if (rows == 0) return 0;
    // The tensor holds exactly rows x candidates floats; the candidate count follows the input.
    const int n = static_cast<int>(std::min<size_t>(cand, floats / rows));
    std::vector<float> tensor(static_cast<size_t>(rows) * n);
    if (!tensor.empty()) std::memcpy(tensor.data(), data, tensor.size() * 4);
    const int64_t capacity = cap;
    // For capacity 0 the buffer still has one element, so the decoder gets a valid pointer
    // together with a limit of 0.
    std::vector<float> result(capacity > 0 ? capacity : 1);
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (mode & 1)
        parse_yolo_muti_class_detect_output_data(tensor.data(), result.data(), n, rows, conf, nms, capacity);
    else
        parse_yolo_single_class_kpts_detect_output_data(tensor.data(), result.data(), n, rows, conf, nms, capacity);
    return 0;
}
