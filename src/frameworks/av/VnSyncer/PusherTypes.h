/*
 * Numbers the events an output can raise and the classes of error they carry; PusherErrInfo_T
 * pairs such a class with a raw return code and starts out as no error with code 0.
 */
#pragma once

#include <cstdint>

// Events of an output, raised by VnSyncer.
enum PusherEvent_E : int32_t {
    PUSHER_EVENT_VIDEO_FIRST_RECV = 1,
    PUSHER_EVENT_VIDEO_FIRST_ACCEPTED = 2,
    PUSHER_EVENT_VIDEO_ERROR = 3,
    PUSHER_EVENT_AUDIO_FIRST_RECV = 4,
    PUSHER_EVENT_AUDIO_FIRST_ACCEPTED = 5,
    PUSHER_EVENT_AUDIO_ERROR = 6,
    PUSHER_EVENT_SEGMENT_CLOSED = 10,
    PUSHER_EVENT_SEGMENT_CREATE_FAILED = 11,
};

enum PusherErrType_E : int32_t {
    PUSHER_ERR_NONE = 0,
    PUSHER_ERR_OUTPUT_CREATE = 1,
    PUSHER_ERR_VIDEO_SEND = 2,
    PUSHER_ERR_AUDIO_SEND = 3,
    PUSHER_ERR_REJECTED = 4,
};

struct PusherErrInfo_T {
    PusherErrType_E type = PUSHER_ERR_NONE;
    int32_t code = 0;
};
