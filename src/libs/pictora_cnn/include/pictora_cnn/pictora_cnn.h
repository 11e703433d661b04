#pragma once
// Operators of the CNN engine. Every operator re-creates its output blob; an output
// must be distinct from the inputs. A failed allocation is reported and never written through.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pictora_cnn/convolution.h"
#include "pictora_cnn/datablob.h"
#include "pictora_cnn/matrix_3d.h"

// ---- type conversion and quantisation --------------------------------------------------
// 0, or -1 when the destination cannot be allocated.
template <typename S, typename D> int convert_type_datablob(CDataBlob<S>* src, CDataBlob<D>* dst, std::vector<int> strategy);
template <typename T> bool blob2vector(const CDataBlob<T>* src, CDataBlob<T>* dst);
bool UInt8ToInt16DataConvert(const unsigned char* src, short* dst, const short* offset, int count);
bool UInt8ToInt16DataConvert(const unsigned char* src, short* dst, const short* offset, int multiplier, int count);
bool UInt8ToInt8DataConvert(const unsigned char* src, signed char* dst, const signed char* offset, int count, bool halve);

// ---- int16 convolution -------------------------------------------------------------------
bool convolutionInt16(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
int conv_output_scale_bias(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output,
                           int32_t* bias_terms);
bool convolution1x1P0S1Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
bool convolution3x3P0Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
bool group4_convolution3x3P1Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
bool deepwise_convolution3x3P1Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
bool convolution5x5P2Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
bool deepwise_convolution_adaptive_int16(const CDataBlob<short>* input, const Filters<short>* filters,
                                         CDataBlob<int>* output);
bool group4_adaptive_convolutionInt16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
bool trans_convolution5x5Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);
bool LinearInt16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output);

namespace pictora_cnn_detail {
// Dot-product code path of the dense kernels: 0 portable, 1 SSE2, 2 AVX2 (capped by the CPU).
// Every level gives identical sums; the best available is chosen at start. Returns the level set.
int set_kernel_level(int level);
} // namespace pictora_cnn_detail

// ---- activation conversion -----------------------------------------------------------------
enum activate_func_e : int32_t {
    ACTIVATE_FUNC_LINEAR = 0,
    ACTIVATE_FUNC_RELU = 1,
    ACTIVATE_FUNC_RELU6 = 2,
    ACTIVATE_FUNC_PRELU = 3,
    ACTIVATE_FUNC_SILU = 6,
};

struct PreluParam {
    int num_slope;      // not read by the conversions
    const float* slope; // one slope per channel
};

extern const std::array<float, 20000> silu_remap_table;
float silu_activation_remap(float x);
bool update_max_value_from_data(CDataBlob<int>* blob);

// 0 when the conversion ran (or the kind is reported unsupported), -1 when the output cannot be allocated.
template <typename I, typename O> int convert_activate_pkl(CDataBlob<I>* input, CDataBlob<O>* output, activate_func_e kind, void* param);
template <typename I, typename O> int convert_activate_pch(CDataBlob<I>* input, CDataBlob<O>* output, activate_func_e kind, void* param);

// Workers behind the dispatchers, one per kind, output type and mode (0, or -1 when the
// output cannot be allocated or a PReLU parameter lacks its slopes).
int convert_activate_linear_pkl(CDataBlob<int>* input, CDataBlob<float>* output);
int convert_activate_linear_pch(CDataBlob<int>* input, CDataBlob<float>* output);
int convert_activate_relu_pkl(CDataBlob<int>* input, CDataBlob<float>* output);
int convert_activate_relu_pkl(CDataBlob<int>* input, CDataBlob<int>* output);
int convert_activate_relu_pch(CDataBlob<int>* input, CDataBlob<float>* output);
int convert_activate_relu_pch(CDataBlob<int>* input, CDataBlob<int>* output);
int convert_activate_relu6_pkl(CDataBlob<int>* input, CDataBlob<float>* output);
int convert_activate_relu6_pkl(CDataBlob<int>* input, CDataBlob<int>* output);
int convert_activate_relu6_pch(CDataBlob<int>* input, CDataBlob<float>* output);
int convert_activate_relu6_pch(CDataBlob<int>* input, CDataBlob<int>* output);
int convert_activate_prelu_pkl(CDataBlob<int>* input, CDataBlob<float>* output, void* param);
int convert_activate_prelu_pkl(CDataBlob<int>* input, CDataBlob<int>* output, void* param);
int convert_activate_prelu_pch(CDataBlob<int>* input, CDataBlob<float>* output, void* param);
int convert_activate_prelu_pch(CDataBlob<int>* input, CDataBlob<int>* output, void* param);
int convert_activate_silu_pkl(CDataBlob<int>* input, CDataBlob<float>* output);
int convert_activate_silu_pch(CDataBlob<int>* input, CDataBlob<float>* output);

// ---- convolution layer with activation ------------------------------------------------------
// True when the convolution ran and every later step succeeded.
bool convolution_activate_s16_pkl(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<float>* output,
                                  activate_func_e kind, void* param);
bool convolution_activate_s16_pkl(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<short>* output,
                                  activate_func_e kind, void* param);
bool convolution_activate_s16_pch(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<float>* output,
                                  activate_func_e kind, void* param);
