// 16-bit integer convolutions with exact 32-bit sums that wrap modulo 2^32.

#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "internal.h"

using namespace pictora_cnn_detail;

extern "C" {
// A non-zero value in either flag makes kernels_enabled() false. Neither flag selects an
// instruction set; g_level does that.
int g_use_avx2 = 0;
int g_use_neon = 0;
}

namespace {

// Products of two 16-bit values always fit in 32 bits; the sum wraps in unsigned arithmetic.
inline uint32_t dot16(const short* __restrict a, const short* __restrict b, int n)
{
    // The largest product, -32768 * -32768 = 2^30, fits in int32. Adding as uint32 matters because
    // overflow of a signed sum would be undefined. A count of zero or less gives 0.
    uint32_t s = 0;
    for (int i = 0; i < n; ++i) s += static_cast<uint32_t>(static_cast<int32_t>(a[i]) * static_cast<int32_t>(b[i]));
    return s;
}

// Adds one clipped window to four sums at once. in[r] points at the first input lane of row r, and
// off[r] is where that row starts in each filter, so all four filters share one set of offsets.
// The caller must zero acc first, and nr = 0 leaves it unchanged.
void window4_plain(const short* const* in, const int* off, int nr, int run, const short* const* f, uint32_t* acc)
{
    for (int r = 0; r < nr; ++r)
        for (int k = 0; k < 4; ++k) acc[k] += dot16(in[r], f[k] + off[r], run);
}

inline void window8_plain(const short* const* in, const int* off, int nr, int run, const short* const* f,
                          uint32_t* acc)
{
    window4_plain(in, off, nr, run, f, acc);
    window4_plain(in, off, nr, run, f + 4, acc + 4);
}

// ---- Packed dense kernels -------------------------------------------------------------------
// Filters are repacked per call into blocks of up to 16 output channels laid out as
// [tap][lane pair][channel][2]. One 32-bit broadcast of an input lane pair times one vector
// then gives the two-product sums of 8 output channels (pmaddwd), accumulated per channel:
// no horizontal sums. pmaddwd's only overflow (four times -32768) wraps to the same value
// modulo 2^32 as the exact sum, so every path gives identical results.

// One row of the clipped window: input offset (lanes, from a tile's first centre pixel) and
// where its taps start in the packed block.
struct Run {
    // May be negative, because it counts from the centre pixel. With K = 3 and pad = 1, an
    // unclipped window's first row starts at -rowStep - laneStep.
    ptrdiff_t in;
    const short* w;
};

inline int32_t load_pair(const short* p)
{
    // memcpy reads two lanes as one 32-bit value without any alignment or aliasing demand on p.
    // Both lanes are read even when the channel count is odd; the packed weight for the surplus
    // lane is zero, so its content has no effect on the sum.
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Stores the first nk of n sums (the channels of a block that exist).
inline void store_sums(int32_t* out, const int32_t* sums, int nk) { std::memcpy(out, sums, sizeof(int32_t) * nk); }

#if defined(__x86_64__) || defined(__i386__)
// NP output pixels x BW channels (8 or 16).
template <int NP, int BW>
__attribute__((target("avx2"))) void tile_avx2(const short* in, ptrdiff_t pstep, const Run* runs, int nr, int len,
                                              const int32_t* bias, int32_t* out, ptrdiff_t ostep, int nk)
{
    constexpr int NB = BW / 8;
    // One accumulator per pixel and group of eight channels. They start from the bias rather than
    // zero, so the stored values are finished outputs with no separate bias pass.
    __m256i acc[NP][NB];
    for (int b = 0; b < NB; ++b) {
        const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias + 8 * b));
        for (int p = 0; p < NP; ++p) acc[p][b] = bv;
    }
    for (int r = 0; r < nr; ++r) {
        const short* a = in + runs[r].in;
        const short* w = runs[r].w;
        // len counts lane pairs over all taps of the row. Neighbouring taps are adjacent both in
        // the input and in the block, so one loop crosses tap borders. Each step moves two input
        // lanes and 2 * BW weight lanes, one pair for every channel of the block.
        for (int i = 0; i < len; ++i, a += 2, w += 2 * BW) {
            __m256i wv[NB];
            // The aligned load holds because base is 32-byte aligned and blocks, taps and pairs
            // all advance by multiples of 16 lanes, which is 32 bytes. A layout with narrower
            // steps would fault here.
            for (int b = 0; b < NB; ++b) wv[b] = _mm256_load_si256(reinterpret_cast<const __m256i*>(w + 16 * b));
            for (int p = 0; p < NP; ++p) {
                const __m256i x = _mm256_set1_epi32(load_pair(a + p * pstep));
                for (int b = 0; b < NB; ++b) acc[p][b] = _mm256_add_epi32(acc[p][b], _mm256_madd_epi16(x, wv[b]));
            }
        }
    }
    for (int p = 0; p < NP; ++p) {
        int32_t* o = out + p * ostep;
        // A block with fewer real channels than BW goes through a temporary, so that only nk sums
        // reach the output. Storing full vectors would write past the pixel's channels, and for
        // the last pixel possibly past the blob.
        if (nk == BW) {
            for (int b = 0; b < NB; ++b) _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 8 * b), acc[p][b]);
        } else {
            alignas(32) int32_t t[BW];
            for (int b = 0; b < NB; ++b) _mm256_store_si256(reinterpret_cast<__m256i*>(t + 8 * b), acc[p][b]);
            store_sums(o, t, nk);
        }
    }
}

