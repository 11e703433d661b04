#pragma once

#include <QString>

class QObject;
class QQuickView;

// One developer overlay: its view model and scale under their context names, its QML
// page, the bottom corner it sits in and whether a press on a no-drag item still moves it.
struct OverlayWindowSetup {
    QString vmName;
    QObject* vm = nullptr;
    QString scaleName;
    double scale = 1.0;
    QString source;
    bool bottomRight = true;
    bool honourNoDrag = true;
};

// Shows `view` as a frameless, always-on-top panel for `setup`, placed in its screen's
// corner at the next turn, fitted to its content again after a screen change and deleted
// at quit.
void showOverlayWindow(QQuickView* view, const OverlayWindowSetup& setup);
