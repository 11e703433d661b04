#include "VnScreenInfo.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {
bool g_started = false;
QPointer<QTimer> g_timer;
QHash<const QScreen*, double> g_rates;
std::function<QList<VnScreenInfo::DisplayMode>()> g_modes;
}  // namespace

void VnScreenInfo::setDisplayModeSource(std::function<QList<DisplayMode>()> source)
{
    g_modes = std::move(source);
}

double VnScreenInfo::refreshRateOf(const QScreen* screen)
{
    if (!screen)
        return 0;
    double rate = 0;
    if (g_modes) {
        const QRect g = screen->geometry();
        for (const DisplayMode& d : g_modes()) {
            const bool match = std::fabs(d.bounds.x() - g.x()) <= 1.0 && std::fabs(d.bounds.y() - g.y()) <= 1.0 &&
                               std::fabs(d.bounds.width() - g.width()) <= 1.0 &&
                               std::fabs(d.bounds.height() - g.height()) <= 1.0;
            if (!match || !d.hasMode)
                continue;
            rate = d.refreshHz;
            break;
        }
    }
    if (!(rate > 0))
        rate = screen->refreshRate();
    return rate;
}

QString VnScreenInfo::refreshText(double hz)
{
    return hz > 0 ? QStringLiteral("%1Hz").arg(hz, 0, 'f', 2) : QStringLiteral("n/a");
}

QString VnScreenInfo::screenName(const QScreen* screen)
{
    if (!screen)
        return QStringLiteral("-");
    const QString n = screen->name().trimmed();
    return n.isEmpty() ? QStringLiteral("unknown") : n;
}

QString VnScreenInfo::screenDescription(const QScreen* screen)
{
    const QRect g = screen->geometry();
    return QStringLiteral("%1[%2x%3 %4 dpr=%5]")
        .arg(screenName(screen))
        .arg(g.width())
        .arg(g.height())
        .arg(refreshText(refreshRateOf(screen)))
        .arg(screen->devicePixelRatio(), 0, 'f', 2);
}

QHash<const QScreen*, double> VnScreenInfo::rememberedRates()
{
    return g_rates;
}

void VnScreenInfo::logAll(const char* reason)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QStringList parts;
    for (const QScreen* s : screens)
        parts << screenDescription(s);
    qInfo() << QStringLiteral("[Display] %1 count=%2 %3")
                   .arg(QString::fromUtf8(reason))
                   .arg(screens.size())
                   .arg(parts.join(QLatin1Char(' ')));
    QHash<const QScreen*, double> rates;
    for (const QScreen* s : screens) {
        const double now = refreshRateOf(s);
        rates.insert(s, now > 0 ? now : g_rates.value(s, 0.0));
    }
    g_rates = rates;
}

void VnScreenInfo::poll()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool changed = screens.size() != g_rates.size();
    for (int i = 0; !changed && i < screens.size(); ++i) {
        const QScreen* s = screens.at(i);
        const auto it = g_rates.constFind(s);
        if (it == g_rates.constEnd()) {
            changed = true;
            break;
        }
        const double now = refreshRateOf(s);
        if (now <= 0)
            continue;
        changed = !qFuzzyCompare(it.value() + 1.0, now + 1.0);
    }
    if (changed)
        logAll("refresh changed");
}

void VnScreenInfo::start()
{
    if (g_started)
        return;
    g_started = true;
    logAll("startup");
    if (!g_timer && qApp) {
        g_timer = new QTimer(qApp);
        g_timer->setInterval(5000);
        QObject::connect(g_timer, &QTimer::timeout, [] { poll(); });
        g_timer->start();
    }
}

void VnScreenInfo::stop()
{
    delete g_timer.data();
    g_rates.clear();
    g_started = false;
}

QString VnScreenInfo::describe(const QWindow* window)
{
    const QScreen* s = window ? window->screen() : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return QStringLiteral("-");
    return QStringLiteral("%1@%2").arg(screenName(s), refreshText(refreshRateOf(s)));
}
