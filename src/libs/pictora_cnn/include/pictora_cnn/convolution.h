#pragma once
// Per-layer records of a network's static table.

#include "pictora_cnn/datablob.h"

template <typename T> class ConvInfoStruct {
public:
    // Fills the layer's filter set; 0 on success, -1 on a bad grouping.
    virtual int convolution_param_parse(Filters<T>* filters) = 0;

protected:
    ConvInfoStruct() = default;
    ConvInfoStruct(const ConvInfoStruct&) = default;
    ConvInfoStruct& operator=(const ConvInfoStruct&) = default;
    ~ConvInfoStruct() = default;
};

// A convolution layer's geometry, weight scale and data.
template <typename T> struct ConvLayerParams {
    int pad = 0;
    int stride = 0;
    int kernel_size = 0;
    int in_channels = 0;
    int group_num = 0;
    int out_channels = 0;
    float scale = 0.0f;
    int trans_flag = 0;
    const T* weight_data = nullptr;
    const int* bias_data = nullptr;

    ConvLayerParams() = default;
    ConvLayerParams(int pad_, int stride_, int kernel_size_, int in_channels_, int group_num_, int out_channels_,
                    float scale_, int trans_flag_, const T* weight_data_, const int* bias_data_)
        : pad(pad_), stride(stride_), kernel_size(kernel_size_), in_channels(in_channels_), group_num(group_num_),
          out_channels(out_channels_), scale(scale_), trans_flag(trans_flag_), weight_data(weight_data_),
          bias_data(bias_data_)
    {
    }
};

// Per-layer quantised layer: one weight scale for the whole layer.
template <typename T> class ConvInfoStructPkl : public ConvInfoStruct<T>, public ConvLayerParams<T> {
public:
    using ConvLayerParams<T>::ConvLayerParams;
    ConvInfoStructPkl() = default;
    int convolution_param_parse(Filters<T>* filters) override;
};

// Per-channel quantised layer: one weight scale per output channel.
template <typename T> class ConvInfoStructPch : public ConvInfoStruct<T>, public ConvLayerParams<T> {
public:
    const float* channel_scales = nullptr; // out_channels weight scales

    ConvInfoStructPch() = default;
    ConvInfoStructPch(int pad_, int stride_, int kernel_size_, int in_channels_, int group_num_, int out_channels_,
                      float scale_, int trans_flag_, const T* weight_data_, const int* bias_data_,
                      const float* channel_scales_)
        : ConvLayerParams<T>(pad_, stride_, kernel_size_, in_channels_, group_num_, out_channels_, scale_, trans_flag_,
                             weight_data_, bias_data_),
          channel_scales(channel_scales_)
    {
    }
    int convolution_param_parse(Filters<T>* filters) override;
};

template <typename T> int init_convolution_param(Filters<T>* filters, ConvInfoStructPkl<T>* records, int count);
template <typename T> int init_convolution_param(Filters<T>* filters, ConvInfoStructPch<T>* records, int count);
