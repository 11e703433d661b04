/*
 * Exercises the blob container and the dense 3-D matrix built from it, comparing results with
 * hand-computed values or with slow reference loops such as packed_ref and naive_permute. Blobs
 * keep the channels of one pixel side by side, while the raw weight and feature arrays passed in
 * are planar, so several index formulas here convert between (k * h + y) * w + x and pixel(x,
 * y)[k]. Failure cases run inside captured(), whose returned text is searched for the logged
 * message. Each test builds its own blobs and shares no state with the others.
 */
#include <algorithm>
#include <numeric>

#include "cnn_test_util.h"

using namespace cnn_test;

// Lets the allocation-failure test see malloc return null under ASan too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// Each sanitizer runtime looks up its own hook by its unmangled name, hence extern "C" and a
// second function with the same setting.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

// Creates a 5 x 4 blob and checks the byte layout of its 20 pixels; step is the expected distance
// between pixels in bytes, not elements.
template <typename T> void expect_layout(int channels, int step)
{
    CDataBlob<T> b;
    ASSERT_TRUE(b.create(5, 4, channels));
    EXPECT_EQ(b.channelStep, step) << channels;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 16, 0u);
    const auto* base = static_cast<const unsigned char*>(b.buffer.get());
    const auto* d = reinterpret_cast<const unsigned char*>(b.data);
    // The aligned pointer lies at least one byte past the start of the allocation, even if that
    // start is already aligned, and never more than 16 bytes past it.
    EXPECT_GE(d - base, 1);
    EXPECT_LE(d - base, 16);
    // The bytes after the last channel must be zero in every pixel, so code that works on whole
    // 16-byte blocks reads defined values there.
    for (int p = 0; p < 20; ++p)
        for (int byte = channels * static_cast<int>(sizeof(T)); byte < step; ++byte)
            ASSERT_EQ(d[p * step + byte], 0) << "pixel " << p << " byte " << byte;
}

TEST(DataBlob, CreateLayoutsPadToSixteenBytesWithZeroTails)
{
    expect_layout<unsigned char>(3, 16);
    expect_layout<signed char>(17, 32);
    expect_layout<short>(3, 16);
    expect_layout<short>(8, 16);
    // The step is channels times element size, rounded up to a multiple of 16: 9 shorts take 18
    // bytes and get 32, while 8 shorts fill 16 exactly and get no tail.
    expect_layout<short>(9, 32);
    expect_layout<int>(4, 16);
    expect_layout<float>(4, 16);
    expect_layout<float>(5, 32);
    expect_layout<short>(27, 64);
}

TEST(DataBlob, CopiesShareElementsUntilRecreated)
{
    CDataBlob<short> a(3, 2, 4);
    a.scale = {2.0f};
    CDataBlob<short> copy(a);
    a.pixel(1, 1)[2] = 77;
    EXPECT_EQ(copy.getElement(1, 1, 2), 77);
    EXPECT_EQ(copy.scale, a.scale);
    // Creating again with the same dimensions still has to take a new buffer. Reusing the old one
    // would let the next write to a show up in copy.
    ASSERT_TRUE(a.create(3, 2, 4));
    a.pixel(1, 1)[2] = 5;
    EXPECT_EQ(copy.getElement(1, 1, 2), 77);
    EXPECT_NE(copy.data, a.data);
}

TEST(DataBlob, SetNullKeepsAllocationAndEmptiesRecord)
{
    CDataBlob<float> b(2, 2, 3);
    b.scale = {1.0f};
    b.bias = {1};
    b.maxValue = {3.0f};
    b.maxValuePerChannel = {1, 2, 3};
    b.quant_channel_strategy = {-1};
    b.setNULL();
    EXPECT_NE(b.data, nullptr);
    // The sum stands in for four separate checks, which works because none of these fields is
    // expected to be negative.
    EXPECT_EQ(b.width + b.height + b.channels + b.channelStep, 0);
    EXPECT_TRUE(b.scale.empty() && b.bias.empty() && b.maxValue.empty() && b.maxValuePerChannel.empty() &&
                b.quant_channel_strategy.empty());
}

TEST(DataBlob, GetElementOutsideGivesZero)
{
    // A blob that was never created has no elements at all, so the lookup must give zero before it
    // touches the data pointer.
    CDataBlob<int> never;
    EXPECT_EQ(never.getElement(0, 0, 0), 0);
    CDataBlob<int> b(2, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) b.pixel(x, y)[0] = b.pixel(x, y)[1] = 9;
    EXPECT_EQ(b.getElement(1, 1, 1), 9);
    EXPECT_EQ(b.getElement(2, 0, 0), 0);
    EXPECT_EQ(b.getElement(0, 2, 0), 0);
    EXPECT_EQ(b.getElement(0, 0, -1), 0);
    EXPECT_EQ(b.getElement(0, 0, 2), 0);
}

