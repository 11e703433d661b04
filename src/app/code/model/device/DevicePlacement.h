#pragma once

#include <QObject>

// How a camera is mounted; QML reads the values as "DevicePlacement".
namespace DevicePlacement {
Q_NAMESPACE

enum Orientation {
    Normal = 0,
    RightSide = 1,
    Inverted = 2,
    LeftSide = 3,
};
Q_ENUM_NS(Orientation)

}  // namespace DevicePlacement
