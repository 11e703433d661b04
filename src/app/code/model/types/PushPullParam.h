/*
 * Declares a value type for a streaming format together with static translations between
 * resolution names, sizes and settings enums. The plain setters store what they are given without
 * consulting the table or adjusting other fields.
 */
#pragma once

#include "SettingEnumsFwd.h"

#include <QMap>
#include <QSize>
#include <QString>

#include <utility>

// One streaming format of a camera: a named resolution, frame rate and bit rates.
class PushPullParam {
public:
    PushPullParam() = default;
    PushPullParam(uint width, uint height, uint fps, uint maxBitrate, uint defaultBitrate, uint minBitrate);

    // Needs an exact width and height pair from the table; returns false and changes nothing
    // otherwise.
    bool setResolution(uint width, uint height);
    // Returns false and keeps the current size when the name is not in the table.
    bool setResolution(const QString& name);

    static QString resolutionTranslation(const std::pair<int, int>& size);
    static std::pair<int, int> resolutionTranslation(const QString& name);
    static QSize resolutionTranslation2QSize(const QString& name);
    // Gives 0x0 for a value outside 0 to 5.
    static std::pair<int, int> resolutionTranslation(const VideoResolution& resolution);
    static int fpsTranslation(const VideoFps& fps);

    // Judged by the stored name, not by width and height; false for an empty name.
    bool is16_9Resolution() const;
    QString print() const;

    bool operator==(const PushPullParam& other) const;
    bool operator>(const PushPullParam& other) const;

    QString name() const { return name_; }
    uint width() const { return width_; }
    uint height() const { return height_; }
    uint fps() const { return fps_; }
    uint maxBitrate() const { return maxBitrate_; }
    uint defaultBitrate() const { return defaultBitrate_; }
    uint minBitrate() const { return minBitrate_; }
    void setName(const QString& name) { name_ = name; }
    void setFps(uint fps) { fps_ = fps; }
    void setMaxBitrate(uint v) { maxBitrate_ = v; }
    void setDefaultBitrate(uint v) { defaultBitrate_ = v; }
    void setMinBitrate(uint v) { minBitrate_ = v; }

    // The stream resolution table, sorted by name.
    static const QMap<QString, std::pair<int, int>>& resolutionMap();

private:
    // Empty until a size is matched or setName is called.
    QString name_;
    uint width_ = 0;
    uint height_ = 0;
    uint fps_ = 0;
    uint maxBitrate_ = 0;
    uint defaultBitrate_ = 0;
    uint minBitrate_ = 0;
};
