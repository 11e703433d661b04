/*
 * Turns a camera's capture modes into the formats a preview offers and picks the one to open with.
 * supportedFormats expands each mode through rateCandidates, and the resulting list is what
 * containsFormat and chooseTarget search. The remaining functions are table lookups and a geometry
 * test. Nothing here keeps state, so calls may come in any order.
 */
#include "PreviewFormats.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace preview_formats {

QList<int> rateCandidates(double minFps, double maxFps)
{
    QList<int> rates;
    // NaN, infinity or a maximum of zero or less yields no rates, so the rounding below sees
    // finite values only.
    if (!std::isfinite(minFps) || !std::isfinite(maxFps) || maxFps <= 0)
        return rates;
    if (minFps == maxFps) {
        rates << static_cast<int>(std::lround(maxFps));
        return rates;
    }
    // Takes the two ends in either order and clamps them to 1..1000, which bounds the loop. 15 to
    // 60 gives 20, 30, 40, 50, 60; 24 to 29 gives nothing.
    const long lo = std::max(1L, std::lround(std::min(minFps, maxFps)));
    const long hi = std::min(1000L, std::lround(std::max(minFps, maxFps)));
    for (long r = lo; r <= hi; ++r) {
        if (r % 10 == 0)
            rates << static_cast<int>(r);
    }
    return rates;
}

QList<PushPullParam> supportedFormats(const QList<PreviewCaptureFormat>& formats)
{
    QList<PushPullParam> list;
    for (const PreviewCaptureFormat& f : formats) {
        // The longer side becomes the width, so a 1080x1920 mode is listed as 1920x1080.
        const int w = std::max(f.width, f.height);
        const int h = std::min(f.width, f.height);
        if (w <= 0 || h <= 0)
            continue;
        for (int rate : rateCandidates(f.minFps, f.maxFps)) {
            PushPullParam p(uint(w), uint(h), uint(rate), 0, 0, 0);
            if (p.is16_9Resolution() && !list.contains(p))
                list << p;
        }
    }
    return list;
}

bool containsFormat(const QList<PushPullParam>& list, int width, int height, int fps)
{
    for (const PushPullParam& p : list) {
        // The size is derived from the entry's name, not from its own width and height.
        const auto size = PushPullParam::resolutionTranslation(p.name());
        if (size.first == width && size.second == height && int(p.fps()) == fps)
            return true;
    }
    return false;
}

std::optional<Target> chooseTarget(const QList<PushPullParam>& list, const std::optional<PushPullParam>& defaultFormat)
{
    if (list.isEmpty())
        return std::nullopt;
    if (defaultFormat) {
        for (const PushPullParam& p : list) {
            if (p.width() == defaultFormat->width() && p.height() == defaultFormat->height() &&
                p.fps() == defaultFormat->fps())
                return Target{p, true};
        }
    }
    PushPullParam best = list.first();
    for (const PushPullParam& p : list) {
        if (p > best)
            best = p;
    }
    return Target{best, false};
}

int bitrateFor(const QString& resolutionName, int fps)
{
    struct Row {
        const char* name;
        int fps;
        int bitrate;
    };
    static constexpr std::array<Row, 7> kRows{{
        {"1080P", 30, 4500},
        {"720P", 60, 4500},
        {"720P", 30, 3500},
        {"480P", 60, 2500},
        {"480P", 30, 1500},
        {"360P", 60, 1500},
        {"360P", 30, 1000},
    }};
    for (const Row& row : kRows) {
        if (resolutionName == QLatin1String(row.name) && fps == row.fps)
            return row.bitrate;
    }
    return 3000;
}

int transportBufferMsFromIndex(int index)
{
    switch (index) {
    case 0: return 300;
    case 1: return 600;
    default: return 1000;
    }
}

int transportBufferIndexFromMs(int ms)
{
    // Reverses transportBufferMsFromIndex; a value outside its table, such as 450, gives index 2.
    switch (ms) {
    case 300: return 0;
    case 600: return 1;
    default: return 2;
    }
}

bool isConvexQuadrilateral(QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    const std::array<QPointF, 4> p{p0, p1, p2, p3};
    bool positive = false;
    bool negative = false;
    for (int i = 0; i < 4; ++i) {
        // The sign of the cross product of two successive edges is the turn at their shared
        // corner. A zero sets neither flag, so four points on one line leave both clear and return
        // false, as does a shape that turns both ways.
        const QPointF a = p[(i + 1) % 4] - p[i];
        const QPointF b = p[(i + 2) % 4] - p[(i + 1) % 4];
        const double cross = a.x() * b.y() - a.y() * b.x();
        if (cross > 0)
            positive = true;
        else if (cross < 0)
            negative = true;
    }
    return positive != negative;
}

bool isDualLens(DeviceType type)
{
    static constexpr std::array<quint32, 10> kTypes{0x00E1, 0x00FC, 0x00FD, 0x0101, 0x0102,
                                                    0x0111, 0x0128, 0x0137, 0x013E, 0x013F};
    const auto value = static_cast<quint32>(type);
    return std::find(kTypes.begin(), kTypes.end(), value) != kTypes.end();
}

}  // namespace preview_formats
