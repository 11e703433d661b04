/*
 * Chooses the rate at which a camera is opened, and afterwards brings it back to the rate the user
 * asked for. prepare fills a Plan from the device's abilities, open tries it and lets retry amend
 * it, and lock acts on the amended Plan once capture runs. These steps are static and share
 * nothing but the Plan. The atomics belong to the later check: published stores the two rates and
 * resets the counters, then verifyOnce waits for the third measurement and logs one verdict.
 */
#include "MacFpsPolicy.h"

#include "MacCameraMonitoring.h"
#include "UsbDeviceMac.h"

#include <QDebug>
#include <QOperatingSystemVersion>
#include <QStringList>
#include <QSysInfo>

#include <cmath>

namespace {

const char* flag(bool b)
{
    return b ? "true" : "false";
}

// The system's name and version as major.minor.micro.
QString osText()
{
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    // Components the system does not specify are negative in Qt, hence the clamp to zero.
    if (v.type() != QOperatingSystemVersion::Unknown)
        return QStringLiteral("%1 %2.%3.%4")
            .arg(v.name())
            .arg(std::max(v.majorVersion(), 0))
            .arg(std::max(v.minorVersion(), 0))
            .arg(std::max(v.microVersion(), 0));
    const QStringList parts = QSysInfo::productVersion().split(QLatin1Char('.'));
    // Missing parts count as zero and leading zeros vanish, so "22.04" is printed as 22.4.0.
    auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    return QStringLiteral("%1 %2.%3.%4").arg(QSysInfo::productType()).arg(part(0)).arg(part(1)).arg(part(2));
}

// macOS before 15.0 runs "under" Sequoia; every other system "over".
bool underSequoia()
{
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    // The type is tested first because versions of different systems cannot be ordered against
    // each other. The answer only chooses a word in lock's last log line.
    return v.type() == QOperatingSystemVersion::MacOS &&
           v < QOperatingSystemVersion(QOperatingSystemVersion::MacOS, 15);
}

}  // namespace

// Makes no change to the camera; it only asks what the device offers. For a camera with 15~30, a
// user rate of 30 opens directly, while 25 opens at 30 with restoreFps set, so that lock can bring
// it down to 25.
MacFpsPolicy::Plan MacFpsPolicy::prepare(uint camIndex, const QString& device, int width, int height, int userFps)
{
    Plan p;
    p.userFps = userFps;
    p.devIndex = getSystemVideoIndex(device.toUtf8().constData());
    p.maxSupportedFps = MacCameraMonitoring::maxFrameDuration(p.devIndex, width, height);
    p.userFpsSupported =
        userFps > 0 && MacCameraMonitoring::isFrameRateSupported(p.devIndex, width, height, double(userFps));
    if (p.userFpsSupported) {
        qInfo().nospace() << "[MacFps] prepare: cam=" << camIndex << " device supports " << userFps
                          << "fps, opening with user fps directly (max fps workaround skipped)";
        p.openFps = userFps;
        p.restoreFps = false;
    } else if (p.maxSupportedFps > 0) {
        // Both can be equal although the rate was not reported as supported: a camera ending at 24
        // has its maximum lifted to 30, so a user rate of 30 opens at 30 with nothing to restore.
        p.restoreFps = p.maxSupportedFps != userFps;
        p.openFps = p.restoreFps ? p.maxSupportedFps : userFps;
    } else {
        // No device or no format of this size was found. The maximum stays 0, which also keeps
        // retry from making a second attempt.
        qWarning().nospace() << "[MacFps] prepare: cam=" << camIndex << " devIndex=" << p.devIndex
                             << " maxFrameDuration unavailable, opening with user fps " << userFps
                             << " this time; if the following open fails, the workaround path is broken";
        p.openFps = userFps;
        p.restoreFps = false;
    }
    const char* supported = userFps > 0 ? (p.userFpsSupported ? "yes" : "no") : "n/a";
    qInfo().nospace() << "[MacFps] prepare: cam=" << camIndex << " os=" << osText().toUtf8().constData()
                      << " dev=" << device << " res=" << width << "x" << height << " userFps=" << userFps
                      << " userFpsSupported=" << supported << " fpsProbe="
                      << "on"
                      << " maxSupportedFps=" << p.maxSupportedFps << " openFps=" << p.openFps
                      << " restoreFps=" << flag(p.restoreFps);
    return p;
}

bool MacFpsPolicy::retry(uint camIndex, bool firstResult, Plan& plan, const OpenFn& open)
{
    if (firstResult)
        return true;
    // A second attempt makes sense only at a different, known rate. With restoreFps set, the first
    // open already used the maximum, so repeating it would change nothing.
    if (plan.restoreFps || plan.maxSupportedFps <= 0 || plan.maxSupportedFps == plan.openFps)
        return false;
    qWarning().nospace() << "[MacFps] retry: cam=" << camIndex << " open with user fps " << plan.openFps
                         << " failed, retry with max supported fps " << plan.maxSupportedFps
                         << " (try to lock back to user fps afterwards)";
    // An empty function counts as a failed open. As an example, 60 is accepted on a 59.94 camera
    // whose maximum is 59; if opening at 60 fails, this tries 59.
    const bool opened = open && open(plan.maxSupportedFps);
    qInfo().nospace() << "[MacFps] retry result: cam=" << camIndex << " openFps=" << plan.maxSupportedFps
                      << " opened=" << flag(opened);
    // The plan is amended even if this attempt failed, so it names the last rate tried. restoreFps
    // makes lock aim for the user's rate again.
    plan.openFps = plan.maxSupportedFps;
    plan.restoreFps = true;
    return opened;
}

