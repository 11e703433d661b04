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
            if (reply.isValid() && reply.value().isValid())
                fd = ::dup(reply.value().fileDescriptor());
        }
        const quint32 id = ++next_;
        if (fd < 0)
            qInfo().noquote() << "[POWER] no logind idle inhibitor, display sleep not held:" << name;
        held_.insert(id, fd);
        return id;
    }

    void release(quint32 id) override
    {
        const auto it = held_.find(id);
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

PowerAssertion* installed = nullptr;

}  // namespace

PowerAssertion* PowerAssertion::instance()
{
    // Never destroyed: singletons made before the first call release their assertions
    // from their own static destructors, after a function-local backend would be gone.
    // The kernel closes the inhibitor descriptors at exit.
    static LinuxPowerAssertion* const linuxBackend = new LinuxPowerAssertion;
    return installed ? installed : linuxBackend;
}

void PowerAssertion::setInstance(PowerAssertion* backend)
{
    installed = backend;
}

}  // namespace vn::os
