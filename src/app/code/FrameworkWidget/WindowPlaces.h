#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

// Where the user left the program's secondary windows (by name), kept across restarts in a
// JSON file: {"<name>": {"x", "y", "width", "height"}}. Writes are coalesced for 500 ms and
// go through the one safe writer; flush() writes a pending change at once. GUI thread.
class WindowPlaces : public QObject {
    Q_OBJECT
public:
    explicit WindowPlaces(QString filePath, QObject* parent = nullptr);
    ~WindowPlaces() override;

    // The saved rectangle of `name` (client area, global logical pixels) while it still lies
    // mostly on one of the screens; an empty rectangle otherwise.
    Q_INVOKABLE QRect place(const QString& name) const;
    Q_INVOKABLE void setPlace(const QString& name, const QRect& rect);
    void flush();

    // Whether enough of `rect` is on the screen areas for the user to reach and move it.
    static bool reachable(const QRect& rect, const QList<QRect>& screens);

private:
    void read();
    void write();

    QString filePath_;
    QHash<QString, QRect> places_;
    QTimer saveTimer_;
};
