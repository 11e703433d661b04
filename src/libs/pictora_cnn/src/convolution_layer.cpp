// One quantised convolution layer: int16 convolution, activation, optional requantisation.

#include "internal.h"

namespace {

// PerChannel picks the converter at compile time, so the float wrappers below share one path: the
// raw sums go into a local int blob, which convolutionInt16 sizes itself.
template <bool PerChannel>
bool layer_to_float(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<float>* output,
                    activate_func_e kind, void* param)
{
    // Only output is tested here, because convolutionInt16 rejects null input and filters itself
    // but sees sums, not output.
    if (!output) return false;
    CDataBlob<int> sums;
    if (!convolutionInt16(input, filters, &sums)) return false;
    const int rc = PerChannel ? convert_activate_pch<int, float>(&sums, output, kind, param)
                              : convert_activate_pkl<int, float>(&sums, output, kind, param);
    return rc == 0;
}

// The int16 result needs a second conversion after the activation. A failure at either stage
// returns false.
template <bool PerChannel>
bool layer_to_short(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<short>* output,
                    activate_func_e kind, void* param, const std::vector<int>& strategy)
{
    if (!output) return false;
    CDataBlob<int> sums;
    if (!convolutionInt16(input, filters, &sums)) return false;
    // Clearing the lowest bit makes this true for kinds 6 and 7 alone. Those two are activated
    // into a float blob and requantised from there, while every other kind stays in integers.
    if ((static_cast<int>(kind) & ~1) == 6) {
        CDataBlob<float> real;
        const int rc = PerChannel ? convert_activate_pch<int, float>(&sums, &real, kind, param)
                                  : convert_activate_pkl<int, float>(&sums, &real, kind, param);
        if (rc != 0) return false;
        return convert_type_datablob<float, short>(&real, output, strategy) == 0;
    }
    // Source and destination are the same blob, so the activation overwrites the raw sums and no
    // second int blob is needed.
    const int rc = PerChannel ? convert_activate_pch<int, int>(&sums, &sums, kind, param)
                              : convert_activate_pkl<int, int>(&sums, &sums, kind, param);
    if (rc != 0) return false;
    return convert_type_datablob<int, short>(&sums, output, strategy) == 0;
}

} // namespace

bool convolution_activate_s16_pkl(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<float>* output,
                                  activate_func_e kind, void* param)
{
    return layer_to_float<false>(input, filters, output, kind, param);
}

bool convolution_activate_s16_pkl(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<short>* output,
                                  activate_func_e kind, void* param)
{
    // This overload takes no strategy from its caller, so the requantising step gets an empty
    // vector.
    return layer_to_short<false>(input, filters, output, kind, param, {});
}

bool convolution_activate_s16_pch(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<float>* output,
                                  activate_func_e kind, void* param)
{
    return layer_to_float<true>(input, filters, output, kind, param);
}

bool convolution_activate_s16_pch(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<short>* output,
                                  activate_func_e kind, void* param, std::vector<int> strategy)
{
    return layer_to_short<true>(input, filters, output, kind, param, strategy);
}
