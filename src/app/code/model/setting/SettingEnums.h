#pragma once

#include <QMetaType>
#include <QtGlobal>

// Enumerations of the user settings. The storage width is part of each type.

enum AspectRatioType : quint8 { AspectRatio_Landscape = 0, AspectRatio_Portrait = 1 };

enum VideoResolution : quint8 {
    Resolution_4K = 0,
    Resolution_2K = 1,
    Resolution_1080P = 2,
    Resolution_720P = 3,
    Resolution_480P = 4,
    Resolution_360P = 5,
};

// The value is the frame rate itself.
enum VideoFps : quint8 { Fps_30 = 30, Fps_60 = 60 };

enum VideoBitrate : quint8 { Bitrate_Auto = 0, Bitrate_High = 1, Bitrate_Middle = 2, Bitrate_Low = 3 };

enum RecordQuality : quint8 { Quality_Lossless = 0, Quality_High = 1, Quality_Middle = 2 };

// A duration in seconds.
enum TimeType : qint32 {
    Time_Never = 0,
    Time_10Sec = 10,
    Time_1Min = 60,
    Time_15Min = 900,
    Time_30Min = 1800,
    Time_1Hour = 3600,
    Time_2Hour = 7200,
};

enum ThemeMode : quint8 { Theme_Light = 0, Theme_Dark = 1 };

// UI language. 0: not chosen (settings); -1: none loaded / no code.
enum LanguageType : qint32 {
    Language_Invalid = -1,
    Language_NotChosen = 0,
    en_US = 1,
    zh_CN = 2,
    zh_TW = 3,
    ja_JP = 4,
    de_DE = 5,
    fr_FR = 6,
    es_ES = 7,
    it_IT = 8,
    po_PO = 9,
    ta_TA = 10,
    va_VA = 11,
    in_IN = 12,
    ml_ML = 13,
    fi_FI = 14,
};

Q_DECLARE_METATYPE(AspectRatioType)
Q_DECLARE_METATYPE(VideoResolution)
Q_DECLARE_METATYPE(VideoFps)
Q_DECLARE_METATYPE(VideoBitrate)
Q_DECLARE_METATYPE(RecordQuality)
Q_DECLARE_METATYPE(TimeType)
Q_DECLARE_METATYPE(ThemeMode)
Q_DECLARE_METATYPE(LanguageType)

// Registers the enumerations (and the settings record) under their names, for
// queued signals and variants. Idempotent.
void registerSettingMetaTypes();
