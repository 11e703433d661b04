#pragma once

#include <QObject>
#include <QVariantList>

// Only in the start-up failure tests' build of the program: lets a test document find any
// object by name, save a picture of a window and list the Qt Quick controls under an object with the QML type that
// gives each its look (the innermost one over the C++ control).
class StyleProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The first object named `name` in the object and item trees under `root`.
    Q_INVOKABLE QObject* find(QObject* root, const QString& name) const;
    // That type's class name; empty for a C++ control used as it is.
    Q_INVOKABLE QString styleClass(QObject* object) const;
    // Every control, popup and label under `root` once: {"type", "name", "style", "shown"},
    // "style" as styleClass().
    Q_INVOKABLE QVariantList controls(QObject* root) const;
    // What the item takes input as: "button", "slider", "combo", "spin", "text" (an editable
    // text outside a control), "area" (an enabled mouse area taking presses); empty otherwise.
    Q_INVOKABLE QString inputKind(QObject* object) const;
    // The window as drawn (its colour, items and popups) saved to `path`; false when it failed.
    Q_INVOKABLE bool saveWindow(QObject* window, const QString& path) const;
};
