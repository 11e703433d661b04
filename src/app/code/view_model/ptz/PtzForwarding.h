#pragma once

#include "PtzDeviceContext.h"
#include "VmProperty.h"

#include <type_traits>
#include <utility>

// How the PTZ view model and its feature classes hand calls and changes to each other:
// the view model forwards its members to the class that does the work, which tells its
// changes through the context, by the view model's signals.
namespace ptz_vm {

// Stores value when it differs and emits the view model's signal, with the stored value
// where the signal takes one.
template <typename T, typename U, typename... P>
void assignAndTell(const PtzDeviceContext& context, T& member, U&& value, void (PtzDeviceOptVM::*signal)(P...))
{
    if (!vn::vm::assign(member, std::forward<U>(value)))
        return;
    if constexpr (sizeof...(P) == 0)
        context.tell(signal);
    else
        context.tell(signal, member);
}

}  // namespace ptz_vm

// Defines the setter Class::Name(Type) of a feature class, which stores its value in member
// and emits the view model's signal when it differs.
#define VN_PTZ_SETTER(Class, Name, Type, member, signal)                     \
    void Class::Name(Type v)                                                 \
    {                                                                        \
        ptz_vm::assignAndTell(context_, member, v, &PtzDeviceOptVM::signal); \
    }

// Defines Class::Name(T1 a1, ...) that returns via Name(a1, ...); via is "object." or
// "Type::". One row a forwarded member, its parameter types after the name.
#define VN_FORWARD(Class, Ret, Name, via, ...)         \
    Ret Class::Name(VN_FORWARD_PARAMS(__VA_ARGS__))    \
    {                                                  \
        return via Name(VN_FORWARD_ARGS(__VA_ARGS__)); \
    }
#define VN_FORWARD_CONST(Class, Ret, Name, via, ...)      \
    Ret Class::Name(VN_FORWARD_PARAMS(__VA_ARGS__)) const \
    {                                                     \
        return via Name(VN_FORWARD_ARGS(__VA_ARGS__));    \
    }

#define VN_FORWARD_CAT_(a, b) a##b
#define VN_FORWARD_CAT(a, b) VN_FORWARD_CAT_(a, b)
#define VN_FORWARD_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, n, ...) n
#define VN_FORWARD_COUNT(...) VN_FORWARD_COUNT_(__VA_ARGS__ __VA_OPT__(, ) 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define VN_FORWARD_PARAMS(...) VN_FORWARD_CAT(VN_FORWARD_P, VN_FORWARD_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define VN_FORWARD_ARGS(...) VN_FORWARD_CAT(VN_FORWARD_A, VN_FORWARD_COUNT(__VA_ARGS__))
#define VN_FORWARD_P0()
#define VN_FORWARD_P1(t1) t1 a1
#define VN_FORWARD_P2(t1, t2) t1 a1, t2 a2
#define VN_FORWARD_P3(t1, t2, t3) t1 a1, t2 a2, t3 a3
#define VN_FORWARD_P4(t1, t2, t3, t4) t1 a1, t2 a2, t3 a3, t4 a4
#define VN_FORWARD_P5(t1, t2, t3, t4, t5) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5
#define VN_FORWARD_P6(t1, t2, t3, t4, t5, t6) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6
#define VN_FORWARD_P7(t1, t2, t3, t4, t5, t6, t7) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7
#define VN_FORWARD_P8(t1, t2, t3, t4, t5, t6, t7, t8) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8
#define VN_FORWARD_A0
#define VN_FORWARD_A1 a1
#define VN_FORWARD_A2 a1, a2
#define VN_FORWARD_A3 a1, a2, a3
#define VN_FORWARD_A4 a1, a2, a3, a4
#define VN_FORWARD_A5 a1, a2, a3, a4, a5
#define VN_FORWARD_A6 a1, a2, a3, a4, a5, a6
#define VN_FORWARD_A7 a1, a2, a3, a4, a5, a6, a7
#define VN_FORWARD_A8 a1, a2, a3, a4, a5, a6, a7, a8