bool convolution_activate_s16_pch(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<short>* output,
                                  activate_func_e kind, void* param, std::vector<int> strategy);

// ---- channel concatenation ------------------------------------------------------------------
template <typename T> bool concat_channel(const std::vector<CDataBlob<float>>& inputs, CDataBlob<T>* output, std::vector<int> strategy);
bool concat_channel(const std::vector<CDataBlob<float>>& inputs, CDataBlob<float>* output);
template <typename T, typename U> bool concat_channel(const std::vector<CDataBlob<T>>& inputs, CDataBlob<U>* output, std::vector<int> strategy);

// ---- pooling -----------------------------------------------------------------------------------
template <typename T> bool maxpooling2x2s2_c(const CDataBlob<T>* input, CDataBlob<T>* output);
bool maxpooling2x2s2(const CDataBlob<unsigned char>* input, CDataBlob<unsigned char>* output);
template <typename T> bool maxpooling3x3s2p1_c(const CDataBlob<T>* input, CDataBlob<T>* output);
template <typename T> bool maxpooling5x5s1p2_c(const CDataBlob<T>* input, CDataBlob<T>* output);
template <typename T> bool maxpooling5x5s1p2(const CDataBlob<T>* input, CDataBlob<T>* output);
template <typename T> bool adaptive_avgpooling_c(const CDataBlob<T>* input, CDataBlob<T>* output);
template <typename T> bool adaptive_avgpooling(const CDataBlob<T>* input, CDataBlob<T>* output);

// ---- upsampling ----------------------------------------------------------------------------------
// 0, or -1 for a null blob, an output that cannot be allocated or a source above 65,536.
template <typename T> int upsample_nearest(const CDataBlob<T>* src, CDataBlob<T>* dst, float factor);
template <typename T> int upsample_bilinear(const CDataBlob<T>* src, CDataBlob<T>* dst, float factor, bool align_corners);

// ---- element-wise addition -----------------------------------------------------------------------
// 0, or -1 when the output or the intermediate cannot be allocated.
template <typename T> int datablob_add(const CDataBlob<T>* a, const CDataBlob<T>* b, CDataBlob<T>* o);
template <typename T> int datablob_add_relu(const CDataBlob<T>* a, const CDataBlob<T>* b, CDataBlob<T>* o);

// ---- YOLO output decoding ------------------------------------------------------------------------
struct DetectBox {
    float cx = 0, cy = 0, w = 0, h = 0;
    float nms_left = 0, nms_right = 0, nms_top = 0, nms_bottom = 0, nms_area = 0;
    float score = 0;
    int32_t class_id = 0;
    int32_t index = 0;
    int32_t group_end = 0;
};

// A box with its keypoints.
struct DetectKptBox : DetectBox {
    std::vector<float> kpts;
};

// result_capacity is the number of floats the result buffer holds; the detection count is
// capped so that every record fits. Returns 0, or -1 for a bad argument.
int parse_yolo_single_class_kpts_detect_output_data(const float* tensor, float* result, int num_candidates,
                                                    int num_rows, float conf_thresh, float nms_thresh,
                                                    int64_t result_capacity);
int parse_yolo_muti_class_detect_output_data(const float* tensor, float* result, int num_candidates, int num_rows,
                                             float conf_thresh, float nms_thresh, int64_t result_capacity);
template <typename B> void nms_detect_boxes(B* boxes, int count, float nms_thresh);
std::ostream& operator<<(std::ostream& os, const DetectKptBox& box);

// ---- detection-head functions ----------------------------------------------------------------------
struct NormalizedBBox_ {
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

bool priorbox(const CDataBlob<unsigned char>* feature, int img_width, int img_height, int step, int num_sizes,
              const float* sizes, CDataBlob<float>* output);
bool softmax1vector2class(CDataBlob<float>* blob);
bool softmax1vectorNclass(CDataBlob<float>* blob, int num_class);
bool softmaxNclass(const CDataBlob<float>* input, CDataBlob<float>* output);
bool l2_norm(const CDataBlob<float>* input, CDataBlob<float>* output);
void IntersectBBox(const NormalizedBBox_& a, const NormalizedBBox_& b, NormalizedBBox_* out);
float JaccardOverlap(const NormalizedBBox_& a, const NormalizedBBox_& b);
bool SortScoreBBoxPairDescend(const std::pair<float, NormalizedBBox_>& a, const std::pair<float, NormalizedBBox_>& b);

// ---- debug dumps ---------------------------------------------------------------------------------------
// Text records under "./data_blob/<name>"; names with ".." components or an absolute path are refused.
template <typename T> int print_feature_blob(const CDataBlob<T>* blob, const char* name);
template <typename T> int print_filter(const Filters<T>* filters, const char* name);
std::string format_value_list(const std::vector<int>& v);
std::string format_value_list(const std::vector<float>& v);
std::string format_value_list(const std::vector<signed char>& v);
std::string format_value_list(const std::vector<unsigned char>& v);
std::string format_value_list(const std::vector<short>& v);
template <typename T> std::string format_blob_record(const CDataBlob<T>& blob);
template <typename T> std::string format_filter_record(const Filters<T>& filters);
