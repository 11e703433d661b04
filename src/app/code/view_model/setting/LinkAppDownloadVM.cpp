/*
 * Fetches a JSON configuration over HTTP, picks the download link for the current channel and
 * hands it to the browser. startDownload() raises the downloading flag and sends the request; the
 * reply goes to onConfigFetched(), and both success and failure end in finish(), which lowers the
 * flag and reports the result. The internal option selects the configuration address as well as
 * the JSON key, so the two always belong to the same channel.
 */
#include "LinkAppDownloadVM.h"

#include "FileStoreManager.h"
#include "HttpClient.h"
#include "VmProperty.h"
#include "VnApplication.h"

#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

// Placeholders until the edition file names the hosts.
constexpr const char* kDefaultWebHost = "https://www.vantrel-web.invalid";
constexpr const char* kDefaultStorageHost = "https://storage.vantrel-web.invalid";

LinkAppDownloadVM* makeLinkAppDownloadVM()
{
    return new LinkAppDownloadVM(LinkAppDownloadVM::programOptions());
}

// constinit makes this object ready before any dynamic initialisation runs, so its use does not
// depend on the order in which source files are initialised.
constinit vn::Installed<LinkAppDownloadVM> g_installed{"LinkAppDownloadVM", &makeLinkAppDownloadVM};

}  // namespace

LinkAppDownloadVM* LinkAppDownloadVM::instance()
{
    return g_installed.get();
}

vn::Installed<LinkAppDownloadVM>& LinkAppDownloadVM::installed()
{
    return g_installed;
}

LinkAppDownloadVM::Options LinkAppDownloadVM::programOptions()
{
    Options o;
    VnApplication* app = VnApplication::Instance();
    // Without an application object the internal channel is assumed.
    o.internal = app ? app->getInternal() : true;
    const QJsonObject edition = FileStoreManager::readJsonDocumentFromFile(
                                    FileStoreManager::getApplicationConfigPath() + QStringLiteral("/internal.json"))
                                    .object();
    // The default host applies when the key is absent or its value is not a string, which also
    // covers a file that yields no JSON object.
    o.webHost = edition.value(QStringLiteral("linkAppWebHost")).toString(QString::fromLatin1(kDefaultWebHost));
    o.storageHost =
        edition.value(QStringLiteral("linkAppStorageHost")).toString(QString::fromLatin1(kDefaultStorageHost));
    return o;
}

LinkAppDownloadVM::LinkAppDownloadVM(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{}

VN_VM_SETTER(LinkAppDownloadVM, setDownloading, bool, downloading_, downloadingChanged)

QString LinkAppDownloadVM::configUrl() const
{
    // The paths begin with a slash, so the hosts must be given without a trailing one.
    return options_.internal ? options_.webHost + QStringLiteral("/software/VantrelLink/software_upgrade_config.json")
                             : options_.storageHost + QStringLiteral("/vantrel_link/software_upgrade_config.json");
}

void LinkAppDownloadVM::startDownload()
{
    if (downloading_) {
        qWarning() << "link app download already in progress.";
        return;
    }
    setDownloading(true);
    const QString url = configUrl();
    qInfo().noquote() << QStringLiteral("startDownload configUrl:%1").arg(url);
    // The reply may arrive after this object has been destroyed; the guarded pointer is then null
    // and the handlers leave the object alone.
    QPointer<LinkAppDownloadVM> self = this;
    HttpClient(url)
        .success([self](const QString& body) {
            if (self)
                self->onConfigFetched(body);
        })
        .fail([self](const QString& error, int code) {
            qWarning().noquote()
                << QStringLiteral("fetch link app config failed. error:%1 errorCode:%2").arg(error).arg(code);
            if (self)
                self->finish(false);
        })
        .get();
}

// Each way out of this method calls finish() once; a path without it would leave the downloading
// flag set and block later calls to startDownload().
void LinkAppDownloadVM::onConfigFetched(const QString& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning().noquote() << QStringLiteral("parse link app config failed:%1").arg(error.errorString());
        finish(false);
        return;
    }
    const QJsonValue v =
        doc.object().value(options_.internal ? QStringLiteral("mac_cn_url") : QStringLiteral("mac_global_url"));
    // A missing key and a value of another type both become an empty string, so one check covers
    // them.
    const QString url = v.isString() ? v.toString() : QString();
    if (url.isEmpty()) {
        qWarning().noquote()
            << QStringLiteral("link app download url is empty. internal:%1").arg(options_.internal ? "true" : "false");
        finish(false);
        return;
    }
    // Only a web link goes to the browser: a file or another scheme's handler is never
    // started from a fetched text.
    const QUrl link(url, QUrl::StrictMode);
    if (!link.isValid() || link.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        link.host().isEmpty()) {
        qWarning().noquote() << QStringLiteral("link app download url refused (not https):%1").arg(url);
        finish(false);
        return;
    }
    qInfo().noquote() << QStringLiteral("link app download url:%1, opening in browser").arg(url);
    const bool ok = options_.openUrl ? options_.openUrl(link) : QDesktopServices::openUrl(link);
    // Success means that the link was handed over for opening, not that a file was downloaded.
    finish(ok);
}

void LinkAppDownloadVM::finish(bool ok)
{
    // The flag is lowered before the signal, so a slot of downloadFinished can start a new
    // download at once.
    setDownloading(false);
    emit downloadFinished(ok);
}