// NP output pixels x 8 channels; wstep lanes between the pairs of a run's taps (2 x block width).
template <int NP>
void tile_sse2(const short* in, ptrdiff_t pstep, const Run* runs, int nr, int len, int wstep, const int32_t* bias,
               int32_t* out, ptrdiff_t ostep, int nk)
{
    // Same scheme as tile_avx2 with two 4-lane vectors per pixel. It handles eight channels per
    // call, so a 16-wide block takes two calls, each skipping the other half's weights through
    // wstep: 32 lanes for a 16-wide block, 16 for an 8-wide one.
    __m128i acc[NP][2];
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bias));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bias + 4));
    for (int p = 0; p < NP; ++p) acc[p][0] = b0, acc[p][1] = b1;
    for (int r = 0; r < nr; ++r) {
        const short* a = in + runs[r].in;
        const short* w = runs[r].w;
        for (int i = 0; i < len; ++i, a += 2, w += wstep) {
            const __m128i w0 = _mm_load_si128(reinterpret_cast<const __m128i*>(w));
            const __m128i w1 = _mm_load_si128(reinterpret_cast<const __m128i*>(w + 8));
            for (int p = 0; p < NP; ++p) {
                const __m128i x = _mm_set1_epi32(load_pair(a + p * pstep));
                acc[p][0] = _mm_add_epi32(acc[p][0], _mm_madd_epi16(x, w0));
                acc[p][1] = _mm_add_epi32(acc[p][1], _mm_madd_epi16(x, w1));
            }
        }
    }
    for (int p = 0; p < NP; ++p) {
        int32_t* o = out + p * ostep;
        if (nk == 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), acc[p][0]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), acc[p][1]);
        } else {
            alignas(16) int32_t t[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(t), acc[p][0]);
            _mm_store_si128(reinterpret_cast<__m128i*>(t + 4), acc[p][1]);
            store_sums(o, t, nk);
        }
    }
}

// That makes 15 vector registers, one fewer than the 16 that x86-64 offers with AVX2; a larger
// tile would spill accumulators to memory inside the inner loop.
constexpr int kTileAvx2 = 6; // 6 pixels x 16 channels: 12 accumulators, 2 filter vectors, 1 input
constexpr int kTileSse2 = 6; // 6 pixels x 8 channels: 12 accumulators, 2 filter vectors, 1 input

using TileAvx2 = void (*)(const short*, ptrdiff_t, const Run*, int, int, const int32_t*, int32_t*, ptrdiff_t, int);
using TileSse2 = void (*)(const short*, ptrdiff_t, const Run*, int, int, int, const int32_t*, int32_t*, ptrdiff_t,
                          int);

// The pixel count is a template argument so the loops over pixels can be unrolled, and this maps
// the run-time count to the matching instance. np must be 1 to 6: the default case returns the
// 6-pixel tile, so raising kTileAvx2 needs new cases here.
template <int BW> TileAvx2 avx2_tile_for(int np)
{
    switch (np) {
    case 1: return tile_avx2<1, BW>;
    case 2: return tile_avx2<2, BW>;
    case 3: return tile_avx2<3, BW>;
    case 4: return tile_avx2<4, BW>;
    case 5: return tile_avx2<5, BW>;
    default: return tile_avx2<6, BW>;
    }
}

// The same rule ties these cases to kTileSse2. A row of 14 pixels runs as tiles of 6, 6 and 2.
TileSse2 sse2_tile_for(int np)
{
    switch (np) {
    case 1: return tile_sse2<1>;
    case 2: return tile_sse2<2>;
    case 3: return tile_sse2<3>;
    case 4: return tile_sse2<4>;
    case 5: return tile_sse2<5>;
    default: return tile_sse2<6>;
    }
}
#endif

// Filters of a dense layer in blocks of 16 output channels (8 for a last block of 8 or fewer),
// zero for channels past Cin and for filters flagged allZero (whose sums are then the bias alone).
struct PackedFilters {
    // Owns the memory. base points at the first 32-byte boundary inside it and must not be freed
    // or outlive it.
    std::unique_ptr<short[]> store;
    short* base = nullptr;
    int pairs = 0; // lane pairs per tap
    int taps = 0;
    std::vector<int> first, width; // per block: first output channel and block width
    std::vector<size_t> offset;    // per block, in lanes from base
    std::vector<int32_t> bias;     // bias terms, 16 per block (zero past Cout)

    // Taps are numbered row by row, t = r * K + column. Example with K = 3, pairs = 8 and 24
    // output channels: block 0 is 16 wide and takes 9 * 8 * 2 * 16 = 2304 lanes, so tap 2 of the
    // 8-wide block 1 starts at 2304 + 2 * 8 * 2 * 8 = 2560.
    const short* tap(int b, int t) const { return base + offset[b] + static_cast<size_t>(t) * pairs * 2 * width[b]; }
};

void pack_filters(const Filters<short>* f, int cout, int K, int pairs, const int32_t* bt, const std::vector<char>& zero,
                  int cin, PackedFilters* pk)
{
    pk->pairs = pairs;
    pk->taps = K * K;
    size_t total = 0;
    for (int k0 = 0; k0 < cout; k0 += 16) {
        // With 20 outputs the blocks are 16 and 8 wide, the second holding 4 real channels. With
        // 28 the second has 12 left and is 16 wide, with 4 zero channels.
        const int bw = cout - k0 <= 8 ? 8 : 16;
        pk->first.push_back(k0);
        pk->width.push_back(bw);
        pk->offset.push_back(total);
        total += static_cast<size_t>(pk->taps) * pairs * 2 * bw;
    }
    // The 16 extra lanes leave room for moving base forward to a 32-byte boundary, which takes at
    // most 15 steps of one short.
    pk->store.reset(new short[total + 16]); // every entry is written below
    pk->base = pk->store.get();
    while (reinterpret_cast<uintptr_t>(pk->base) % 32) ++pk->base;
    // Sixteen entries are kept even for an 8-wide block, so block b starts at b * 16, and entry b
    // * 16 + j belongs to output k0 + j. The tiles load whole vectors from here, which is why the
    // unused entries must exist.
    pk->bias.assign(pk->first.size() * 16, 0);
    const int P = f->weights[0]->lanes();
    const int full = cin / 2; // pairs with both lanes real; an odd Cin leaves one half pair
    for (size_t b = 0; b < pk->first.size(); ++b) {
        const int k0 = pk->first[b], bw = pk->width[b];
        const CDataBlob<short>* fb[16];
        for (int j = 0; j < bw; ++j) {
            const int k = k0 + j;
            // A null pointer stands for a channel past Cout or an all-zero filter, and its weights
            // are packed as zeros. The bias below is still copied for a flagged filter, so its
            // output becomes the bias alone.
            fb[j] = k < cout && !zero[k] ? f->weights[k] : nullptr;
            if (k < cout) pk->bias[b * 16 + j] = bt[k];
        }
        for (int t = 0; t < pk->taps; ++t) {
            // The block is viewed as 32-bit units, one per lane pair, so a pair moves as a single
            // value and channel j of pair i sits at index i * bw + j.
            int32_t* dst = reinterpret_cast<int32_t*>(const_cast<short*>(pk->tap(static_cast<int>(b), t)));
            for (int j0 = 0; j0 < bw; j0 += 4) {
                const short* src[4];
                bool live = true;
                for (int j = 0; j < 4; ++j) {
                    // Filter data is read as taps of P lanes laid end to end. live stays true only
                    // if all four filters are present, since the vector path below loads from each
                    // of them.
                    src[j] = fb[j0 + j] ? fb[j0 + j]->data + static_cast<ptrdiff_t>(t) * P : nullptr;
                    live = live && src[j];
                }
                // i is shared by both loops: the vector loop stops before the first group of four
                // that is not made wholly of real pairs, and the scalar loop continues from there.
                int i = 0;
#if defined(__x86_64__) || defined(__i386__)
                // Four pairs of four filters at a time: a 4 x 4 transpose of 32-bit pairs.
                for (; live && i + 4 <= full; i += 4) {
                    __m128i r[4];
                    for (int j = 0; j < 4; ++j) r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[j] + 2 * i));
                    // After these unpacks a holds pairs 0 and 1 of filters 0 and 1, and c the same
                    // pairs of filters 2 and 3. Joining their low halves gives pair 0 of all four
                    // filters in channel order, and joining the high halves gives pair 1; e and g
                    // do the same for pairs 2 and 3.
                    const __m128i a = _mm_unpacklo_epi32(r[0], r[1]), c = _mm_unpacklo_epi32(r[2], r[3]);
                    const __m128i e = _mm_unpackhi_epi32(r[0], r[1]), g = _mm_unpackhi_epi32(r[2], r[3]);
                    int32_t* d = dst + static_cast<ptrdiff_t>(i) * bw + j0;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi64(a, c));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + bw), _mm_unpackhi_epi64(a, c));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * bw), _mm_unpacklo_epi64(e, g));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * bw), _mm_unpackhi_epi64(e, g));
                }
