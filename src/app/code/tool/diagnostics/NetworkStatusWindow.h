#pragma once

class QQuickView;

// The developer's network overlay: a frameless, always-on-top panel at the bottom left
// of its screen. Created once, at the first event-loop turn, when AppConfig's
// enableNetworkStatusWindow is set.
class NetworkStatusWindow {
public:
    static void createIfEnabled();
    static QQuickView* window();
};
