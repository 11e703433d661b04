#pragma once

#include <QObject>

// How a microphone's audio is picked up; one byte, shared by the audio page and the AV layer.
namespace VnMic {
Q_NAMESPACE
enum MicPickupMode : quint8 {
    PickupWithVideoMode = 0,
    PickupMode = 1,
    MuteMode = 2,
};
Q_ENUM_NS(MicPickupMode)
}  // namespace VnMic

using MicPickupMode = VnMic::MicPickupMode;
