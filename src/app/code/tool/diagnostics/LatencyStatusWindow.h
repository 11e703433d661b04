#pragma once

class QQuickView;

// The developer's latency overlay: a frameless, always-on-top panel at the bottom right
// of its screen. Created once, at the first event-loop turn, when AppConfig's
// enableLatencyStatusWindow is set.
class LatencyStatusWindow {
public:
    static void createIfEnabled();
    // The window once created (tests).
    static QQuickView* window();
};
