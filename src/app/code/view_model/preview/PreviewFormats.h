#pragma once

#include "PreviewPeers.h"
#include "PushPullParam.h"

#include <QList>
#include <QPointF>

#include <optional>

// Format rules of the preview, free of any object.
namespace preview_formats {

// Frame rates offered for a capture format: for a range, every multiple of 10 from the
// rounded minimum up to the rounded maximum; for one rate, that rate rounded.
QList<int> rateCandidates(double minFps, double maxFps);

// The 16:9 formats the camera supports now, without duplicates, in capture order.
QList<PushPullParam> supportedFormats(const QList<PreviewCaptureFormat>& formats);

// Whether the list holds an entry of this size and whole frame rate.
bool containsFormat(const QList<PushPullParam>& list, int width, int height, int fps);

// The format to open with: the configured default whenever the list has it (same size
// and rate), else the greatest entry, the first of equal ones. None for an empty list.
struct Target {
    PushPullParam format;
    bool configured = false;
};
std::optional<Target> chooseTarget(const QList<PushPullParam>& list, const std::optional<PushPullParam>& defaultFormat);

// Bitrate of a resolution name and frame rate by the stream table; 3000 without a row.
int bitrateFor(const QString& resolutionName, int fps);

int transportBufferMsFromIndex(int index);
int transportBufferIndexFromMs(int ms);

// True for four corners, in order around the shape, that turn one way only.
bool isConvexQuadrilateral(QPointF p0, QPointF p1, QPointF p2, QPointF p3);

// Dual-lens models.
bool isDualLens(DeviceType type);

}  // namespace preview_formats
