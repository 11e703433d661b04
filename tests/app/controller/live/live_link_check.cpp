// Starts the live platforms as the program does and prints, per platform, whether it is
// linked and the account's name.
#include "LivePlatformService.h"
#include "LiveStartup.h"
#include "VnSecureStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vn::os::keychain::setSecureStore(vn::os::keychain::makeSecretServiceStore(10000));
    if (!live::platformManager().start())
        return 2;
    LivePlatform::LivePlatformService* live = LivePlatform::LivePlatformService::installed();
    if (!live)
        return 3;
    // Links come from the Secret Service on a worker: wait for the manager's word.
    QEventLoop wait;
    QObject::connect(live, &LivePlatform::LivePlatformService::sigPlatformLinkLoaded, &wait, [&] {
        if (live->linksLoaded())
            wait.quit();
    });
    QTimer::singleShot(120000, &wait, &QEventLoop::quit);
    if (!live->linksLoaded())
        wait.exec();
    if (!live->linksLoaded())
        return 4;
    for (const QString& name : live->supportedPlatforms())
        std::printf("%s %d %s\n", qPrintable(name), live->isLoggedIn(name) ? 1 : 0, qPrintable(live->userName(name)));
    std::fflush(stdout);
    // The manager lives until exit with the other statics, as in the program.
    return 0;
}
