/*
 * Works on flat row-major arrays described by a dims vector. Concatenation and split view such an
 * array as outer repetitions of contiguous blocks, so both run through it once in order; chunk
 * only computes equal lengths and hands over to split. Softmax moves its axis to the end by a
 * transpose and back again, and the arithmetic operators share one broadcasting routine. Shapes
 * that do not fit are reported through an empty matrix or -1, not by an exception, so callers have
 * to check the result.
 */
#pragma once
// Graph helpers over _CMatrixBase: concatenation, split, slice, reshape, softmax and
// element-wise arithmetic with broadcasting. Every result owns a new array except reshape.

#include "pictora_cnn/log.h"
#include "pictora_cnn/matrix_3d.h"

#include <cmath>
#include <vector>

namespace wb_matrix_detail {
// Multiplies the dims in [from, to), stopping at the end of the list. An empty range gives 1, so
// the block counts stay right for the first and the last axis: for {2, 3, 4}, the range 1 to 3
// gives 12 and 0 to 0 gives 1.
inline int product(const std::vector<int>& d, size_t from, size_t to)
{
    int p = 1;
    for (size_t i = from; i < to && i < d.size(); ++i) p *= d[i];
    return p;
}
}  // namespace wb_matrix_detail

// Second handle on the same array with other dims.
template <typename T, int N, int M>
_CMatrixBase<T, M> reshape(const std::vector<int>& dims, const _CMatrixBase<T, N>& src)
{
    // No elements are copied, so a write through one handle shows in the other. The new element
    // count is not compared with the source's; the caller must pass dims with the same product,
    // and as many of them as M says.
    _CMatrixBase<T, M> out;
    out.buffer = src.buffer;
    out.dims = dims;
    out.elem_count = wb_matrix_detail::product(dims, 0, dims.size());
    return out;
}

// Joins rank-3 matrices along axis; the empty matrix on a bad axis, an empty list or mismatched sizes.
template <typename T> _CMatrixBase<T, 3> concat(const std::vector<_CMatrixBase<T, 3>>& list, int axis)
{
    if (axis >= 3 || axis < 0) {
        CNN_LOG("axis should less than :%d \n", 3);
        return {};
    }
    if (list.empty()) {
        CNN_LOG("input null \n");
        return {};
    }
    const auto& first = list[0];
    for (const auto& m : list) {
        if (m.dims.size() != 3 || first.dims.size() != 3) {
            CNN_LOG("input null \n");
            return {};
        }
        // Sizes may differ along the joined axis alone; the block copy below relies on the others
        // being equal.
        for (int a = 0; a < 3; ++a) {
            if (a == axis) continue;
            if (m.dims[a] != first.dims[a]) {
                CNN_LOG("The inputs must have the same size:(%d, %d)\n", m.dims[a], first.dims[a]);
                return {};
            }
        }
    }
    std::vector<int> dims = first.dims;
    dims[axis] = 0;
    for (const auto& m : list) dims[axis] += m.dims[axis];
    // Number of times the inputs take turns. Joining {2, 3, 4} and {2, 5, 4} along axis 1 gives
    // {2, 8, 4} with outer = 2, and the copy writes blocks of 12, 20, 12 and 20 elements, 64 in
    // all.
    const int outer = wb_matrix_detail::product(dims, 0, axis);
    const int count = wb_matrix_detail::product(dims, 0, 3);
    T* out = new T[count > 0 ? count : 0];
    T* next = out;
    for (int o = 0; o < outer; ++o)
        for (const auto& m : list) {
            // The block includes the joined axis, so its length differs from one input to the
            // next.
            const int block = wb_matrix_detail::product(m.dims, axis, 3);
            const T* src = m.elements() + static_cast<size_t>(o) * block;
            for (int i = 0; i < block; ++i) *next++ = src[i];
        }
    return _CMatrixBase<T, 3>(dims, out);
}

// Cuts src along axis into parts of the given lengths, appended to out; 0, or -1 when the
// lengths do not add up to the axis.
template <typename T, int N>
int split(const _CMatrixBase<T, N>& src, std::vector<_CMatrixBase<T, N>>& out, const std::vector<int>& lengths,
          int axis)
{
    int sum = 0;
    for (int v : lengths) sum += v;
    // A bad axis becomes length -1, which a sum of non-negative lengths cannot match, so one test
    // covers both errors. On failure out is left as it was.
    const int len = axis >= 0 && axis < static_cast<int>(src.dims.size()) ? src.dims[axis] : -1;
    if (sum != len) {
        CNN_LOG("concat_axis_len:%d, src_mat.dims[axis]:%d\n", sum, len);
        return -1;
    }
    // Cutting {2, 8, 4} along axis 1 into lengths 3 and 5 gives outer = 2 and inner = 4, so the
    // parts receive 12 and 20 elements per turn.
    const int outer = wb_matrix_detail::product(src.dims, 0, axis);
    const int inner = wb_matrix_detail::product(src.dims, axis + 1, src.dims.size());
    std::vector<T*> arrays;
    // All arrays must exist before copying starts, because the single pass over the source fills
    // the parts in turn.
    for (int l : lengths) arrays.push_back(new T[static_cast<size_t>(outer) * l * inner]);
    const T* s = src.elements();
    for (int o = 0; o < outer; ++o)
        for (size_t j = 0; j < lengths.size(); ++j) {
            const int n = lengths[j] * inner;
            T* d = arrays[j] + static_cast<size_t>(o) * n;
            for (int i = 0; i < n; ++i) d[i] = *s++;
        }
    for (size_t j = 0; j < lengths.size(); ++j) {
        std::vector<int> dims = src.dims;
        dims[axis] = lengths[j];
        out.push_back(_CMatrixBase<T, N>(dims, arrays[j]));
    }
    return 0;
}

