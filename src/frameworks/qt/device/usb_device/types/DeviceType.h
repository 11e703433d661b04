#pragma once

#include <QtGlobal>

// Model identifier: the 16-bit USB product id of a supported device, stored in
// 32 bits. It has no named members; tables use the product-id numbers.
enum DeviceType : quint32 {};

// No recognised model.
inline constexpr DeviceType kUnknownDeviceType = static_cast<DeviceType>(0xFFFF);

constexpr DeviceType toDeviceType(quint32 v) { return static_cast<DeviceType>(v); }
