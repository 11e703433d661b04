// vantrel-vcam: the camera extension. Publishes the virtual camera to clients of the
// frame-relay socket and runs the main queue until SIGINT or SIGTERM.

#include "ExtensionProviderSource.h"
#include "PipeWireCamera.h"
#include "VcamSocket.h"
#include "VirtualCameraLogger.h"
#include "VirtualCameraMode.h"

#include <QString>

#include <climits>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds the path from the running executable, so the installed tree can be moved as a whole:
// /opt/x/bin/vantrel-vcam gives /opt/x/bin/../share/vantrel-vcam/placeholder.png. Empty when the
// link cannot be read.
QString placeholderPath()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    // readlink adds no terminating zero, so the length is passed along.
    const QString path = QString::fromLocal8Bit(exe, int(n));
    return path.left(path.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/../share/vantrel-vcam/placeholder.png");
}

}  // namespace

int main()
{
    VirtualCameraConstants::kFrameRate = 30;
    VirtualCameraConstants::fixedCamWidth = 1920;
    VirtualCameraConstants::fixedCamHeight = 1080;

    // SIGINT and SIGTERM end the main queue; every other thread starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before anything that may start a thread, because a thread inherits the mask of
    // its creator. A thread without it would take the signal's default action and end the process
    // without the shutdown below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Declared before the provider source, which gets a pointer to it through env, so it is
    // destroyed after it.
    vn::vcam::SerialQueue mainQueue("main", vn::vcam::SerialQueue::Mode::Driven);
    ExtensionDeviceSource::Environment env;
    env.mainQueue = &mainQueue;
    env.placeholderPath = placeholderPath();
    ExtensionProviderSource providerSource(nullptr, env);

    VirtualCameraLogger::write(QStringLiteral("Camera extension service starting"), QStringLiteral("service"),
                               QStringLiteral("INFO"));
    const vn::vcam::Error started = vn::vcam::Provider::startService(providerSource.provider());
    if (!started.ok()) {
        const QString text =
            QStringLiteral("Failed to start camera service: ") + QString::fromStdString(started.localizedDescription());
        VirtualCameraLogger::write(text, QStringLiteral("service"), QStringLiteral("ERROR"));
        // The file line is written on another thread, so without this the process could exit
        // before the reason reaches the file.
        VirtualCameraLogger::flush();
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return 1;
    }

    // PipeWire applications see the camera too, when a PipeWire daemon runs.
    std::unique_ptr<PipeWireCamera> pipewire;
    // Only a socket backend has a host to share. A failure to start here is logged and the service
    // goes on without PipeWire.
    if (auto socket = std::dynamic_pointer_cast<vn::vcam::SocketService>(vn::vcam::serviceBackendSlot().get())) {
        std::string why;
        pipewire = PipeWireCamera::start(socket->host(), &why);
        if (!pipewire)
            VirtualCameraLogger::write(QStringLiteral("PipeWire camera unavailable: ") + QString::fromStdString(why),
                                       QStringLiteral("service"), QStringLiteral("INFO"));
    }

    std::thread waiter([&mainQueue, stopSignals] {
        int sig = 0;
        // The signal is taken in an ordinary thread and not in a handler, so quit() is free to
        // lock and wake.
        sigwait(&stopSignals, &sig);
        mainQueue.quit();
    });
    mainQueue.run();
    VirtualCameraLogger::write(QStringLiteral("Camera extension service stopping"), QStringLiteral("service"),
                               QStringLiteral("INFO"));
    VirtualCameraLogger::flush();
    // The waiter uses mainQueue by reference, so it must end before main returns.
    waiter.join();
    // Goes before the socket service stops, since it was started on that service's host.
    pipewire.reset();
    if (auto backend = vn::vcam::serviceBackendSlot().get())
        if (auto socket = std::dynamic_pointer_cast<vn::vcam::SocketService>(backend))
            socket->stop();
    // No tick may run once main's objects and the statics go.
    providerSource.deviceSource()->shutdown();
    return 0;
}
