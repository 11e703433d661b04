#pragma once
// Dense row-major matrix with permutable axes.

#include <memory>
#include <vector>

#include "pictora_cnn/datablob.h"

template <typename T, int N> class _CMatrixBase {
public:
    std::shared_ptr<T[]> buffer;
    std::vector<int> dims;
    int elem_size = static_cast<int>(sizeof(T));
    int elem_count = 0;

    _CMatrixBase() = default;
    // Adopts array (allocated with new[] for the product of dims elements).
    _CMatrixBase(const std::vector<int>& d, T* array) : dims(d)
    {
        if (array) buffer.reset(array);
        elem_count = dims.empty() ? 0 : 1;
        for (int v : dims) elem_count *= v;
    }
    ~_CMatrixBase() { elem_count = 0; }

    // Replaces dims and data (the previous array goes with its last holder).
    void create(const std::vector<int>& d, T* array) { *this = _CMatrixBase(d, array); }

    const T* elements() const { return buffer.get(); }
    T at(int i0, int i1, int i2) const { return buffer[(static_cast<size_t>(i0) * dims[1] + i1) * dims[2] + i2]; }

    // New matrix with the axes permuted by order (a permutation of 0, 1, 2).
    _CMatrixBase transpose(const std::vector<int>& order) const
    {
        if (order.size() != 2 && order.size() != 3)
            CNN_LOG("transpose_order size(%d) cannot more than 3 and less than 2", static_cast<int>(order.size()));
        if (order.size() < 3 || dims.size() < 3) return _CMatrixBase(dims, copyElements());
        std::vector<int> rd{dims[order[0]], dims[order[1]], dims[order[2]]};
        T* out = new T[elem_count > 0 ? elem_count : 0];
        const int a = rd[0], b = rd[1], c = rd[2];
        auto src = [&](int i0, int i1, int i2) { return at(i0, i1, i2); };
        if (order[0] == 2 && order[1] == 1 && order[2] == 0) {
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < b; ++j)
                    for (int k = 0; k < c; ++k) out[(static_cast<size_t>(i) * b + j) * c + k] = src(k, j, i);
        } else if (order[0] == 0 && order[1] == 2 && order[2] == 1) {
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < b; ++j)
                    for (int k = 0; k < c; ++k) out[(static_cast<size_t>(i) * b + j) * c + k] = src(i, k, j);
        } else if (order[0] == 1 && order[1] == 0 && order[2] == 2) {
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < b; ++j)
                    for (int k = 0; k < c; ++k) out[(static_cast<size_t>(i) * b + j) * c + k] = src(j, i, k);
        } else {
            _transpose(order, rd, out);
        }
        return _CMatrixBase(rd, out);
    }

    // General permutation walk into out, row-major over result_dims.
    void _transpose(const std::vector<int>& order, const std::vector<int>& result_dims, T* out) const
    {
        int stride[3];
        for (int k = 0; k < 3; ++k) {
            int s = 1;
            for (int a = order[k] + 1; a < 3; ++a) s *= dims[a];
            stride[k] = s;
        }
        T* next = out;
        walk(0, 0, result_dims, stride, next);
    }

private:
    T* copyElements() const
    {
        T* out = new T[elem_count > 0 ? elem_count : 0];
        for (int i = 0; i < elem_count; ++i) out[i] = buffer[i];
        return out;
    }
    void walk(int axis, int offset, const std::vector<int>& rd, const int* stride, T*& next) const
    {
        if (rd[axis] <= 0) return;
        if (axis == 2) {
            for (int j = 0; j < rd[2]; ++j) *next++ = buffer[offset + j * stride[2]];
            return;
        }
        for (int j = 0; j < rd[axis]; ++j) walk(axis + 1, offset + j * stride[axis], rd, stride, next);
    }
};

// Channel-first dense copy of a blob: dims (channels, height, width).
template <typename T> _CMatrixBase<T, 3> blobToMatrix3D(const CDataBlob<T>& blob)
{
    const int w = std::max(blob.width, 0), h = std::max(blob.height, 0), k = std::max(blob.channels, 0);
    T* arr = new T[static_cast<size_t>(w) * h * k];
    T* next = arr;
    if (blob.data)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::memcpy(next, blob.pixel(x, y), sizeof(T) * k);
                next += k;
            }
    _CMatrixBase<T, 3> hwk({h, w, k}, arr);
    return hwk.transpose({2, 0, 1});
}