// n equal parts along axis; the split's result (-1 when the axis is not a multiple of n).
template <typename T, int N>
int chunk(const _CMatrixBase<T, N>& src, std::vector<_CMatrixBase<T, N>>& out, int n, int axis)
{
    // n is checked before it is used as a divisor. An axis of 10 in 3 parts gives three lengths of
    // 3; their sum of 9 does not match 10, so split refuses it.
    if (n < 1 || axis < 0 || axis >= static_cast<int>(src.dims.size())) return -1;
    return split(src, out, std::vector<int>(n, src.dims[axis] / n), axis);
}

// Strided slice of a rank-3 matrix; axes not named keep their whole range.
template <typename T>
_CMatrixBase<T, 3> slice(const _CMatrixBase<T, 3>& src, const std::vector<int>& starts, const std::vector<int>& ends,
                         const std::vector<int>& axes, const std::vector<int>& steps)
{
    if (src.dims.size() != 3) return {};
    int st[3] = {0, 0, 0}, en[3] = {src.dims[0], src.dims[1], src.dims[2]}, sp[3] = {1, 1, 1};
    // Entries are used up to the shortest of the four lists. When an axis is named twice, the
    // later entry wins.
    for (size_t i = 0; i < axes.size() && i < starts.size() && i < ends.size() && i < steps.size(); ++i) {
        const int a = axes[i];
        if (a < 0 || a > 2) return {};
        st[a] = starts[i];
        en[a] = ends[i];
        sp[a] = steps[i];
    }
    std::vector<int> dims(3);
    for (int a = 0; a < 3; ++a) {
        // Ends are exclusive and must lie within the axis: they are refused, not clipped, and
        // negative positions are not counted from the end. A start equal to its end is allowed and
        // gives a size of 0.
        if (sp[a] < 1 || st[a] < 0 || en[a] > src.dims[a] || st[a] > en[a]) return {};
        // Rounds the number of steps up: from 1 to 8 with step 3 it is (7 + 2) / 3 = 3, for
        // positions 1, 4 and 7.
        dims[a] = (en[a] - st[a] + sp[a] - 1) / sp[a];
    }
    T* out = new T[static_cast<size_t>(dims[0]) * dims[1] * dims[2]];
    T* next = out;
    for (int i = 0; i < dims[0]; ++i)
        for (int j = 0; j < dims[1]; ++j)
            for (int k = 0; k < dims[2]; ++k) *next++ = src.at(st[0] + i * sp[0], st[1] + j * sp[1], st[2] + k * sp[2]);
    return _CMatrixBase<T, 3>(dims, out);
}

// Softmax along axis (exponentials of the values themselves, summed in index order).
template <typename T> _CMatrixBase<T, 3> softmax(const _CMatrixBase<T, 3>& src, int axis)
{
    if (src.dims.size() != 3 || axis < 0 || axis > 2) return {};
    std::vector<int> order{0, 1, 2};
    // Swaps the chosen axis with the last one, so that the values to normalise lie next to each
    // other. A swap undoes itself, which is why the same order serves for the transpose back.
    std::swap(order[axis], order[2]);
    // For the last axis no transpose is needed: t is then just a placeholder without an array, and
    // the values are read straight from src.
    _CMatrixBase<T, 3> t = axis == 2 ? _CMatrixBase<T, 3>(src.dims, nullptr) : src.transpose(order);
    T* out = new T[src.elem_count > 0 ? src.elem_count : 0];
    const T* in = axis == 2 ? src.elements() : t.elements();
    const int run = axis == 2 ? src.dims[2] : t.dims[2];
    // Each run is one group that sums to 1. The check for run > 0 prevents an endless loop when
    // the axis is empty.
    for (int base = 0; base + run <= src.elem_count && run > 0; base += run) {
        T sum = 0;
        for (int i = 0; i < run; ++i) {
            out[base + i] = std::exp(in[base + i]);
            sum += out[base + i];
        }
        // A second pass is needed because the divisor is known only once the whole run is summed.
        // Two equal values become 0.5 each.
        for (int i = 0; i < run; ++i) out[base + i] = out[base + i] / sum;
    }
    if (axis == 2) return _CMatrixBase<T, 3>(src.dims, out);
    _CMatrixBase<T, 3> normalised(t.dims, out);
    return normalised.transpose(order);
}

