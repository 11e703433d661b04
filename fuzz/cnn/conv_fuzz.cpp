// The int16 convolution dispatcher on arbitrary layer shapes, groupings and strategies:
// every refused layer must be refused without touching memory outside the blobs.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pictora_cnn/pictora_cnn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10) return 0;
    // Zero strides, groups and filters, and groups that do not divide the channels, are allowed on
    // purpose so that the refusals are exercised too. The shape stays small: K is 1 to 6, W and H
    // 1 to 9.
    const int K = 1 + data[0] % 6;
    const int stride = data[1] % 4;
    const int pad = data[2] % 4;
    const int W = 1 + data[3] % 9, H = 1 + data[4] % 9;
    const int Cin = 1 + data[5] % 24;
    const int G = data[6] % 26;
    const int F = data[7] % 6;
    const bool trans = data[8] & 1;
    // The remainder keeps the sign, so strat runs from -11 to 11; byte 0xF3 is -13 and gives -1.
    const int strat = static_cast<int8_t>(data[9]) % 12;
    const bool extraBlob = (data[0] & 0x80) != 0;
    data += 10;
    size -= 10;
    size_t pos = 0;
    auto next = [&]() -> short {
        // Once the input is used up every further value is 1, so a short input still fills all
        // blobs.
        if (pos + 2 > size) return 1;
        short v;
        std::memcpy(&v, data + pos, 2);
        pos += 2;
        return v;
    };
    CDataBlob<short> in(W, H, Cin);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < Cin; ++c) in.pixel(x, y)[c] = next();
    if (strat == 0) {
        in.scale = {3.0f};
        in.bias = {3};
    } else {
        in.quant_channel_strategy = {strat};
        in.scale.assign(Cin, 2.0f);
        in.bias.assign(Cin, 2);
    }
    Filters<short> f;
    f.stride = stride, f.pad = pad, f.group_num = G, f.filter_num_per_group = F, f.trans_flag = trans;
    // The extra blob makes the weight count disagree with filter_num_per_group.
    const int nblobs = extraBlob ? F + 1 : F;
    for (int k = 0; k < nblobs; ++k) {
        auto* b = new CDataBlob<short>(K, K, Cin);
        for (int y = 0; y < K; ++y)
            for (int x = 0; x < K; ++x)
                for (int c = 0; c < Cin; ++c) b->pixel(x, y)[c] = next();
        // With G at 0 one scale and one bias remain, so the vectors are never empty.
        const int units = G > 0 ? G : 1;
        b->scale.assign(units, 1.5f);
        b->bias.assign(units, next());
        // Set by position alone, so odd blobs carry the flag even when their weights are not zero.
        b->allZero = (k & 1) != 0;
        f.weights.push_back(b);
    }
    CDataBlob<int> out;
    CDataBlob<float> act;
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (convolutionInt16(&in, &f, &out)) convert_activate_pkl<int, float>(&out, &act, ACTIVATE_FUNC_SILU, nullptr);
    return 0;
}