bool MacFpsPolicy::open(uint camIndex, const QString& device, int width, int height, int userFps, const OpenFn& openFn,
                        Plan* planOut)
{
    Plan plan = prepare(camIndex, device, width, height, userFps);
    const bool first = openFn && openFn(plan.openFps);
    const bool result = retry(camIndex, first, plan, openFn);
    // Copied only after retry, which may have changed the rate and the restore flag. The caller
    // gets the plan on failure too, and needs this version for lock.
    if (planOut)
        *planOut = plan;
    return result;
}

void MacFpsPolicy::lock(uint camIndex, const QString& device, const Plan& plan)
{
    // Resolved again from the device instead of taken from the plan, since positions can shift
    // while the camera is being opened.
    const int devIndex = getSystemVideoIndex(device.toUtf8().constData());
    // Without a positive user rate there is no target to lock to, so the stream stays at its
    // opening rate.
    if (plan.restoreFps && plan.userFps < 1) {
        qWarning().nospace() << "[MacFps] lock skipped: cam=" << camIndex << " invalid userFps(" << plan.userFps
                             << "), keep openFps=" << plan.openFps << "fps, perf panel expected fps stays 0 (hidden)";
    } else if (plan.restoreFps) {
        qInfo().nospace() << "[MacFps] lock begin: cam=" << camIndex << " devIndex=" << devIndex
                          << " target=" << plan.userFps << " openFps=" << plan.openFps;
        const MacFpsLockResult r = MacCameraMonitoring::lockVideoFrameRate(devIndex, double(plan.userFps));
        qInfo().nospace() << "[MacFps] lock: cam=" << camIndex << " devIndex=" << r.deviceIndex << "/" << r.deviceCount
                          << " target=" << plan.userFps
                          << " planned=" << QString::number(r.plannedFps, 'f', 2).toUtf8().constData()
                          << " applied=" << QString::number(r.appliedFps, 'f', 2).toUtf8().constData() << " ranges=["
                          << r.rangesText.toUtf8().constData() << "] ok=" << flag(r.ok);
        // A failed lock is only logged: the stream is not stopped and the caller is not told.
        if (!r.ok) {
            qWarning().nospace() << "[MacFps] lock FAILED: cam=" << camIndex << " reason=" << r.reason
                                 << " -- this stream keeps capturing at openFps=" << plan.openFps
                                 << "fps while the perf panel still expects " << plan.userFps
                                 << "fps (no false 50%, but UVC/convert run at double rate, worse battery and heat)";
        }
    } else {
        qInfo().nospace() << "[MacFps] lock: cam=" << camIndex << " skipped (openFps == userFps=" << plan.userFps
                          << ")";
    }
    qInfo().nospace() << "[MacFps] run in " << (underSequoia() ? "under" : "over")
                      << " macOS Sequoia(15.0) cam=" << camIndex << " openFps=" << plan.openFps
                      << " userFps=" << plan.userFps;
}

// Starts a fresh check for a newly opened stream, whatever the state of the previous one. A rate
// below 1 in either argument keeps verifyOnce silent.
void MacFpsPolicy::published(int openFps, int userFps)
{
    openFps_ = openFps;
    userFps_ = userFps;
    fpsVerifyCount_ = 0;
    fpsVerified_ = false;
}

void MacFpsPolicy::verifyOnce(uint camIndex, double measured)
{
    // Local copies keep the comparisons and the log text on the same pair of values, even if
    // published runs meanwhile.
    const int o = openFps_;
    const int u = userFps_;
    if (o < 1 || u < 1)
        return;
    // fetch_add returns the count before the increment, so the first two windows see 0 and 1 and
    // leave; the third sees 2 and goes on.
    if (fpsVerifyCount_.fetch_add(1) < 2)
        return;
    // The exchange lets a single caller through; later windows find true and return until
    // published clears it.
    if (fpsVerified_.exchange(true))
        return;
    const QByteArray m = QString::number(measured, 'f', 1).toUtf8();
    // With equal rates no lock was needed, so there is nothing to tell apart.
    if (o == u) {
        qInfo().nospace() << "[MacFps] verify: cam=" << camIndex << " openFps=userFps=" << u
                          << " measured=" << m.constData() << "fps => PASS (no frame rate lock needed)";
    } else if (std::fabs(measured - u) <= 3.0) {
        qInfo().nospace() << "[MacFps] verify: cam=" << camIndex << " measured=" << m.constData()
                          << "fps ~= userFps=" << u << " (openFps=" << o << ") => PASS lock effective";
    } else if (std::fabs(measured - o) <= 3.0) {
        qWarning().nospace() << "[MacFps] verify: cam=" << camIndex << " measured=" << m.constData()
                             << "fps ~= openFps=" << o << " but userFps=" << u
                             << " => FAIL lock not effective! UVC/convert still running at " << o
                             << "fps, see the [MacFps] lock lines above";
    } else {
        qWarning().nospace() << "[MacFps] verify: cam=" << camIndex << " measured=" << m.constData()
                             << "fps matches neither openFps=" << o << " nor userFps=" << u
                             << " => check for long exposure or dropped frames";
    }
}