namespace wb_matrix_detail {
// Shared body of the element-wise operators. op receives the left element first, whichever side is
// stretched. Missing arrays, empty dims, a rank above 3 or sizes that do not fit give the empty
// matrix.
template <typename T, int A, int B, int R, typename Op>
_CMatrixBase<T, R> broadcast(const _CMatrixBase<T, A>& l, const _CMatrixBase<T, B>& r, Op op)
{
    const size_t rank = std::max(l.dims.size(), r.dims.size());
    if (l.dims.empty() || r.dims.empty() || rank > 3 || !l.elements() || !r.elements()) return {};
    // Equal shapes need no index arithmetic, so both arrays are walked in step.
    if (l.dims == r.dims) {
        T* out = new T[l.elem_count];
        const T* a = l.elements();
        const T* b = r.elements();
        for (int i = 0; i < l.elem_count; ++i) out[i] = op(a[i], b[i]);
        return _CMatrixBase<T, R>(l.dims, out);
    }
    // Dims right-aligned to rank 3, a missing leading axis counting as 1.
    int ld[3], rd[3], od[3];
    // Shapes {3, 1} and {2, 1, 4} are read as {1, 3, 1} and {2, 1, 4}, and the result is {2, 3,
    // 4}. Sizes that differ are accepted only if one of them is 1.
    for (int k = 0; k < 3; ++k) {
        const int li = static_cast<int>(l.dims.size()) - 3 + k, ri = static_cast<int>(r.dims.size()) - 3 + k;
        ld[k] = li >= 0 ? l.dims[li] : 1;
        rd[k] = ri >= 0 ? r.dims[ri] : 1;
        if (ld[k] != rd[k] && ld[k] != 1 && rd[k] != 1) return {};
        od[k] = std::max(ld[k], rd[k]);
    }
    // Drops the leading axes that were added for the alignment: {3, 1} with {4} gives {3, 4}, not
    // {1, 3, 4}.
    std::vector<int> dims(od + 3 - rank, od + 3);
    T* out = new T[static_cast<size_t>(od[0]) * od[1] * od[2]];
    const T* a = l.elements();
    const T* b = r.elements();
    T* next = out;
    for (int i = 0; i < od[0]; ++i)
        for (int j = 0; j < od[1]; ++j)
            for (int k = 0; k < od[2]; ++k) {
                // Row-major offset in which an axis of size 1 stays at position 0, so its single
                // entry is repeated. With ld = {1, 3, 1} and i = 1, j = 2, k = 3 the offset is (0
                // * 3 + 2) * 1 + 0 = 2.
                const size_t ai = (static_cast<size_t>(ld[0] == 1 ? 0 : i) * ld[1] + (ld[1] == 1 ? 0 : j)) * ld[2] +
                                  (ld[2] == 1 ? 0 : k);
                const size_t bi = (static_cast<size_t>(rd[0] == 1 ? 0 : i) * rd[1] + (rd[1] == 1 ? 0 : j)) * rd[2] +
                                  (rd[2] == 1 ? 0 : k);
                *next++ = op(a[ai], b[bi]);
            }
    return _CMatrixBase<T, R>(dims, out);
}
}  // namespace wb_matrix_detail

// Element-wise left op right with broadcasting; the empty matrix when the shapes do not broadcast.
template <typename T, int A, int B>
_CMatrixBase<T, (A > B ? A : B)> _add(const _CMatrixBase<T, A>& l, const _CMatrixBase<T, B>& r)
{
    return wb_matrix_detail::broadcast<T, A, B, (A > B ? A : B)>(l, r, [](T x, T y) { return x + y; });
}
// Operand order matters here: the right element is subtracted from the left one, also when the
// left side is the one being repeated.
template <typename T, int A, int B>
_CMatrixBase<T, (A > B ? A : B)> _sub(const _CMatrixBase<T, A>& l, const _CMatrixBase<T, B>& r)
{
    return wb_matrix_detail::broadcast<T, A, B, (A > B ? A : B)>(l, r, [](T x, T y) { return x - y; });
}
// Multiplies element by element with the same broadcasting; this is not a matrix product.
template <typename T, int A, int B>
_CMatrixBase<T, (A > B ? A : B)> _mul(const _CMatrixBase<T, A>& l, const _CMatrixBase<T, B>& r)
{
    return wb_matrix_detail::broadcast<T, A, B, (A > B ? A : B)>(l, r, [](T x, T y) { return x * y; });
}
