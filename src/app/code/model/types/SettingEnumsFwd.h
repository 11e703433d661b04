#pragma once

#include <QtGlobal>

// Settings enumerations of the application shell, declared with their fixed
// underlying type so records can hold them before the settings module exists.
// VideoResolution: 0 4K, 1 2K, 2 1080P, 3 720P, 4 480P, 5 360P.
// VideoFps: the frame rate itself (30 and 60 occur).
enum VideoResolution : quint8;
enum VideoFps : quint8;
