#pragma once

#include <cstdint>

class QQuickWindow;

// Resident diagnostic of how smoothly the canvas preview reaches the screen: a summary
// line every 5 s and an "ABN" line for an abnormal frame swap (at most one per 200 ms).
// On unless VN_FRAME_PROBE is exactly "0". Swap and paint notes come from the render
// thread(s); every hooked window feeds the same statistics (kept under one lock).
namespace vnprobe {

void start();
// Switches the probe off and forgets every statistic; the next start() starts it again.
void stop();
bool enabled();
void event(const char* text);
// True when the variable holds an integer other than 0; read once per name.
bool envOn(const char* name);
void onFrameSwapped();
void markNewFrame();
void noteShownFrame(long long seq, long long ageNs);
void noteShownContent(unsigned long long signature, int meanLuma, bool newSeq);
void noteUpdateRequested(const QQuickWindow* window);
// A camera's picture was taken into the canvas (libobs's render thread); from then on a
// canvas frame can show a camera, where before it held at most the loading animation.
void noteCameraFrameTaken();
bool cameraFrameTaken();
// Logs, once, when the window's scene graph starts and its first frame passes each stage
// (sync, render, swap): the parts of the first expose.
void traceFirstFrame(QQuickWindow* window);

// Tests: the steady clock (ns) every note reads; null restores the real one. Also
// forgets every statistic and switches the probe off.
using NowFn = long long (*)();
void resetForTest(NowFn now);

}  // namespace vnprobe

extern "C" {
long long vn_probe_now_ns(void);
void vn_probe_event(const char* text);
}
