// Saves three platforms' links in turn, forever, printing a line after each save; the
// tests kill it at random moments.
#include "LiveTestSupport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore());
    vn::test::TestPlatform platforms[] = {vn::test::TestPlatform(QStringLiteral("YouTube")),
                                          vn::test::TestPlatform(QStringLiteral("Twitch")),
                                          vn::test::TestPlatform(QStringLiteral("Trovo"))};
    for (qint64 i = 0;; ++i) {
        auto& p = platforms[i % 3];
        // A growing name makes every write a different length.
        p.setCredentials(LivePlatform::OAuthCredentials{"a", "r", i, QString::number(i), QString(int(i % 500), 'n')});
        p.setStreamInfo(LivePlatform::StreamInfo{QStringLiteral("rtmp://h/app/%1").arg(i), "k", ""});
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}
