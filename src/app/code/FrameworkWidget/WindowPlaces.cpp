#include "WindowPlaces.h"

#include "VnSafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr int kSaveDelayMs = 500;
// Every side of a saved window fits a 32-bit screen and is at least this large (a bar of
// one row of buttons is lower than 64).
constexpr int kMinSide = 16;
// What of a window must lie on a screen to be reached: this much of each side, or all of it.
constexpr int kReachSide = 64;
constexpr int kMaxCoordinate = 1 << 20;

}  // namespace

WindowPlaces::WindowPlaces(QString filePath, QObject* parent) : QObject(parent), filePath_(std::move(filePath))
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &WindowPlaces::write);
    read();
}

WindowPlaces::~WindowPlaces()
{
    flush();
}

bool WindowPlaces::reachable(const QRect& rect, const QList<QRect>& screens)
{
    if (rect.width() < kMinSide || rect.height() < kMinSide)
        return false;
    for (const QRect& screen : screens) {
        const QRect on = rect.intersected(screen);
        // The title bar's strip above the client area must be on this screen for a move.
        if (on.width() >= std::min(kReachSide, rect.width()) && on.height() >= std::min(kReachSide, rect.height()) &&
            rect.top() >= screen.top())
            return true;
    }
    return false;
}

QRect WindowPlaces::place(const QString& name) const
{
    const QRect rect = places_.value(name);
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.append(s->availableGeometry());
    return reachable(rect, screens) ? rect : QRect();
}

void WindowPlaces::setPlace(const QString& name, const QRect& rect)
{
    if (rect.width() < kMinSide || rect.height() < kMinSide || places_.value(name) == rect)
        return;
    places_.insert(name, rect);
    saveTimer_.start();
}

void WindowPlaces::flush()
{
    if (saveTimer_.isActive()) {
        saveTimer_.stop();
        write();
    }
}

void WindowPlaces::read()
{
    QByteArray bytes;
    QString why;
    // A few windows' places: a larger file, or anything but a regular file, is not ours.
    const vn::ReadResult read = vn::readRegularFile(filePath_, bytes, &why, 64 * 1024);
    if (read == vn::ReadResult::Missing)
        return;
    if (read != vn::ReadResult::Ok) {
        qWarning().noquote() << "[WindowPlaces] cannot read" << filePath_ << ":" << why;
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject()) {
        qWarning().noquote() << "[WindowPlaces] ignoring" << filePath_ << ":" << error.errorString();
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const auto coordinate = [&](const char* key, int low) {
            const double v = o.value(QLatin1String(key)).toDouble(-double(kMaxCoordinate) - 1);
            return v >= low && v <= kMaxCoordinate ? int(v) : std::optional<int>();
        };
        const auto x = coordinate("x", -kMaxCoordinate), y = coordinate("y", -kMaxCoordinate);
        const auto w = coordinate("width", kMinSide), h = coordinate("height", kMinSide);
        if (x && y && w && h)
            places_.insert(it.key(), QRect(*x, *y, *w, *h));
    }
}

void WindowPlaces::write()
{
    QJsonObject root;
    for (auto it = places_.cbegin(); it != places_.cend(); ++it)
        root.insert(it.key(),
                    QJsonObject{{"x", it->x()}, {"y", it->y()}, {"width", it->width()}, {"height", it->height()}});
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // The writer logs a failure once and keeps the old file.
    vn::SafeFileWriter::save(filePath_, QJsonDocument(root).toJson());
}
