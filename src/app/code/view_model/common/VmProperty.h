#pragma once

#include <QObject>

#include <type_traits>
#include <utility>

// Property setters of the view models: store a different value, then tell.
namespace vn::vm {

// Stores value when it differs and reports whether it did (a NaN never equals, so it always does).
template <typename T, typename U> bool assign(T& member, U&& value)
{
    if (member == value)
        return false;
    member = std::forward<U>(value);
    return true;
}

// Stores value when it differs and emits signal, with the stored value where the signal
// takes one.
template <typename Obj, typename T, typename U, typename Signal>
void assignAndEmit(Obj* obj, T& member, U&& value, Signal signal)
{
    if (!assign(member, std::forward<U>(value)))
        return;
    if constexpr (std::is_invocable_v<Signal, Obj*, const T&>)
        emit(obj->*signal)(member);
    else
        emit(obj->*signal)();
}

}  // namespace vn::vm

// Defines the setter Class::Name(Type), which stores its value in member and emits signal
// when it differs: one row a property.
#define VN_VM_SETTER(Class, Name, Type, member, signal)         \
    void Class::Name(Type v)                                    \
    {                                                           \
        vn::vm::assignAndEmit(this, member, v, &Class::signal); \
    }