TEST(DataBlob, FailedCreateLeavesNoDimensionsToWriteThrough)
{
    CDataBlob<short> b(4, 4, 8);
    // 2^40 pixels of 128 bytes each come to 2^47 bytes, which malloc cannot supply. The blob held
    // a valid 4 x 4 x 8 array before, so the zero dimensions below show that the old size does not
    // survive the failure.
    std::string out = captured([&] { EXPECT_FALSE(b.create(1 << 20, 1 << 20, 64)); });
    EXPECT_NE(out.find("Failed to alloc memeory for uint8 data blob: 1048576 * 1048576 * 64"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("[VANTREL_ERROR][datablob.h:create:", 0), 0u) << out;
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_EQ(b.channels, 0);
    EXPECT_TRUE(b.empty());
    // An operator whose output cannot be allocated reports it instead of writing.
    CDataBlob<short> src(2, 2, 3);
    CDataBlob<short> dst;
    // Width and height become 2 * 5e8 = 1e9, which still fits an int, so the call gets as far as
    // the allocation and fails there.
    out = captured([&] { EXPECT_EQ(upsample_nearest(&src, &dst, 5e8f), -1); });
    EXPECT_NE(out.find("Failed to alloc"), std::string::npos);
    EXPECT_EQ(dst.width, 0);
}

TEST(DataBlob, SetFilterDataCopiesPlanarWeights)
{
    std::vector<short> w(18);
    std::iota(w.begin(), w.end(), -9);
    CDataBlob<short> f(3, 3, 2);
    f.setFilterData(w.data(), 42, 8.5f, 3, 3, 2);
    // The weights arrive one channel plane after another: element (x=1, y=2, k=1) comes from w[(3
    // + 2) * 3 + 1] = w[16].
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(f.getElement(x, y, k), w[(k * 3 + y) * 3 + x]);
    // The maximum is taken over absolute values: the weights run from -9 to 8, so it is 9.
    EXPECT_EQ(f.maxValue, std::vector<short>{9});
    EXPECT_EQ(f.scale, std::vector<float>{8.5f});
    EXPECT_EQ(f.bias, std::vector<int>{42});
    // Two shorts are padded to 16 bytes, or 8 shorts per pixel, so lanes 2 to 7 are padding.
    for (int p = 0; p < 9; ++p)
        for (int l = 2; l < 8; ++l) EXPECT_EQ(f.data[p * 8 + l], 0);
    // A channel count that differs from the blob's is refused before anything is stored, which is
    // why the bias is still 42 afterwards.
    std::string out = captured([&] { f.setFilterData(w.data(), 1, 1.0f, 3, 3, 3); });
    EXPECT_NE(out.find("The dimension of the data can not match that of the Blob"), std::string::npos);
    EXPECT_EQ(f.bias, std::vector<int>{42});
    out = captured([&] { f.setFilterData(nullptr, 1, 1.0f, 3, 3, 2); });
    EXPECT_NE(out.find("The input image data is null."), std::string::npos);
}

TEST(DataBlob, SetFeatureDataGroupsAndRunningMaxima)
{
    const int C = 10;
    std::vector<short> planar(C * 2);
    // Column 0 of channel k holds -(k + 1) * 10 and column 1 holds 1, so the absolute maximum of
    // channel k is (k + 1) * 10.
    for (int k = 0; k < C; ++k) planar[k * 2] = static_cast<short>(-(k + 1) * 10), planar[k * 2 + 1] = 1;
    const float scales[] = {2.5f, -2.5f, 2.4999f};
    CDataBlob<short> b(2, 1, C);
    // A strategy of -4 means groups of four channels. Ten channels give two whole groups with
    // maxima 40 and 80; channels 8 and 9 belong to neither and show up only in maxValuePerChannel.
    b.setFeatureData(planar.data(), scales, 2, 1, C, {-4});
    ASSERT_EQ(b.scale.size(), 2u);
    // The bias is the scale rounded with halves away from zero: 2.5 gives 3 and -2.5 gives -3,
    // while 2.4999 further down gives 2.
    EXPECT_EQ(b.bias, (std::vector<int>{3, -3}));
    EXPECT_EQ(b.maxValue, (std::vector<short>{40, 80}));
    EXPECT_EQ(b.maxValuePerChannel[9], 100);
    // A second fill with smaller data keeps the maxima of the first.
    std::vector<short> small(C * 2, 1);
    b.setFeatureData(small.data(), scales + 1, 2, 1, C, {-4});
    EXPECT_EQ(b.maxValue, (std::vector<short>{40, 80}));
    EXPECT_EQ(b.bias, (std::vector<int>{-3, 2}));
    EXPECT_EQ(b.getElement(0, 0, 0), 1);

    CDataBlob<short> g(1, 1, 8);
    std::vector<short> v{1, 2, 3, 4, 5, 6, 7, -8};
    const float s3[] = {1, 1, 1};
    // Positive entries are explicit group sizes. The group of size 0 keeps its slot with maximum
    // 0, and the last group's 8 comes from |-8|.
    g.setFeatureData(v.data(), s3, 1, 1, 8, {3, 0, 5});
    EXPECT_EQ(g.maxValue, (std::vector<short>{3, 0, 8}));

    CDataBlob<float> fb(1, 1, 2);
    std::vector<float> fv{-3.5f, 1.0f};
    // With a null scale array the blob falls back to scale 1 and bias 1, and a strategy of -1 is
    // stored as an empty list, with one maximum for the whole blob.
    fb.setFeatureData(fv.data(), nullptr, 1, 1, 2, {-1});
    EXPECT_TRUE(fb.quant_channel_strategy.empty());
    EXPECT_EQ(fb.scale, std::vector<float>{1.0f});
    EXPECT_EQ(fb.bias, std::vector<int>{1});
    EXPECT_EQ(fb.maxValue, std::vector<float>{3.5f});
}

TEST(DataBlob, UpdateMaxValueGrowsGroupEntries)
{
    CDataBlob<int> b(1, 1, 6);
    b.maxValuePerChannel = {1, 5, 2, 9, 3, 4};
    b.quant_channel_strategy = {-2};
    b.maxValue = {7, 0, 0, 11};
    // Groups of two give maxima 5, 9 and 4. The list is cut to three entries, so 11 disappears,
    // and an existing entry is only replaced by a larger one, so 7 outlives 5.
    update_max_value(&b);
    EXPECT_EQ(b.maxValue, (std::vector<int>{7, 9, 4}));
    b.quant_channel_strategy.clear();
    update_max_value(&b);
    EXPECT_EQ(b.maxValue, std::vector<int>{9});
}

// Reference 27-channel packing straight from the definition of a 3x3 stride-s window.
static short packed_ref(const std::vector<short>& img, int iw, int ih, int j, int i, int ch, int s)
{
    // A packed channel is (dy + 1) * 9 + (dx + 1) * 3 + k. Channel 14, for example, gives dy = 0,
    // dx = 0, k = 2: the third colour of the centre pixel. Neighbours outside the image read as 0.
    const int dy = ch / 9 - 1, dx = (ch / 3) % 3 - 1, k = ch % 3;
    const int r = s * i + dy, c = s * j + dx;
    if (r < 0 || r >= ih || c < 0 || c >= iw) return 0;
    return img[(r * iw + c) * 3 + k];
}

TEST(DataBlob, ImagePackingMatchesWindowGather)
{
    for (int s : {2, 1}) {
        const int iw = 5, ih = 3;
        // The lower bound of 1 keeps zero out of the image, so a zero in the result can only stand
        // for padding.
        std::vector<short> img = random_values<short>(iw * ih * 3, 1, 255);
        CDataBlob<short> b;
        const bool ok = s == 2 ? b.setFeatureDataFrom3x3S2P1to1x1S1P0FromImage(img.data(), iw, ih, 3, iw * 3, 255.7f)
                               : b.setFeatureDataFrom3x3S1P1to1x1S1P0FromImage(img.data(), iw, ih, 3, iw * 3, 255.7f);
        ASSERT_TRUE(ok);
        EXPECT_EQ(b.width, s == 2 ? 3 : 5);
        EXPECT_EQ(b.height, s == 2 ? 2 : 3);
        EXPECT_EQ(b.channels, 27);
        EXPECT_EQ(b.scale, std::vector<float>{255.7f});
        // Here the bias is the truncated scale, 255.7 to 255, unlike setFeatureData, which rounds.
        EXPECT_EQ(b.bias, std::vector<int>{255});
        // 27 shorts take 54 bytes and are padded to 64, so the loop runs over 32 lanes and expects
        // zeros in the last five.
        for (int i = 0; i < b.height; ++i)
            for (int j = 0; j < b.width; ++j)
                for (int ch = 0; ch < 32; ++ch)
                    ASSERT_EQ(b.pixel(j, i)[ch], ch < 27 ? packed_ref(img, iw, ih, j, i, ch, s) : 0)
                        << s << " " << j << "," << i << " ch " << ch;
    }
    CDataBlob<short> b;
    std::string out = captured([&] { EXPECT_FALSE(b.setFeatureDataFrom3x3S2P1to1x1S1P0FromImage(nullptr, 1, 1, 3, 3, 1)); });
    EXPECT_NE(out.find("The input image data is null."), std::string::npos);
    short px[4] = {};
    out = captured([&] { EXPECT_FALSE(b.setFeatureDataFrom3x3S2P1to1x1S1P0FromImage(px, 1, 1, 4, 4, 1)); });
    EXPECT_NE(out.find("The input image must be a 3-channel RGB image."), std::string::npos);
    // Both refusals happen before allocation, so the blob still has no data.
    EXPECT_EQ(b.data, nullptr);
}

TEST(DataBlob, Version)
{
    auto v = lib_pictora_cnn_get_version();
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 0);
    EXPECT_EQ(v.patch, 1);
}

