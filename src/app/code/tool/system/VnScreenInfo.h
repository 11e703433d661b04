#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QScreen;
class QWindow;

// Logs the displays the application runs on (at start and whenever the set of
// displays or a refresh rate changes) and names a window's display. GUI thread.
class VnScreenInfo {
public:
    static void start();
    // Stops the polling and forgets the displays; the next start() logs them again.
    static void stop();
    static void poll();
    static void logAll(const char* reason);
    static QString describe(const QWindow* window);

    // One display as the display system reports its current mode.
    struct DisplayMode {
        QRectF bounds;
        bool hasMode = true;
        double refreshHz = 0;
    };
    // The display system's list of online displays. Empty by default: on this
    // platform the windowing layer's rate is the current mode's rate.
    static void setDisplayModeSource(std::function<QList<DisplayMode>()> source);

    static double refreshRateOf(const QScreen* screen);
    static QString refreshText(double hz);
    static QString screenName(const QScreen* screen);
    static QString screenDescription(const QScreen* screen);

    // The remembered rates, for the change test (screen object to Hz).
    static QHash<const QScreen*, double> rememberedRates();
};