#endif
                for (; i < pairs; ++i)
                    for (int j = 0; j < 4; ++j) {
                        // With 5 input channels full is 2: pairs 0 and 1 are copied whole, pair 2
                        // takes lane 4 and a zero, and later pairs are zero. The cast through
                        // uint16_t stops a negative weight from sign-extending into the other
                        // half; -1 must become 0x0000FFFF, the pair (-1, 0).
                        int32_t v = 0;
                        if (src[j] && i < full) v = load_pair(src[j] + 2 * i);
                        else if (src[j] && 2 * i < cin) v = static_cast<int32_t>(static_cast<uint16_t>(src[j][2 * i]));
                        dst[static_cast<ptrdiff_t>(i) * bw + j0 + j] = v;
                    }
            }
        }
    }
}

// npix outputs along a row or down a column: centres from in (pstep lanes apart), sums to out
// (ostep lanes apart), all windows using filter columns t0..t1 and rows r0..r1 (rowStep input
// lanes between rows, laneStep between pixels).
void packed_segment(const PackedFilters& pk, int level, const short* in, ptrdiff_t pstep, ptrdiff_t rowStep,
                    ptrdiff_t laneStep, int K, int pad, int r0, int r1, int t0, int t1, int npix, int32_t* out,
                    ptrdiff_t ostep, int cout)
{
    // Clipped columns shorten the run instead of being padded with zeros, so no input outside the
    // blob is read.
    const int len = (t1 - t0 + 1) * pk.pairs;
    // Holds one entry per window row. The filters that reach this function have at most 5 rows, so
    // a K above 8 would need larger arrays here and in the half-block loop.
    Run runs[8];
    for (size_t b = 0; b < pk.first.size(); ++b) {
        // For the top-left pixel of a 3x3, pad 1 layer r0 = t0 = 1, so the runs are input offset 0
        // with tap 4 and input offset rowStep with tap 7, each two taps long.
        const int k0 = pk.first[b], bw = pk.width[b], nk = std::min(bw, cout - k0);
        int nr = 0;
        for (int r = r0; r <= r1; ++r, ++nr)
            runs[nr] = {(r - pad) * rowStep + (t0 - pad) * laneStep, pk.tap(static_cast<int>(b), r * K + t0)};
        const int32_t* bias = pk.bias.data() + b * 16;
#if defined(__x86_64__) || defined(__i386__)
        // Blocks form the outer loop and pixels the inner one, so one block's weights are reused
        // for the whole segment before the next block is touched.
        if (level >= 2) {
            for (int x = 0; x < npix; x += kTileAvx2) {
                const int np = std::min(kTileAvx2, npix - x);
                auto tile = bw == 16 ? avx2_tile_for<16>(np) : avx2_tile_for<8>(np);
                tile(in + x * pstep, pstep, runs, nr, len, bias, out + x * ostep + k0, ostep, nk);
            }
            continue;
        }
        // Goes through a block in halves of eight channels. Half h starts 16 * h lanes into each
        // pair's weights, because a channel takes two lanes, and 8 * h entries into the bias and
        // the output.
        for (int h = 0; h * 8 < nk; ++h) {
            Run hr[8];
            for (int r = 0; r < nr; ++r) hr[r] = {runs[r].in, runs[r].w + 16 * h};
            for (int x = 0; x < npix; x += kTileSse2) {
                const int np = std::min(kTileSse2, npix - x);
                sse2_tile_for(np)(in + x * pstep, pstep, hr, nr, len, 2 * bw, bias + 8 * h,
                                  out + x * ostep + k0 + 8 * h, ostep, std::min(8, nk - 8 * h));
            }
        }
#else
        (void)level, (void)in, (void)pstep, (void)out, (void)ostep, (void)len, (void)nk, (void)bias;
#endif
    }
}

