/*
 * Makes blocking calls out of a service that answers later through callbacks. Each operation puts
 * a waiter into the slot of its kind, submits the request and blocks; the delegate's callbacks
 * take the waiter out of the slot and complete or fail it. The slots are shared state under one
 * mutex, which is released before a waiter is answered or a request is submitted.
 * installOrUpdateIfNeeded() builds on these operations: it compares the embedded versions with the
 * installed ones and activates when they call for it. abandonRequests() ends the waiting for good.
 */
#include "VirtualCameraExtension.h"

#include <QDebug>

CameraExtensionError CameraExtensionError::make(int code)
{
    switch (code) {
    case NotInstalled: return {code, QStringLiteral("Camera Extension is not installed")};
    case InvalidEmbeddedExtension: return {code, QStringLiteral("Embedded Camera Extension version is unavailable")};
    default: return {code, QStringLiteral("camera extension request failed")};
    }
}

// The outstanding waiters, one of each kind; read and written under one lock (the
// answers come on the GUI thread, the submits from jobs).
struct VirtualCameraExtension::Slots {
    std::mutex m;
    std::shared_ptr<CameraExtensionWaiter<bool>> activation;
    std::shared_ptr<CameraExtensionWaiter<bool>> deactivation;
    std::shared_ptr<CameraExtensionWaiter<CameraExtensionProperties>> properties;
    // Set once by abandonRequests() and never cleared: from then on an operation returns its error
    // without submitting anything.
    bool abandoned = false;
};

namespace {

CameraExtensionError abandonedError()
{
    return {CameraExtensionError::SystemError, QStringLiteral("abandoned at shutdown")};
}

QString describe(const CameraExtensionProperties& p)
{
    return QStringLiteral("{version %1 (%2), enabled %3}")
        .arg(p.bundleShortVersion, p.bundleVersion, p.isEnabled ? QStringLiteral("yes") : QStringLiteral("no"));
}

}  // namespace

// The slots are held by a shared pointer so that the callbacks can keep weak ones; the service may
// hold the delegate longer than this object lives.
VirtualCameraExtension::VirtualCameraExtension(std::shared_ptr<CameraExtensionService> service)
    : service_(std::move(service)), slots_(std::make_shared<Slots>()),
      delegate_(std::make_shared<CameraExtensionService::Delegate>())
{
    // An answer that comes after this object is gone (a late one at shutdown) is dropped.
    std::weak_ptr<Slots> weak = slots_;
    delegate_->replacing = [weak](const CameraExtensionProperties& installed, const CameraExtensionProperties& next) {
        if (weak.expired())
            return;
        qInfo().noquote() << QStringLiteral("actionForReplacingExtension: %1, withExtension: %2")
                                 .arg(describe(installed), describe(next));
    };
    // The answer does not name its request, so the filled slot tells which one it was, activation
    // before deactivation. The result number is only logged. A properties waiter is left alone
    // here, as foundProperties answers it.
    delegate_->finished = [weak](int result) {
        auto s = weak.lock();
        if (!s)
            return;
        qInfo().noquote() << QStringLiteral("Request finished with result: %1").arg(result);
        std::shared_ptr<CameraExtensionWaiter<bool>> a, d;
        {
            std::lock_guard<std::mutex> g(s->m);
            a = std::move(s->activation);
            d = std::move(s->deactivation);
            s->activation.reset();
            s->deactivation.reset();
        }
        if (a)
            a->complete(true);
        else if (d)
            d->complete(true);
    };
    delegate_->failed = [weak](const QString& error) {
        auto s = weak.lock();
        if (!s)
            return;
        qCritical().noquote() << QStringLiteral("request failed: %1").arg(error);
        const CameraExtensionError e{CameraExtensionError::SystemError, error};
        std::shared_ptr<CameraExtensionWaiter<bool>> a, d;
        std::shared_ptr<CameraExtensionWaiter<CameraExtensionProperties>> p;
        {
            std::lock_guard<std::mutex> g(s->m);
            a = std::move(s->activation);
            d = std::move(s->deactivation);
            s->activation.reset();
            s->deactivation.reset();
            // A failure carries just a text, so a properties waiter is failed only when neither an
            // activation nor a deactivation was waiting.
            if (!a && !d) {
                p = std::move(s->properties);
                s->properties.reset();
            }
        }
        if (a)
            a->fail(e);
        else if (d)
            d->fail(e);
        else if (p)
            p->fail(e);
    };
    delegate_->foundProperties = [weak](const std::vector<CameraExtensionProperties>& found) {
        auto s = weak.lock();
        if (!s)
            return;
        QStringList items;
        for (const auto& p : found)
            items << describe(p);
        qInfo().noquote() << QStringLiteral("foundProperties: [%1]").arg(items.join(QStringLiteral(", ")));
        std::shared_ptr<CameraExtensionWaiter<CameraExtensionProperties>> p;
        {
            std::lock_guard<std::mutex> g(s->m);
            p = std::move(s->properties);
            s->properties.reset();
        }
        // No waiter is left when the request was already failed, by abandonRequests() for example;
        // the answer is then only logged.
        if (!p)
            return;
        // An empty list is an answer, not a service failure: it becomes NotInstalled, which
        // installOrUpdateIfNeeded() treats as a reason to activate. Of several entries the first
        // is used.
        if (found.empty())
            p->fail(CameraExtensionError::make(CameraExtensionError::NotInstalled));
        else
            p->complete(found.front());
    };
}

