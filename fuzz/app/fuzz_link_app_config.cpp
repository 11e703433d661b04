// The companion app's download configuration (fetched from the network) on arbitrary
// bytes: every configuration ends the request exactly once, and only an https link
// of the channel's key is ever opened.
#include "FuzzQuiet.h"
#include "LinkAppDownloadVM.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

using vn::fuzz::check;

// Feeds the same bytes to a fresh view model for each channel, with a lambda in place of the real
// link opener. The lambda records each URL and opens nothing, so the checks can compare the
// recorded list with the finish signal and with the JSON itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication* app = [] {
        vn::fuzz::silenceQtLogging();
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    for (const bool internal : {true, false}) {
        QList<QUrl> opened;
        LinkAppDownloadVM vm({internal, QStringLiteral("https://a.invalid"), QStringLiteral("https://b.invalid"),
                              [&opened](const QUrl& u) {
                                  opened << u;
                                  // Reports every open as successful, which is why success has to
                                  // match a non-empty list below.
                                  return true;
                              }});
        int finished = 0;
        bool success = false;
        QObject::connect(&vm, &LinkAppDownloadVM::downloadFinished, [&](bool ok) {
            ++finished;
            success = ok;
        });
        vm.onConfigFetched(QString::fromUtf8(bytes));
        // No event loop runs here, so the finish signal has to arrive before onConfigFetched
        // returns.
        check(finished == 1, "one finish per configuration");
        check(success == !opened.isEmpty(), "success only when a link was opened");
        check(opened.size() <= 1, "at most one link");
        if (!opened.isEmpty()) {
            check(opened[0].scheme() == QLatin1String("https"), "only https links");
            // Goes through QString and back so that invalid UTF-8 becomes the same replacement
            // characters the view model was given; parsing the raw bytes could give a different
            // object.
            const QJsonObject o = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8()).object();
            const QString key = internal ? QStringLiteral("mac_cn_url") : QStringLiteral("mac_global_url");
            check(QUrl(o.value(key).toString(), QUrl::StrictMode) == opened[0], "the channel's own link");
        }
    }
    return 0;
}
