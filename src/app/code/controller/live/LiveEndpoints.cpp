#include "LiveEndpoints.h"

#include "FileStoreManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace LivePlatform {

namespace {

QString httpsOrigin(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return {};
    QString origin = QStringLiteral("https://") + url.host(QUrl::FullyEncoded);
    if (url.port() > 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

bool isHostName(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    return re.match(text).hasMatch();
}

}  // namespace

QString LiveEndpoints::filePath()
{
    return FileStoreManager::getConfigPath() + QStringLiteral("live_platforms.json");
}

LiveEndpoints LiveEndpoints::fromJson(const QByteArray& json)
{
    LiveEndpoints e;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const auto origin = [&o](const char* key, QString& field) {
        if (!o.contains(QLatin1String(key)))
            return;
        const QString v = httpsOrigin(o.value(QLatin1String(key)).toString());
        if (v.isEmpty())
            qWarning().noquote() << "[LiveEndpoints]" << key << "is not an HTTPS origin; default kept";
        else
            field = v;
    };
    const auto host = [&o](const char* key, QString& field) {
        if (!o.contains(QLatin1String(key)))
            return;
        const QString v = o.value(QLatin1String(key)).toString();
        if (isHostName(v))
            field = v;
        else
            qWarning().noquote() << "[LiveEndpoints]" << key << "is not a host name; default kept";
    };
    origin("googleAuthOrigin", e.googleAuthOrigin);
    origin("googleTokenOrigin", e.googleTokenOrigin);
    origin("googleApiOrigin", e.googleApiOrigin);
    origin("twitchIdOrigin", e.twitchIdOrigin);
    origin("twitchApiOrigin", e.twitchApiOrigin);
    origin("twitchIngestOrigin", e.twitchIngestOrigin);
    host("twitchRtmpHost", e.twitchRtmpHost);
    origin("trovoLoginOrigin", e.trovoLoginOrigin);
    origin("trovoApiOrigin", e.trovoApiOrigin);
    host("trovoRtmpHost", e.trovoRtmpHost);
    origin("relayOrigin", e.relayOrigin);
    origin("kuaishouRelayOrigin", e.kuaishouRelayOrigin);
    origin("douyinOpenOrigin", e.douyinOpenOrigin);
    origin("tiktokAuthOrigin", e.tiktokAuthOrigin);
    origin("tiktokApiOrigin", e.tiktokApiOrigin);
    origin("twitterAuthOrigin", e.twitterAuthOrigin);
    origin("twitterApiOrigin", e.twitterApiOrigin);
    origin("kuaishouOpenOrigin", e.kuaishouOpenOrigin);
    host("kuaishouPushHost", e.kuaishouPushHost);
    origin("facebookDialogOrigin", e.facebookDialogOrigin);
    origin("graphApiOrigin", e.graphApiOrigin);
    origin("makerApiOrigin", e.makerApiOrigin);
    return e;
}

LiveEndpoints LiveEndpoints::read()
{
    // A file that is not a JSON object is named in the log and set aside.
    QJsonObject o;
    if (FileStoreManager::readSettingsObject(filePath(), o, 1 << 20) != FileStoreManager::SettingsRead::Ok)
        return LiveEndpoints{};
    return fromJson(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

namespace {

LiveEndpoints* makeLiveEndpoints()
{
    return new LiveEndpoints(LiveEndpoints::read());
}

constinit vn::Installed<LiveEndpoints> g_installed{"LiveEndpoints", &makeLiveEndpoints};

}  // namespace

const LiveEndpoints& LiveEndpoints::instance()
{
    return *g_installed.get();
}

vn::Installed<LiveEndpoints>& LiveEndpoints::installed()
{
    return g_installed;
}

}  // namespace LivePlatform
