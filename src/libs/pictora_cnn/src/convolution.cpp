// Filling filter sets from a network's table of layer records.

#include "internal.h"

namespace {

// Shared parse of both record kinds; channelScales is null for per-layer records.
template <typename T, typename R> int parse_record(const R& rec, Filters<T>* f, const float* channelScales)
{
    if (!f) {
        CNN_LOG_FN("convolution_param_parse", "null pointer\n");
        return -1;
    }
    // The flag and scales are stored before the record is checked, so they may have changed even
    // when the result is -1.
    f->perchannel_quant_flag = channelScales != nullptr;
    if (channelScales) {
        f->scale.assign(channelScales, channelScales + std::max(rec.out_channels, 0));
    } else {
        f->scale.resize(1, rec.scale);
    }
    const int K = rec.kernel_size;
    // Filters are appended to f->weights, so this marks where the new ones begin for the zero scan
    // at the end.
    const size_t before = f->weights.size();
    auto filterScale = [&](int o) { return channelScales ? channelScales[o] : rec.scale; };
    // Weights and biases may be null just when there are no output channels, because the loops
    // below then read neither.
    if (K <= 0 || rec.in_channels <= 0 || rec.out_channels < 0 || (rec.out_channels > 0 && (!rec.weight_data || !rec.bias_data))) {
        CNN_LOG_FN("convolution_param_parse", "bad layer record: kernel %d, %d -> %d channels\n", K, rec.in_channels, rec.out_channels);
        return -1;
    }
    // Ungrouped 3x3 filters over three channels are flattened by blob2vector, and pad and stride
    // become 0 and 1 whatever the record says. Each filter takes 3 * 3 * 3 = 27 weights, so filter
    // 2 starts at weight 54.
    if (K == 3 && rec.in_channels == 3 && rec.group_num == 1) {
        f->pad = 0;
        f->stride = 1;
        f->group_num = 1;
        f->filter_num_per_group = rec.out_channels;
        f->trans_flag = (rec.trans_flag & 0xff) != 0;
        for (int o = 0; o < rec.out_channels; ++o) {
            CDataBlob<T> k3(3, 3, 3);
            auto* flat = new CDataBlob<T>();
            if (!k3.data || k3.width != 3) {
                delete flat;
                return -1;
            }
            k3.setFilterData(rec.weight_data + 27 * o, rec.bias_data[o], filterScale(o), 3, 3, 3);
            if (!blob2vector(&k3, flat)) {
                delete flat;
                return -1;
            }
            // From here f->weights holds the pointer. Until then each early return has to delete
            // flat itself.
            f->weights.push_back(flat);
        }
    } else {
        f->pad = rec.pad;
        f->stride = rec.stride;
        f->group_num = rec.group_num;
        f->trans_flag = (rec.trans_flag & 0xff) != 0;
        // Must come before the divisions by group_num, as it rules out zero and an uneven split of
        // the input channels.
        if (rec.group_num < 1 || (rec.group_num > 1 && rec.in_channels % rec.group_num != 0)) {
            CNN_LOG_FN("convolution_param_parse", "input channel:%d cannot be divided by:%d \n", rec.in_channels, rec.group_num);
            return -1;
        }
        f->filter_num_per_group = rec.out_channels / rec.group_num;
        // A filter sees just its own group's inputs: 32 channels in 32 groups give cin = 1, and
        // with K = 3 each filter has 9 weights.
        const int cin = rec.in_channels / rec.group_num;
        const size_t per = static_cast<size_t>(K) * K * cin;
        // Owned by this function until handed over, so a failed allocation frees the filters
        // collected so far.
        std::vector<CDataBlob<T>*> singles;
        for (int o = 0; o < rec.out_channels; ++o) {
            auto* b = new CDataBlob<T>(K, K, cin);
            if (!b->data || b->width != K) {
                delete b;
                for (auto* s : singles) delete s;
                return -1;
            }
            b->setFilterData(rec.weight_data + o * per, rec.bias_data[o], filterScale(o), K, K, cin);
            singles.push_back(b);
        }
        // Without groups the pointers move into f->weights and must not be deleted here. With
        // groups the singles are deleted after the call, so setConcatFilterData must not keep
        // pointers to them.
        if (rec.group_num == 1) {
            f->weights.insert(f->weights.end(), singles.begin(), singles.end());
        } else {
            const bool ok = f->setConcatFilterData(singles);
            for (auto* s : singles) delete s;
            if (!ok) return -1;
        }
    }
    for (size_t i = before; i < f->weights.size(); ++i) {
        CDataBlob<T>* b = f->weights[i];
        // A filter counts as zero until a nonzero weight is found. The break leaves just the
        // channel loop; the flag in the loop conditions ends the other two. The bias plays no
        // part.
        bool zero = true;
        for (int y = 0; y < b->height && zero; ++y)
            for (int x = 0; x < b->width && zero; ++x) {
                const T* p = b->pixel(x, y);
                for (int c = 0; c < b->channels; ++c)
                    if (p[c] != 0) {
                        zero = false;
                        break;
                    }
            }
        b->allZero = zero;
        if (zero) std::printf("%d, ", static_cast<int>(i));
    }
    return 0;
}

// Pairs records[i] with filters[i], so both arrays need at least count entries. Results of single
// records are not passed on: 0 means that both pointers were set, and a failed record does not
// stop the later ones.
template <typename T, typename R> int init_all(Filters<T>* filters, R* records, int count)
{
    if (!filters || !records) {
        CNN_LOG_FN("init_convolution_param", "null pointer\n");
        return -1;
    }
    for (int i = 0; i < count; ++i) records[i].convolution_param_parse(&filters[i]);
    return 0;
}

} // namespace

template <typename T> int ConvInfoStructPkl<T>::convolution_param_parse(Filters<T>* filters)
{
    return parse_record(*this, filters, nullptr);
}

template <typename T> int ConvInfoStructPch<T>::convolution_param_parse(Filters<T>* filters)
{
    // parse_record takes null scales to mean a per-layer record, so a per-channel record without
    // scales has to be stopped here.
    if (!channel_scales) {
        CNN_LOG("null pointer\n");
        return -1;
    }
    return parse_record(*this, filters, channel_scales);
}

template <typename T> int init_convolution_param(Filters<T>* filters, ConvInfoStructPkl<T>* records, int count)
{
    return init_all(filters, records, count);
}

template <typename T> int init_convolution_param(Filters<T>* filters, ConvInfoStructPch<T>* records, int count)
{
    return init_all(filters, records, count);
}

// The explicit instantiations provide the parsers and init functions for short and signed char
// weights; another weight type needs its own lines here.
template class ConvInfoStructPkl<short>;
template class ConvInfoStructPkl<signed char>;
template class ConvInfoStructPch<short>;
template class ConvInfoStructPch<signed char>;
template int init_convolution_param<short>(Filters<short>*, ConvInfoStructPkl<short>*, int);
template int init_convolution_param<signed char>(Filters<signed char>*, ConvInfoStructPkl<signed char>*, int);
template int init_convolution_param<short>(Filters<short>*, ConvInfoStructPch<short>*, int);
template int init_convolution_param<signed char>(Filters<signed char>*, ConvInfoStructPch<signed char>*, int);