// Blocks until the delegate, a later activation request or abandonRequests() answers the waiter.
// An empty result means success. The local pointer keeps the waiter alive after a callback has
// emptied the slot.
std::optional<CameraExtensionError> VirtualCameraExtension::installExtension()
{
    auto w = std::make_shared<CameraExtensionWaiter<bool>>();
    std::shared_ptr<CameraExtensionWaiter<bool>> earlier;
    {
        std::lock_guard<std::mutex> g(slots_->m);
        if (slots_->abandoned)
            return abandonedError();
        earlier = std::exchange(slots_->activation, w);
    }
    // A waiter that is replaced would never be answered.
    if (earlier)
        earlier->fail({CameraExtensionError::SystemError, QStringLiteral("superseded by a later activation request")});
    // The waiter is in its slot before the submit, so that the answer finds it. The lock is
    // already released, since the callbacks take the same non-recursive mutex.
    service_->submitActivation(delegate_);
    return w->wait();
}

// Works as installExtension() does, on the deactivation slot, so it does not supersede a waiting
// activation.
std::optional<CameraExtensionError> VirtualCameraExtension::uninstallExtension()
{
    auto w = std::make_shared<CameraExtensionWaiter<bool>>();
    std::shared_ptr<CameraExtensionWaiter<bool>> earlier;
    {
        std::lock_guard<std::mutex> g(slots_->m);
        if (slots_->abandoned)
            return abandonedError();
        earlier = std::exchange(slots_->deactivation, w);
    }
    if (earlier)
        earlier->fail(
            {CameraExtensionError::SystemError, QStringLiteral("superseded by a later deactivation request")});
    service_->submitDeactivation(delegate_);
    return w->wait();
}

// `out` is written only when properties were found; on an error it keeps what the caller put
// there.
std::optional<CameraExtensionError> VirtualCameraExtension::extensionProperties(CameraExtensionProperties* out)
{
    auto w = std::make_shared<CameraExtensionWaiter<CameraExtensionProperties>>();
    std::shared_ptr<CameraExtensionWaiter<CameraExtensionProperties>> earlier;
    {
        std::lock_guard<std::mutex> g(slots_->m);
        if (slots_->abandoned)
            return abandonedError();
        earlier = std::exchange(slots_->properties, w);
    }
    if (earlier)
        earlier->fail({CameraExtensionError::SystemError, QStringLiteral("superseded by a later properties request")});
    service_->submitProperties(delegate_);
    return w->wait(out);
}

