// Child of the kill test: fails every batch of one event, so that each event rewrites
// the pending file in the folder argv[1]; prints "persisted N" once each is on disk, then
// idles.
#include "AnalyticsManager.h"
#include "AuthManager.h"
#include "FakeReporter.h"
#include "VnSecureStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore());
    AuthManager auth;
    AnalyticsManager::Options o;
    o.auth = &auth;
    o.pendingFolder = QString::fromLocal8Bit(argv[1]);
    o.makeReporter = [](QObject*) {
        auto r = std::make_unique<vn::test::FakeReporter>();
        r->autoAnswer = false;
        return r;
    };
    AnalyticsManager m(std::move(o));
    m.initialize();
    m.setBatchSize(1);
    const QString pad(500, QLatin1Char('x'));
    for (int i = 0; i < 490; ++i) {
        m.track(QStringLiteral("kill_test"), QJsonObject{{QStringLiteral("i"), i}, {QStringLiteral("pad"), pad}});
        m.waitForPendingWrites();
        std::printf("persisted %d\n", i);
        std::fflush(stdout);
    }
    return app.exec();
}
