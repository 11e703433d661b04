#pragma once

#include "VnInstalled.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Fetches the companion app's download configuration and opens the link of the user's
// channel in the browser. Process-wide, GUI thread only.
class LinkAppDownloadVM : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool downloading READ downloading WRITE setDownloading NOTIFY downloadingChanged)
public:
    struct Options {
        bool internal = true;
        // Origins ("https://host") of the domestic web host and the international
        // storage host.
        QString webHost;
        QString storageHost;
        // Opens a link; QDesktopServices::openUrl when empty.
        std::function<bool(const QUrl&)> openUrl;
    };

    // The process's view model: the one the start-up installed (made with programOptions()
    // on the first call when make-on-first-use is on); null once the start-up took it down.
    static LinkAppDownloadVM* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<LinkAppDownloadVM>& installed();
    // The program's options: the application's edition and the hosts of internal.json.
    static Options programOptions();
    explicit LinkAppDownloadVM(Options options, QObject* parent = nullptr);

    bool downloading() const { return downloading_; }
    void setDownloading(bool value);
    QString configUrl() const;

    Q_INVOKABLE void startDownload();
    void onConfigFetched(const QString& json);

signals:
    void downloadingChanged(bool value);
    void downloadFinished(bool success);

private:
    void finish(bool ok);

    Options options_;
    bool downloading_ = false;
};
