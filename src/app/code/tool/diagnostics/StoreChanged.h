#pragma once

#include <cmath>
#include <type_traits>

// Stores v in field and emits obj's `changed` when it differs; a NaN always counts as a
// change.
template <class Obj, class T> void storeChanged(Obj* obj, T& field, T v, void (Obj::*changed)())
{
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isnan(v) && !std::isnan(field) && field == v)
            return;
    } else {
        if (field == v)
            return;
    }
    field = v;
    emit(obj->*changed)();
}
