/*
 * Holds logind idle inhibitors under numeric ids and chooses the backend the process uses.
 * preventDisplaySleep stores the descriptor obtained from logind in held_, and release closes it,
 * which ends the inhibition. instance prefers the pointer set through setInstance and otherwise
 * asks g_installed, while makeDefault builds a separate backend that the caller owns.
 */
#include "PowerAssertion.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDebug>
#include <QHash>

#include <unistd.h>

namespace vn::os {

namespace {

// logind's "idle" inhibitor: held while its file descriptor stays open.
class LinuxPowerAssertion final : public PowerAssertion {
public:
    quint32 preventDisplaySleep(const QString& name) override
    {
        int fd = -1;
        QDBusConnection bus = QDBusConnection::systemBus();
        if (bus.isConnected()) {
            QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"), bus);
            const QDBusReply<QDBusUnixFileDescriptor> reply =
                login.call(QStringLiteral("Inhibit"), QStringLiteral("idle"), QStringLiteral("VANTREL STUDIO"), name,
                           QStringLiteral("block"));
            // The reply's descriptor object closes its own copy when destroyed, so a duplicate is
            // kept; without it the inhibitor would end as soon as this block is left.
            if (reply.isValid() && reply.value().isValid())
                fd = ::dup(reply.value().fileDescriptor());
        }
        // An id is given out even when fd is -1, so callers pair it with release in the same way;
        // release then just drops the table entry.
        const quint32 id = ++next_;
        if (fd < 0)
            qInfo().noquote() << "[POWER] no logind idle inhibitor, display sleep not held:" << name;
        held_.insert(id, fd);
        return id;
    }

    void release(quint32 id) override
    {
        const auto it = held_.find(id);
        // An id that is unknown or already released changes nothing, so no descriptor is closed
        // twice.
        if (it == held_.end())
            return;
        if (it.value() >= 0)
            ::close(it.value());
        held_.erase(it);
    }

private:
    quint32 next_ = 0;
    QHash<quint32, int> held_;
};

PowerAssertion* g_override = nullptr;

PowerAssertion* makeLinuxBackend()
{
    return new LinuxPowerAssertion;
}

// Made on first use (tests), never destroyed then: the kernel closes the inhibitor
// descriptors at exit.
constinit vn::Installed<PowerAssertion> g_installed{"PowerAssertion", &makeLinuxBackend};

}  // namespace

PowerAssertion* PowerAssertion::instance()
{
    return g_override ? g_override : g_installed.get();
}

vn::Installed<PowerAssertion>& PowerAssertion::installed()
{
    return g_installed;
}

std::unique_ptr<PowerAssertion> PowerAssertion::makeDefault()
{
    return std::unique_ptr<PowerAssertion>(makeLinuxBackend());
}

void PowerAssertion::setInstance(PowerAssertion* backend)
{
    g_override = backend;
}

}  // namespace vn::os