// Dense K x K convolution (pad, stride) over the packed filters, windows clipped at the edges.
void packed_dense(const CDataBlob<short>* in, const Filters<short>* f, CDataBlob<int>* out, int K, int pad,
                  int stride, const int32_t* bt, const std::vector<char>& zero, int level)
{
    // Packs the filters once, then covers the output with segments whose pixels share one
    // clipping, so packed_segment needs no edge test per pixel. The caller must already have sized
    // out and filled bt.
    const int W = in->width, H = in->height, P = in->lanes(), cout = out->channels;
    const int Wo = out->width, Ho = out->height;
    // Several taps of one filter row form one run only when a tap holds all P lanes.
    const int pairs = K == 1 ? (in->channels + 1) / 2 : P / 2;
    // A 1x1 window has a single tap, so only the pairs holding real channels are needed. With 5
    // channels that is 3 pairs, however many spare lanes each pixel has.
    PackedFilters pk;
    pack_filters(f, cout, K, pairs, bt, zero, in->channels, &pk);
    const ptrdiff_t ostep = out->lanes(), pstep = static_cast<ptrdiff_t>(stride) * P;
    if (K == 1 && stride == 1) { // the whole blob is one row of pixels, taken in chunks that stay in cache
        // A chunk of 96 is 16 full tiles of 6 pixels, so only the last chunk can end in a narrower
        // tile. Treating the blob as one row relies on pixels following each other P lanes apart
        // across row ends, on the output side as well.
        const ptrdiff_t n = static_cast<ptrdiff_t>(W) * H, chunk = 96;
        for (ptrdiff_t i = 0; i < n; i += chunk)
            packed_segment(pk, level, in->data + i * P, P, 0, 0, 1, 0, 0, 0, 0, 0, static_cast<int>(std::min(chunk, n - i)),
                           out->data + i * ostep, ostep, cout);
        return;
    }
    // Output columns (rows) whose windows lie wholly inside the input: xa <= xo < xb (ya <= yo < yb).
    auto inner = [&](int n, int no, int* a, int* b) {
        *a = std::min((pad + stride - 1) / stride, no);
        *b = n - K + pad >= 0 ? std::max(*a, std::min((n - K + pad) / stride + 1, no)) : *a;
    };
    // Worked example for K = 3, pad = 1, stride = 2: W = 10 gives 5 columns, xa = 1 and xb = 5, as
    // the last centre 8 sees columns 7 to 9. W = 9 also gives 5 columns but xb = 4, because the
    // last window would reach column 9. If the input is too small for any full window, b equals a
    // and the inner range is empty.
    int xa, xb, ya, yb;
    inner(W, Wo, &xa, &xb);
    inner(H, Ho, &ya, &yb);
    const ptrdiff_t rowStep = static_cast<ptrdiff_t>(W) * P;
    // n outputs from (xo, yo) along the row, or down the column; all share one clipped window.
    auto segment = [&](int xo, int yo, int n, bool down) {
        // The window is clipped for the first output only and applied to all n. With W = 10, K =
        // 5, pad = 2 and x = 9, t0 is 0 and t1 is 2, which are input columns 7 to 9.
        const int x = stride * xo, y = stride * yo;
        const int t0 = std::max(0, pad - x), t1 = std::min(K - 1, W - 1 - x + pad);
        const int r0 = std::max(0, pad - y), r1 = std::min(K - 1, H - 1 - y + pad);
        // Passes the centre pixel, from which the run offsets reach back up to pad pixels. Going
        // down a column, the input step is stride whole rows and the output step one output row;
        // the window's own row and lane steps stay the same.
        packed_segment(pk, level, in->pixel(x, y), down ? stride * rowStep : pstep, rowStep, P, K, pad, r0, r1, t0, t1,
                       n, out->pixel(xo, yo), down ? Wo * ostep : ostep, cout);
    };
    // An edge row does its edge columns pixel by pixel, since corners differ in clipping. An inner
    // row does just its middle part here and leaves its edge columns to the pass below, so each
    // output is written exactly once.
    for (int yo = 0; yo < Ho; ++yo) {
        const bool edgeRow = yo < ya || yo >= yb;
        for (int xo = 0; xo < xa && edgeRow; ++xo) segment(xo, yo, 1, false);
        if (xb > xa) segment(xa, yo, xb - xa, false);
        for (int xo = xb; xo < Wo && edgeRow; ++xo) segment(xo, yo, 1, false);
    }
    // The edge columns of the inner rows, each as one run down the column.
    if (yb > ya) {
        // Inner rows have no vertical clipping, so a fixed column keeps the same window from ya to
        // yb and can go through the wide tiles.
        for (int xo = 0; xo < xa; ++xo) segment(xo, ya, yb - ya, true);
        for (int xo = xb; xo < Wo; ++xo) segment(xo, ya, yb - ya, true);
    }
}

int best_level()
{
#if defined(__x86_64__) || defined(__i386__)
    // g_level's initialiser calls this during static initialisation, so the CPU feature data is
    // set up explicitly before being queried. Level 1 is returned without a test, which makes SSE2
    // the minimum on x86.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? 2 : 1;
#else
    return 0;
#endif
}

// 0 selects the plain loops, 1 the SSE2 tiles and 2 the AVX2 tiles. It is an ordinary global
// without locking, so it must not be changed while another thread runs a convolution.
int g_level = std::min(2, best_level());

// Adding in uint32 gives the wrapped result that a signed addition would leave undefined on
// overflow.
inline int32_t wrap_add(uint32_t acc, int32_t bias) { return static_cast<int32_t>(acc + static_cast<uint32_t>(bias)); }
inline int32_t wrap_mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Ordinary connects every input channel to every output, Group4 takes four input channels per
// group, and Depthwise takes one. convolutionInt16 decides which applies.
enum class Mode { Ordinary, Group4, Depthwise };

int output_channels(const Filters<short>* f, Mode mode, int cin)
{
    // A grouped layer stores just the filters of one group slot, each blob holding the weights for
    // all groups. With 8 groups and 2 filters per group there are 2 blobs but 16 outputs.
    const int nf = static_cast<int>(f->weights.size());
    if (mode == Mode::Ordinary) return nf;
    (void)cin;
    return f->group_num * f->filter_num_per_group;
}

// Bias-term table: room for every entry the scale step writes (filters x units), at least Cout.
std::vector<int32_t> bias_table(const CDataBlob<short>* in, const Filters<short>* f, int cout)
{
    // conv_output_scale_bias writes at j + filters * unit, which can exceed Cout. Two filters over
    // 32 channels reserve 64 entries even if only 16 outputs exist. Zero filling makes an entry
    // that is not written act as no bias.
    const size_t units = static_cast<size_t>(std::max(in->channels, 1));
    return std::vector<int32_t>(std::max<size_t>(std::max(cout, 0), f->weights.size() * units), 0);
}

