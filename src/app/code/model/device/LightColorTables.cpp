#include "LightColorTables.h"

#include <optional>

namespace {

LightColorRgbMap buildLightColorLegacyRgbMap()
{
    return {
        {LightColor(0), {255, 255, 0}},   {LightColor(1), {255, 60, 0}},   {LightColor(2), {255, 0, 179}},
        {LightColor(3), {0, 0, 255}},     {LightColor(4), {0, 255, 0}},    {LightColor(5), {255, 0, 0}},
        {LightColor(6), {205, 50, 55}},   {LightColor(7), {0, 255, 149}},  {LightColor(8), {255, 149, 0}},
        {LightColor(9), {255, 255, 255}}, {LightColor(10), {0, 145, 255}}, {LightColor(11), {0, 221, 255}},
    };
}

LightColorRgbMap buildLightColorRgbMap()
{
    LightColorRgbMap map = getLightColorLegacyRgbMap();
    map[LightColor(1)] = {254, 143, 0};
    map[LightColor(2)] = {149, 29, 226};
    map[LightColor(3)] = {0, 0, 254};
    map[LightColor(6)] = {163, 91, 148};
    map[LightColor(7)] = {21, 196, 234};
    map[LightColor(8)] = {218, 190, 36};
    return map;
}

std::optional<LightColor> findRgb(const LightColorRgbMap& map, const LightRgb& rgb)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == rgb)
            return it.key();
    }
    return std::nullopt;
}

}  // namespace

const LightColorRgbMap& getLightColorLegacyRgbMap()
{
    static const LightColorRgbMap map = buildLightColorLegacyRgbMap();
    return map;
}

const LightColorRgbMap& getLightColorRgbMap()
{
    static const LightColorRgbMap map = buildLightColorRgbMap();
    return map;
}

LightColor lightColorFromRgb(quint8 r, quint8 g, quint8 b)
{
    const LightRgb rgb{r, g, b};
    if (auto c = findRgb(getLightColorRgbMap(), rgb))
        return *c;
    if (auto c = findRgb(getLightColorLegacyRgbMap(), rgb))
        return *c;
    return LightColor::None;
}
