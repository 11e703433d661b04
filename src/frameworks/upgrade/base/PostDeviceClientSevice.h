/*
 * Declares the signed-query client and the record it fills: groups of files, the gray release list
 * and the app version ranges that isNeedUpgrade later reads. fromJson creates the record, the
 * apply functions fill it, and the check functions only read it.
 */
#pragma once

#include "VnDeviceClientSevice.h"
#include "VnDeviceUpgrade.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

struct PostFirmwareFile {
    QString name;
    QString url;
    QString md5;
};

struct PostFirmwareGroup {
    // 0 to 255; sorts the groups when their versions are joined.
    quint8 group = 0;
    QString version;
    QList<PostFirmwareFile> files;
};

class PostDeviceRemoteInfo : public VnListedRemoteInfo {
public:
    // Limits the offer to graySns, but has no effect while that list is empty.
    bool grayEnabled = false;
    QStringList graySns;
    // Empty means that no allow rule applies, not that every version is refused.
    QList<VnDeviceVerRange> allowRanges;
    QList<VnDeviceVerRange> denyRanges;
    QList<PostFirmwareGroup> firmwares;

    QList<VnRemoteFile> files() const override;
};

// Client of the signed firmware server: a POST of {content, signature, timestamp}
// per model, answered with the model's offer.
class PostDeviceClientSevice : public AbstractDeviceClientSevice {
public:
    PostDeviceClientSevice(DeviceType type, bool releaseEnv, QPointer<QNetworkAccessManager> manager,
                           bool joinGroupVersions);

    bool getRemoteInfo(VnRemoteInfoCallback callback) override;
    bool isNeedUpgrade(VnDeviceRemoteInfo* info, const VnDeviceLocalInfo& local) override;
    bool downloadNeedFiles(QString folder, VnDeviceRemoteInfo* info, VnDownloadCallback callback) override;

    // Null when the document carries no offer.
    PostDeviceRemoteInfo* fromJson(QJsonObject document, bool local);
    void applyGrayRelease(PostDeviceRemoteInfo* record, QJsonObject& payload);
    void applyAppVerLimit(PostDeviceRemoteInfo* record, QJsonObject& payload);
    void applyFirmwareInfo(PostDeviceRemoteInfo* record, QJsonObject& payload);
    bool checkByGrayRelease(const PostDeviceRemoteInfo* record, const VnDeviceLocalInfo& local);
    bool checkByAppVerLimit(const PostDeviceRemoteInfo* record);

    // The request body: compact JSON with sorted keys.
    static QByteArray signedBody(const QByteArray& key, const QByteArray& content, qint64 timestamp);

private:
    // Affects only records with two or more groups: true gives versions like 2.0/1.4.
    bool joinGroupVersions_;
};