// Asked by the dense, 1x1, linear and transposed kernels after scale and bias are set. When it is
// false they return true without writing any sums. The grouped and depthwise kernels do not ask.
bool kernels_enabled() { return g_use_avx2 == 0 && g_use_neon == 0; }

// Filter data pointers padded to a multiple of four (repeating the last) and allZero flags.
void filter_tables(const Filters<short>* f, int cout, std::vector<const short*>* fd, std::vector<char>* zero)
{
    // Rounds up to a multiple of eight, because window8_plain reads eight pointers per call. With
    // 10 outputs the table has 16 entries, the last six repeating filter 9; their sums are
    // computed but not stored.
    const int padded = (cout + 7) / 8 * 8;
    fd->resize(padded);
    zero->resize(cout);
    for (int k = 0; k < padded; ++k) (*fd)[k] = f->weights[std::min(k, cout - 1)]->data;
    for (int k = 0; k < cout; ++k) (*zero)[k] = f->weights[k]->allZero;
}

// Dense K x K convolution with the window clipped at the input's edges.
bool dense_conv(const CDataBlob<short>* in, const Filters<short>* f, CDataBlob<int>* out, int K, int pad, int stride)
{
    const int cout = out->channels;
    std::vector<int32_t> bt = bias_table(in, f, cout);
    // Runs before any sum is formed, since it fills both the bias terms used below and the
    // output's scale. It fails if a filter has too few scales or biases.
    if (conv_output_scale_bias(in, f, out, bt.data()) != 0) return false;
    if (!kernels_enabled()) return true;
    const int W = in->width, H = in->height, P = in->lanes();
    std::vector<const short*> fd;
    std::vector<char> zero;
    filter_tables(f, cout, &fd, &zero);
    // The plain loops below serve level 0 and give the same sums without packing.
    if (g_level >= 1) {
        packed_dense(in, f, out, K, pad, stride, bt.data(), zero, g_level);
        return true;
    }
    for (int yo = 0; yo < out->height; ++yo)
        for (int xo = 0; xo < out->width; ++xo) {
            int* o = out->pixel(xo, yo);
            const int x = stride * xo, y = stride * yo;
            // At x = 0 with K = 3 and pad = 1 the window starts at column -1, so x0 = 0, x1 = 1
            // and t0 = 1: filter column 0 is skipped and the run covers two pixels.
            const int x0 = std::max(x - pad, 0), x1 = std::min(x - pad + K - 1, W - 1);
            const int t0 = x0 - (x - pad);
            // Counts all P lanes of each pixel, so a row of the window is one unbroken dot
            // product. Spare lanes are included, which is correct only while the filters hold
            // zeros there.
            const int run = (x1 - x0 + 1) * P;
            // The rows of the clipped window and where each starts in a filter.
            const short* ins[5];
            // Five rows is the largest window passed in. Both arrays must grow if a bigger filter
            // is added.
            int off[5];
            int nr = 0;
            if (run > 0)
                for (int r = 0; r < K; ++r) {
                    const int iy = y - pad + r;
                    if (iy < 0 || iy >= H) continue;
                    ins[nr] = in->pixel(x0, iy);
                    off[nr] = (r * K + t0) * P;
                    ++nr;
                }
            for (int k0 = 0; k0 < cout; k0 += 8) {
                const int nk = std::min(8, cout - k0);
                uint32_t acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
                window8_plain(ins, off, nr, run, fd.data() + k0, acc);
                // The sum is discarded for a filter flagged allZero, so the flag alone decides
                // that the output is the bias. Stopping at nk drops the sums of the repeated
                // filters.
                for (int j = 0; j < nk; ++j) o[k0 + j] = zero[k0 + j] ? bt[k0 + j] : wrap_add(acc[j], bt[k0 + j]);
            }
        }
    return true;
}

// Grouped 3x3 (or whole-input) sums over lanes 4i..4i+3 for every group i and filter k.
bool group4_conv(const CDataBlob<short>* in, const Filters<short>* f, CDataBlob<int>* out, bool wholeInput)
{
    const int cout = out->channels;
    std::vector<int32_t> bt = bias_table(in, f, cout);
    if (conv_output_scale_bias(in, f, out, bt.data()) != 0) return false;
    const int W = in->width, H = in->height;
    const int G = f->group_num, F = f->filter_num_per_group, s = f->stride;
    for (int yo = 0; yo < out->height; ++yo)
        for (int xo = 0; xo < out->width; ++xo) {
            int* o = out->pixel(xo, yo);
            // The two cases differ in how filter coordinates are found. A whole-input filter is
            // indexed by the input position itself; a 3x3 filter is indexed relative to the
            // centre, so at x = 0 columns 0 and 1 meet filter columns 1 and 2.
            int cx0, cx1, cy0, cy1, x, y;
            if (wholeInput) {
                cx0 = 0, cx1 = W - 1, cy0 = 0, cy1 = H - 1, x = 0, y = 0;
            } else {
                x = s * xo, y = s * yo;
                cx0 = std::max(x - 1, 0), cx1 = std::min(x + 1, W - 1);
                cy0 = std::max(y - 1, 0), cy1 = std::min(y + 1, H - 1);
            }
            for (int i = 0; i < G; ++i)
                for (int k = 0; k < F; ++k) {
                    const CDataBlob<short>* fb = f->weights[k];
                    uint32_t acc = 0;
                    for (int iy = cy0; iy <= cy1; ++iy)
                        for (int ix = cx0; ix <= cx1; ++ix) {
                            const int tx = wholeInput ? ix : ix - x + 1;
                            const int ty = wholeInput ? iy : iy - y + 1;
                            // Input and filter are both read at lane 4 * i, because each filter
                            // blob is as deep as the input and holds every group's weights.
                            acc += dot16(in->pixel(ix, iy) + 4 * i, fb->pixel(tx, ty) + 4 * i, 4);
                        }
                    // Outputs are ordered by group, then filter, the same order as the bias terms.
                    // With F = 2, filter 1 of group 3 reads channels 12 to 15 and writes channel
                    // 7.
                    o[i * F + k] = wrap_add(acc, bt[i * F + k]);
                }
        }
    return true;
}

