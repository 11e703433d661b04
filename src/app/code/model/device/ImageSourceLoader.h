#pragma once

#include "DeviceType.h"

#include <QStringList>

// Filter-JSON listings and three per-model questions of older models. The model
// lists use the type unchanged (mapped devices are not resolved here).
class ImageSourceLoader {
public:
    ImageSourceLoader() = delete;

    static QStringList getFilterJsons();
    static QStringList getFilterJsonsByPath(const QString& folder);
    static DeviceType getFilterType(DeviceType type);
    static bool checkIsOldHIDProtocol(DeviceType type);
    static bool checkFlipIsUVCControl(DeviceType type);
};
