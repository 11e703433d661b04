#pragma once

// Preset light colours as RGB triples, in a legacy and a current table. Each table
// is built once, on first use from any thread, and never changes.

#include "DeviceControlTypes.h"

#include <QHash>

struct LightRgb {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    bool operator==(const LightRgb&) const = default;
};

inline size_t qHash(LightColor color, size_t seed = 0) noexcept
{
    return ::qHash(quint8(color), seed);
}

using LightColorRgbMap = QHash<LightColor, LightRgb>;

const LightColorRgbMap& getLightColorLegacyRgbMap();
const LightColorRgbMap& getLightColorRgbMap();

// The colour whose triple matches exactly, the current table first; LightColor::None when none does.
LightColor lightColorFromRgb(quint8 r, quint8 g, quint8 b);