// Depthwise 3x3 (or whole-input): every channel against the same channel of filter blob 0.
bool depthwise_conv(const CDataBlob<short>* in, const Filters<short>* f, CDataBlob<int>* out, bool wholeInput)
{
    const int cout = out->channels;
    std::vector<int32_t> bt = bias_table(in, f, cout);
    if (conv_output_scale_bias(in, f, out, bt.data()) != 0) return false;
    const int W = in->width, H = in->height, C = in->channels, s = f->stride;
    const CDataBlob<short>* fb = f->weights[0];
    // One running sum per channel, allocated once and cleared for each output pixel.
    std::vector<uint32_t> acc(C > 0 ? C : 0);
    for (int yo = 0; yo < out->height; ++yo)
        for (int xo = 0; xo < out->width; ++xo) {
            std::fill(acc.begin(), acc.end(), 0u);
            int cx0, cx1, cy0, cy1, x = 0, y = 0;
            if (wholeInput) {
                cx0 = 0, cx1 = W - 1, cy0 = 0, cy1 = H - 1;
            } else {
                x = s * xo, y = s * yo;
                cx0 = std::max(x - 1, 0), cx1 = std::min(x + 1, W - 1);
                cy0 = std::max(y - 1, 0), cy1 = std::min(y + 1, H - 1);
            }
            for (int iy = cy0; iy <= cy1; ++iy)
                for (int ix = cx0; ix <= cx1; ++ix) {
                    const short* a = in->pixel(ix, iy);
                    const short* b = wholeInput ? fb->pixel(ix, iy) : fb->pixel(ix - x + 1, iy - y + 1);
                    for (int ch = 0; ch < C; ++ch)
                        acc[ch] += static_cast<uint32_t>(static_cast<int32_t>(a[ch]) * static_cast<int32_t>(b[ch]));
                }
            int* o = out->pixel(xo, yo);
            // Writes C values, so the output must have at least as many channels as the input.
            // convolutionInt16 ensures this by demanding one filter per group in depthwise mode.
            for (int ch = 0; ch < C; ++ch) o[ch] = wrap_add(acc[ch], bt[ch]);
        }
    return true;
}

} // namespace

// Derives the scale of the sums and the per-output bias terms. Each kernel here calls it before
// computing. Everything that can return -1 is tested before output or bias_terms is written, so a
// failure leaves both unchanged.
int conv_output_scale_bias(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output,
                           int32_t* bias_terms)
{
    const int g = filters->group_num > 0 ? filters->group_num : 1;
    const int nf = static_cast<int>(filters->weights.size());
    if (nf == 0) return -1;
    // Channels per unit: all of them for an ungrouped layer, four for Group4 and one for
    // depthwise. The input's scales and biases are then split into n units of this size.
    const int u = filters->weights[0]->channels / g;
    std::vector<float> s_in;
    std::vector<int> b_in;
    const int n = channel_scale_bias_decomposition(input, u, &s_in, &b_in);
    if (n < 0) return -1;
    for (int j = 0; j < nf; ++j) {
        const auto* fb = filters->weights[j];
        if (static_cast<int>(fb->scale.size()) < n || static_cast<int>(fb->bias.size()) < n) {
            CNN_LOG("filter %d has %d scales for %d channel units\n", j, static_cast<int>(fb->scale.size()), n);
            return -1;
        }
    }
    if (!filters->perchannel_quant_flag) {
        // A sum adds products of an input and a weight, so its scale is the product of both
        // scales: 32 and 64 give 2048. Filter 0 speaks for the whole layer here, and the scales of
        // the other filters are not read.
        const float s = s_in[0] * filters->weights[0]->scale[0];
        output->scale.assign(1, s);
        output->bias.assign(1, round_scale(s));
        output->quant_channel_strategy.clear();
    } else {
        output->scale.assign(static_cast<size_t>(nf) * n, 0.0f);
        output->bias.assign(static_cast<size_t>(nf) * n, 0);
        for (int j = 0; j < nf; ++j)
            for (int i = 0; i < n; ++i) {
                // Filters vary fastest in the index j + nf * i. With 2 filters, filter 1 of unit 3
                // lands at 7, which matches the output channel group4_conv writes.
                const float s = s_in[i] * filters->weights[j]->scale[i];
                output->scale[j + nf * i] = s;
                output->bias[j + nf * i] = round_scale(s);
            }
        output->quant_channel_strategy.assign(1, -1);
    }
    // The bias terms are needed in both quantisation modes. The product wraps like the sums it is
    // later added to.
    for (int j = 0; j < nf; ++j)
        for (int i = 0; i < n; ++i) bias_terms[j + nf * i] = wrap_mul(filters->weights[j]->bias[i], b_in[i]);
    return 0;
}

// Needs an output already created with the input's width and height, because the plain loops run
// over the output and read the input at the same position.
bool convolution1x1P0S1Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    const int cout = output->channels;
    std::vector<int32_t> bt = bias_table(input, filters, cout);
    if (conv_output_scale_bias(input, filters, output, bt.data()) != 0) return false;
    if (!kernels_enabled()) return true;
    // Filter spare lanes are zero, so whole pixels give the sum over the real channels.
    const int lanes = std::min(input->lanes(), filters->weights[0]->lanes());
    std::vector<const short*> fd;
    std::vector<char> zero;
    filter_tables(filters, cout, &fd, &zero);
    if (g_level >= 1) {
        packed_dense(input, filters, output, 1, 0, 1, bt.data(), zero, g_level);
        return true;
    }
    for (int y = 0; y < output->height; ++y)
        for (int x = 0; x < output->width; ++x) {
            const short* a = input->pixel(x, y);
            int* o = output->pixel(x, y);
            // A single pixel is handed over as a window of one row starting at offset 0, hence the
            // addresses of two scalars in place of arrays.
            const int zeroOffset = 0;
            for (int k0 = 0; k0 < cout; k0 += 8) {
                const int nk = std::min(8, cout - k0);
                uint32_t acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
                window8_plain(&a, &zeroOffset, 1, lanes, fd.data() + k0, acc);
                for (int j = 0; j < nk; ++j) o[k0 + j] = zero[k0 + j] ? bt[k0 + j] : wrap_add(acc[j], bt[k0 + j]);
            }
        }
    return true;
}

