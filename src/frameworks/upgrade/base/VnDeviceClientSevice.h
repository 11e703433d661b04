#pragma once

#include "DeviceType.h"
#include "VnDeviceUpgradeInfo.h"

#include <QDebug>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class HttpClient;

// State of one download report.
enum VnDonwloadSta : int {
    VnDownloadReady = 0,     // the file is at the path and its MD5 checked
    VnDownloadFailed = 1,    // the file failed
    VnDownloadProgress = 2,  // a download is running
};

using VnDownloadCallback = std::function<void(QString path, VnDonwloadSta state, int progress)>;
using VnRemoteInfoCallback = std::function<void(bool ok, VnDeviceRemoteInfo* info)>;

// A firmware-server client for one device family. GUI thread; a request's handlers
// hold a shared reference, so a service lives until its last request has reported.
class VnDeviceClientSevice {
public:
    VnDeviceClientSevice(DeviceType type, bool releaseEnv, QPointer<QNetworkAccessManager> manager);
    virtual ~VnDeviceClientSevice() = default;

    // Calls back once: (true, record made with new) or (false, null); (true, null)
    // when the server answered without an offer.
    virtual bool getRemoteInfo(VnRemoteInfoCallback callback) = 0;
    virtual bool isNeedUpgrade(VnDeviceRemoteInfo* remote, const VnDeviceLocalInfo& local) = 0;
    // Reports every file the upgrade needs as a path inside dir.
    virtual bool downloadNeedFiles(QString dir, VnDeviceRemoteInfo* remote, VnDownloadCallback callback) = 0;

    void setLocalUpgradeSource(QString dir, QString jsonName);
    bool isLocalUpgrade() const { return localUpgrade_; }

protected:
    DeviceType type_;
    bool releaseEnv_;
    QPointer<QNetworkAccessManager> manager_;
    bool localUpgrade_ = false;
    QString localDir_;
    QString localJsonName_;
};

// Adds the checked download of one file.
class AbstractDeviceClientSevice : public VnDeviceClientSevice {
public:
    using VnDeviceClientSevice::VnDeviceClientSevice;

    // Reports (path, 2, percent) while it runs, then (path, 0, 100) once the file's MD5
    // equals md5, else (path, 1, 0). Nothing is fetched in local mode or for an address
    // that is not https.
    void downloadFile(QString url, QString md5, QString filePath, VnDownloadCallback callback);

protected:
    // The same for every implementation: path = dir + the URL's file name; a file
    // already there with the right MD5 is reported ready without a request.
    void fetchFile(const QString& dir, const QString& url, const QString& md5, const VnDownloadCallback& callback);
    // fetchFile for each of the files; false, fetching nothing, without a callback.
    bool fetchFiles(const QString& dir, const QList<VnRemoteFile>& files, const VnDownloadCallback& callback);
    // downloadNeedFiles of a service whose records are Record.
    template <class Record>
    bool fetchFilesOf(const QString& dir, VnDeviceRemoteInfo* info, const VnDownloadCallback& callback)
    {
        auto* record = recordOf<Record>(info);
        if (!record)
            return false;
        return fetchFiles(dir, record->files(), callback);
    }
    // The service's own record type of info; null, after logging, for any other.
    template <class Record> static Record* recordOf(VnDeviceRemoteInfo* info)
    {
        auto* record = dynamic_cast<Record*>(info);
        if (!record)
            qDebug() << "remoteInfo is null";
        return record;
    }
    // Reads the local JSON document; false after logging when it cannot be had.
    bool readLocalJson(QJsonObject& out);
    // How getRemoteInfo opens: false for a null callback; in local mode the local
    // document made a record by `parse` goes to callback(record != null, record). Empty
    // when the server is still to be asked.
    std::optional<bool> answerLocally(const VnRemoteInfoCallback& callback,
                                      const std::function<VnDeviceRemoteInfo*(const QJsonObject&)>& parse);
    // The address of the configured query; empty, after callback(false, nullptr), when
    // none is set or it is not an allowed firmware address.
    QString queryUrl(const VnRemoteInfoCallback& callback) const;
    // The query's reply handlers: the JSON object of the reply goes to `parsed`; a reply
    // that holds none, or a failed request, tells callback(false, nullptr). `logReply`
    // logs the reply's text first.
    static void answerQuery(HttpClient& client, const VnRemoteInfoCallback& callback, bool logReply,
                            std::function<void(const QJsonObject&)> parsed);
};