void VirtualCameraExtension::abandonRequests()
{
    std::shared_ptr<CameraExtensionWaiter<bool>> a, d;
    std::shared_ptr<CameraExtensionWaiter<CameraExtensionProperties>> p;
    {
        std::lock_guard<std::mutex> g(slots_->m);
        // Setting the flag and emptying the slots under one lock leaves no gap: an operation has
        // either stored its waiter already, which is failed below, or sees the flag and returns.
        // One that has stored its waiter but not yet submitted still submits, and its wait returns
        // at once.
        slots_->abandoned = true;
        a = std::move(slots_->activation);
        d = std::move(slots_->deactivation);
        p = std::move(slots_->properties);
    }
    if (a)
        a->fail(abandonedError());
    if (d)
        d->fail(abandonedError());
    if (p)
        p->fail(abandonedError());
}

// Walks both texts together, comparing digit runs as numbers and other characters one by one. The
// result is 0 only for identical texts.
int VirtualCameraExtension::compareVersions(const QString& a, const QString& b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Leading zeros do not count towards the value: "02" and "2" both leave the run "2". A
            // run of zeros alone leaves an empty run, which is the smallest value.
            int si = i, sj = j;
            while (si < a.size() && a[si] == QLatin1Char('0'))
                ++si;
            while (sj < b.size() && b[sj] == QLatin1Char('0'))
                ++sj;
            int ei = si, ej = sj;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Without leading zeros the longer run is the larger number: in "1.10" against "1.9"
            // two digits meet one, giving 1. No run is converted to an integer, so a long one
            // cannot overflow.
            if (ei - si != ej - sj)
                return (ei - si) < (ej - sj) ? -1 : 1;
            // Runs of equal length have the same order as text and as numbers.
            const int c = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up and the other goes on, so the longer is the later: "1.2.1" comes after
    // "1.2".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    // Equal by value ("1.02", "1.2"): the plain text order decides.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A false result has two meanings, told apart by `error`: empty when no activation was needed, set
// when a check or the activation failed. It blocks for up to two requests, the properties and then
// the activation.
bool VirtualCameraExtension::installOrUpdateIfNeeded(std::optional<CameraExtensionError>* error)
{
    *error = std::nullopt;
    const auto embedded = service_->embeddedVersions();
    // Both embedded versions are needed for the comparisons below, so a missing or empty one ends
    // the check before any request is made.
    if (!embedded || embedded->bundleVersion.isEmpty() || embedded->bundleShortVersion.isEmpty()) {
        *error = CameraExtensionError::make(CameraExtensionError::InvalidEmbeddedExtension);
        return false;
    }
    const auto activate = [&] {
        *error = installExtension();
        return !*error;
    };
    CameraExtensionProperties installed;
    if (auto e = extensionProperties(&installed)) {
        // The optional tells that there was an error; its code has to be looked at separately, as
        // NotInstalled is 0. Any other error is passed on without an activation.
        if (e->code == CameraExtensionError::NotInstalled) {
            qInfo() << "Camera Extension is not installed; requesting activation";
            return activate();
        }
        *error = e;
        return false;
    }
    // Tested before the versions, so a disabled extension is activated even when the installed one
    // is newer.
    if (!installed.isEnabled) {
        qInfo() << "Camera Extension is disabled; requesting activation";
        return activate();
    }
    // Negative means that the embedded build is the older: embedded "1.9" against installed "1.10"
    // gives -1 and nothing is requested.
    const int order = compareVersions(embedded->bundleVersion, installed.bundleVersion);
    if (order < 0) {
        qInfo().noquote() << QStringLiteral("Camera Extension installed version %1 is newer than the in-app %2; "
                                            "downgrade skipped")
                                 .arg(installed.bundleVersion, embedded->bundleVersion);
        return false;
    }
    if (order > 0) {
        qInfo().noquote() << QStringLiteral("Camera Extension update requested: %1 -> %2")
                                 .arg(installed.bundleVersion, embedded->bundleVersion);
        return activate();
    }
    // Reached only when the build versions are identical texts. Any difference in the marketing
    // version, up or down, leads to an activation.
    if (embedded->bundleShortVersion != installed.bundleShortVersion) {
        qInfo().noquote() << QStringLiteral("Camera Extension short-version update requested: %1 -> %2")
                                 .arg(installed.bundleShortVersion, embedded->bundleShortVersion);
        return activate();
    }
    qInfo().noquote() << QStringLiteral("Camera Extension is current at %1").arg(installed.bundleVersion);
    return false;
}