bool convolution3x3P0Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    // The padding is fixed at 1 here, whatever filters->pad holds. convolutionInt16 lets only pad
    // 1 with stride 1 or 2 through.
    return dense_conv(input, filters, output, 3, 1, filters->stride);
}

bool convolution5x5P2Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    // Padding is fixed at 2, which keeps the output the size of the input at the one stride
    // convolutionInt16 accepts, 1.
    return dense_conv(input, filters, output, 5, 2, filters->stride);
}

bool group4_convolution3x3P1Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    return group4_conv(input, filters, output, false);
}

bool deepwise_convolution3x3P1Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    return depthwise_conv(input, filters, output, false);
}

bool deepwise_convolution_adaptive_int16(const CDataBlob<short>* input, const Filters<short>* filters,
                                         CDataBlob<int>* output)
{
    // The window is the whole input, so stride and pad are ignored and each channel yields one
    // sum.
    return depthwise_conv(input, filters, output, true);
}

bool group4_adaptive_convolutionInt16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    // The size test matters because group4_conv indexes the filter with input coordinates in
    // whole-input mode. A smaller filter would be read outside its data.
    const auto* fb = filters->weights.empty() ? nullptr : filters->weights[0];
    if (!fb || fb->channels != input->channels || fb->width != input->width || fb->height != input->height) {
        CNN_LOG(": The filters size is not same with inputData .\n");
        return false;
    }
    return group4_conv(input, filters, output, true);
}

bool LinearInt16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    const auto* f0 = filters->weights.empty() ? nullptr : filters->weights[0];
    if (!f0 || f0->channels != input->channels || f0->width != input->width || f0->height != input->height) {
        CNN_LOG(": The filters size is not same with inputData .\n");
        return false;
    }
    // The count comes from the filters, not from the output, so extra output channels are left
    // untouched. Unlike convolutionInt16, this function does not create the output; the caller
    // must supply one with room for cout values.
    const int cout = static_cast<int>(filters->weights.size());
    if (!output->data || output->width < 1 || output->height < 1 || output->channels < cout) {
        CNN_LOG(": The size of the output is not correct. ( %d, %d)\n", output->width, output->height);
        return false;
    }
    std::vector<int32_t> bt = bias_table(input, filters, cout);
    if (conv_output_scale_bias(input, filters, output, bt.data()) != 0) return false;
    if (!kernels_enabled()) return true;
    int* o = output->data;
    for (int k = 0; k < cout; ++k) {
        const CDataBlob<short>* fb = filters->weights[k];
        if (fb->allZero) {
            o[k] = bt[k];
            continue;
        }
        uint32_t acc = 0;
        // One filter covers the whole input and gives one number. Only the real channels are
        // summed, so spare lanes do not matter here.
        for (int y = 0; y < input->height; ++y)
            for (int x = 0; x < input->width; ++x) acc += dot16(input->pixel(x, y), fb->pixel(x, y), input->channels);
        o[k] = wrap_add(acc, bt[k]);
    }
    return true;
}

bool trans_convolution5x5Int16(const CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    const int cout = output->channels;
    std::vector<int32_t> bt = bias_table(input, filters, cout);
    if (conv_output_scale_bias(input, filters, output, bt.data()) != 0) return false;
    if (!kernels_enabled()) return true;
    const int W = input->width, H = input->height, P = input->lanes();
    const int s = filters->stride, p = filters->pad;
    // Size of the enlarged grid on which input pixels sit s apart behind a border of p. It is
    // computed in 64 bits so the limit test itself cannot overflow.
    const int64_t mw64 = static_cast<int64_t>(W) * s + 2 * p, mh64 = static_cast<int64_t>(H) * s + 2 * p;
    if (mw64 <= 0 || mh64 <= 0 || mw64 * mh64 > INT32_MAX) return false;
    const int Mw = static_cast<int>(mw64), Mh = static_cast<int>(mh64);
    // Each grid cell holds the index of its input pixel, or -1 for a gap. With W = 4, s = 2 and p
    // = 2 the grid is 12 wide and the inputs sit at columns 2, 4, 6 and 8.
    std::vector<int32_t> map(static_cast<size_t>(Mw) * Mh, -1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int mx = p + s * x, my = p + s * y;
            if (mx >= 0 && mx < Mw && my >= 0 && my < Mh) map[static_cast<size_t>(my) * Mw + mx] = y * W + x;
        }
    for (int yo = 0; yo < output->height; ++yo)
        for (int xo = 0; xo < output->width; ++xo) {
            int* o = output->pixel(xo, yo);
            for (int k = 0; k < cout; ++k) {
                const CDataBlob<short>* fb = filters->weights[k];
                uint32_t acc = 0;
                for (int r = 0; r < 5; ++r) {
                    // The window starts at the output position itself. In that example output
                    // column 0 covers cells 0 to 4 and meets inputs 0 and 1 at filter columns 2
                    // and 4, while column 1 meets the same inputs at filter columns 1 and 3. The
                    // filter is applied as stored, without flipping.
                    const int my = yo + r;
                    if (my >= Mh) break;
                    for (int t = 0; t < 5; ++t) {
                        const int mx = xo + t;
                        if (mx >= Mw) break;
                        const int m = map[static_cast<size_t>(my) * Mw + mx];
                        if (m < 0) continue;
                        // Undoes the index y * W + x. Gaps are skipped above because they would
                        // contribute zero.
                        acc += dot16(input->pixel(m % W, m / W), fb->pixel(t, r), P);
                    }
                }
                o[k] = wrap_add(acc, bt[k]);
            }
        }
    return true;
}