// ---- dense 3-D matrix ----

static std::vector<int> naive_permute(const std::vector<int>& src, const std::vector<int>& d, const std::vector<int>& order)
{
    // order[i] names the source axis that becomes output axis i, so d = {2, 3, 4} with order {2,
    // 0, 1} gives {4, 2, 3}.
    std::vector<int> rd{d[order[0]], d[order[1]], d[order[2]]};
    std::vector<int> out(src.size());
    for (int a = 0; a < rd[0]; ++a)
        for (int b = 0; b < rd[1]; ++b)
            for (int c = 0; c < rd[2]; ++c) {
                int idx[3];
                // Writing each output index into the slot of its source axis undoes the
                // permutation, and src can then be read in its own row-major order.
                idx[order[0]] = a, idx[order[1]] = b, idx[order[2]] = c;
                out[(a * rd[1] + b) * rd[2] + c] = src[(idx[0] * d[1] + idx[1]) * d[2] + idx[2]];
            }
    return out;
}

TEST(Matrix3D, EveryPermutationMatchesNaivePermute)
{
    const std::vector<int> d{2, 3, 4};
    std::vector<int> src(24);
    std::iota(src.begin(), src.end(), 0);
    std::vector<int> order{0, 1, 2};
    do {
        int* arr = new int[24];
        std::copy(src.begin(), src.end(), arr);
        _CMatrixBase<int, 3> m(d, arr);
        auto t = m.transpose(order);
        ASSERT_EQ(t.dims, (std::vector<int>{d[order[0]], d[order[1]], d[order[2]]}));
        EXPECT_NE(t.elements(), m.elements());
        std::vector<int> got(t.elements(), t.elements() + 24);
        EXPECT_EQ(got, naive_permute(src, d, order)) << order[0] << order[1] << order[2];
        // The general walk gives the same as the direct swaps.
        std::vector<int> walked(24);
        // _transpose writes into storage supplied by the caller, which must already hold all 24
        // elements.
        m._transpose(order, t.dims, walked.data());
        EXPECT_EQ(walked, got);
    } while (std::next_permutation(order.begin(), order.end()));

    int* arr = new int[24];
    std::copy(src.begin(), src.end(), arr);
    _CMatrixBase<int, 3> m(d, arr);
    // The second order is the inverse of the first: {2, 3, 4} becomes {4, 2, 3} and then {2, 3, 4}
    // again.
    auto back = m.transpose({2, 0, 1}).transpose({1, 2, 0});
    EXPECT_EQ(back.dims, d);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), back.elements()));
    std::string out = captured([&] { m.transpose({0, 1, 2, 3}); });
    EXPECT_NE(out.find("transpose_order size(4) cannot more than 3 and less than 2"), std::string::npos);
    _CMatrixBase<int, 3> none({}, nullptr);
    EXPECT_EQ(none.elem_count, 0);
}

TEST(Matrix3D, BlobToMatrixIsChannelFirst)
{
    CDataBlob<short> b(3, 2, 2);
    // The digits of 100 * k + 10 * y + x spell out the position, so a swapped axis gives a visibly
    // wrong value; at(1, 0, 2) is 102.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 2; ++k) b.pixel(x, y)[k] = static_cast<short>(100 * k + 10 * y + x);
    auto m = blobToMatrix3D(b);
    EXPECT_EQ(m.dims, (std::vector<int>{2, 2, 3}));
    EXPECT_EQ(m.elem_size, 2);
    EXPECT_EQ(m.at(1, 0, 2), b.getElement(2, 0, 1));
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(m.at(k, y, x), b.getElement(x, y, k));
    // With no channels the matrix keeps the height and width in its dims but counts no elements.
    CDataBlob<float> zero(4, 3, 0);
    auto z = blobToMatrix3D(zero);
    EXPECT_EQ(z.dims, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(z.elem_count, 0);
}
