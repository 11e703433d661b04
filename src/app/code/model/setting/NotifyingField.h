#pragma once

#include <cmath>
#include <type_traits>

namespace vn::setting {

// Whether `b` replaces the stored `a`: any difference, and a NaN on either side.
template <typename T> bool differs(const T& a, const T& b)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isnan(a) || std::isnan(b) || a != b;
    else
        return a != b;
}

}  // namespace vn::setting

// In a Q_OBJECT class: name() reads name_; setName(value) stores a value that differs
// from name_ and then emits nameChanged(name_). The signal is declared by the class.
#define VN_NOTIFYING_FIELD(Type, name, Name)       \
    Type name() const                              \
    {                                              \
        return name##_;                            \
    }                                              \
    void set##Name(Type value)                     \
    {                                              \
        if (!vn::setting::differs(name##_, value)) \
            return;                                \
        name##_ = value;                           \
        emit name##Changed(name##_);               \
    }