// Checks the layer, picks a kernel and the output size, creates the output and only then runs the
// kernel. The kernels repeat few of these checks, so a new one must have its conditions tested
// here.
bool convolutionInt16(CDataBlob<short>* input, const Filters<short>* filters, CDataBlob<int>* output)
{
    if (!input || !input->data) {
        CNN_LOG(": The input data is null .\n");
        return false;
    }
    if (!filters || filters->weights.empty() || !filters->weights[0]) {
        CNN_LOG(": There is not filters .\n");
        return false;
    }
    if (!output) return false;
    const int g = filters->group_num, cin = input->channels;
    Mode mode;
    // The order matters: a 4-channel input with one group also satisfies g * 4 == cin but has to
    // be treated as an ordinary convolution. 16 channels in 8 groups fit no case and are refused.
    if (g == 1) mode = Mode::Ordinary;
    else if (g * 4 == cin) mode = Mode::Group4;
    else if (g == cin && g > 0) mode = Mode::Depthwise;
    else {
        CNN_LOG("group num :%d, input chnnel :%d. not match\n", g, cin);
        return false;
    }
    const int cout = output_channels(filters, mode, cin);
    const CDataBlob<short>* f0 = filters->weights[0];
    // Once all filters match filter 0, the kernels can take sizes and lane counts from weights[0]
    // alone. This loop also rejects null entries.
    for (size_t i = 1; i < filters->weights.size(); ++i) {
        const auto* fb = filters->weights[i];
        if (!fb || fb->width != f0->width || fb->height != f0->height || fb->channels != f0->channels) {
            CNN_LOG(": The filters must be the same size.\n");
            return false;
        }
    }
    // Applies to grouped layers too, as their filter blobs carry the weights of all groups side by
    // side.
    if (f0->channels != cin) {
        CNN_LOG(":The number of channels of filters must be the same with the input data. %d vs %d\n", f0->channels,
                cin);
        return false;
    }
    const int W = input->width, H = input->height, nf = static_cast<int>(filters->weights.size());
    const int fw = f0->width, fh = f0->height;
    const int stride = filters->stride, pad = filters->pad;
    bool (*kernel)(const CDataBlob<short>*, const Filters<short>*, CDataBlob<int>*) = nullptr;
    int ow = 0, oh = 0;
    // Kernels that read one filter blob per output channel need as many blobs as outputs.
    auto onePerOutput = [&]() {
        // Also turns away grouped layers: 8 groups of 2 filters have 2 blobs for 16 outputs.
        // Without this the kernel would read past the end of weights.
        if (nf < cout) {
            CNN_LOG_FN("convolutionInt16", ": This filter size needs one filter per output channel (%d vs %d).\n", nf, cout);
            return false;
        }
        return true;
    };
    // Tested first, because a transposed 5x5 filter would otherwise match the plain 5x5 branch.
    if (filters->trans_flag) {
        if (fw != 5 || fh != 5 || stride != 2 || pad != 2) {
            CNN_LOG(": Transposed convolution supports 5x5 filters with stride=2 and pad=2 only.\n");
            return false;
        }
        if (!onePerOutput()) return false;
        kernel = trans_convolution5x5Int16;
        ow = 2 * W, oh = 2 * H;
    } else if (fw == W && fh == H && pad == 0 && g != 1) {
        // Comes before the fixed sizes, so a grouped 3x3 filter with pad 0 on a 3x3 input gives a
        // single output pixel. The same filter with pad 1 falls through to the 3x3 branch.
        ow = oh = 1;
        if (mode == Mode::Depthwise) {
            // depthwise_conv reads only filter blob 0, so a second filter per group would have no
            // weights behind its outputs.
            if (filters->filter_num_per_group != 1) {
                CNN_LOG(": Depthwise convolution needs one filter per group.\n");
                return false;
            }
            kernel = deepwise_convolution_adaptive_int16;
        } else {
            kernel = group4_adaptive_convolutionInt16;
        }
    } else if (fw == 1 && fh == 1) {
        if (stride != 1) {
            CNN_LOG(": Onle stride = 1 is supported for 1x1 filters\n");
            return false;
        }
        if (pad != 0) {
            CNN_LOG(": Onle pad = 0 is supported for 1x1 filters\n");
            return false;
        }
        if (!onePerOutput()) return false;
        kernel = convolution1x1P0S1Int16;
        ow = W, oh = H;
    } else if (fw == 3 && fh == 3) {
        // Stride 2 rounds up: a width of 5 gives 3 outputs centred on columns 0, 2 and 4.
        if (stride == 1 && pad == 1) ow = W, oh = H;
        else if (stride == 2 && pad == 1) ow = (W + 1) / 2, oh = (H + 1) / 2;
        else {
            CNN_LOG(":  Unspported filter stride=%d, or pad=%d\n", stride, pad);
            CNN_LOG(": For 3x3 filters, only pad=1 and stride={1,2} are supported.\n");
            return false;
        }
        if (mode == Mode::Ordinary) kernel = convolution3x3P0Int16;
        else if (mode == Mode::Depthwise) {
            if (filters->filter_num_per_group != 1) {
                CNN_LOG(": Depthwise convolution needs one filter per group.\n");
                return false;
            }
            kernel = deepwise_convolution3x3P1Int16;
        } else kernel = group4_convolution3x3P1Int16;
    } else if (fw == 5 && fh == 5) {
        if (!(stride == 1 && pad == 2)) {
            CNN_LOG(":  Unspported filter stride=%d, or pad=%d\n", stride, pad);
            CNN_LOG(": For 5x5 filters, only pad=2 and stride={1} are supported.\n");
            return false;
        }
        if (!onePerOutput()) return false;
        kernel = convolution5x5P2Int16;
        ow = W, oh = H;
    } else {
        CNN_LOG(":  Unsported filter size.\n");
        return false;
    }
    // The grouped kernels loop over filter_num_per_group and index weights with it, so the two
    // counts must agree. A group count or filter count that yields no outputs is refused as well.
    if (mode != Mode::Ordinary && (nf != filters->filter_num_per_group || cout <= 0)) {
        CNN_LOG(": A grouped layer needs %d filters, has %d.\n", filters->filter_num_per_group, nf);
        return false;
    }
    if (ow <= 0 || oh <= 0) {
        CNN_LOG(": The size of the output is not correct. ( %d, %d)\n", ow, oh);
        return false;
    }
    // Creation waits until all checks have passed, so a rejected layer leaves the caller's output
    // as it was. If the kernel then fails, for instance on missing scales, the output has already
    // been resized.
    if (!output->create(ow, oh, cout)) return false;
    return kernel(input, filters, output);
}

namespace pictora_cnn_detail {
int set_kernel_level(int level)
{
    // Limits the request to what the CPU supports and returns the level in force: asking for 2
    // without AVX2 gives 1, and a negative value gives 0. Results do not depend on the level, so
    // this affects speed only.
    g_level = std::max(std::min(level, best_level()), 0);
    return g_level;
}
} // namespace pictora_cnn_detail
