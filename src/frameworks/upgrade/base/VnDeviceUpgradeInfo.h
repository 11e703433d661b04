#pragma once

#include "DeviceType.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

// What a connected device reports about its firmware.
class VnDeviceLocalInfo {
public:
    virtual ~VnDeviceLocalInfo() = default;

    QString version;         // every module's version, "/"-separated
    QString displayVersion;  // the main firmware version
    QString sn;
};

// One firmware file of an offer: its address and the MD5 it must have.
struct VnRemoteFile {
    QString url;
    QString md5;
};

// What is offered for one device type. The client services make subclasses.
class VnDeviceRemoteInfo {
public:
    virtual ~VnDeviceRemoteInfo() = default;

    // The distinct firmware files the offer lists (by file name); -1 when the record
    // does not know.
    virtual int offeredFileCount() const { return -1; }

    qint64 createTimeMs = 0;
    QString version;
    QMap<QString, QString> releaseNotesI18n;
};

// A record that lists its firmware files.
class VnListedRemoteInfo : public VnDeviceRemoteInfo {
public:
    // Every file of the offer, in order.
    virtual QList<VnRemoteFile> files() const = 0;

    // The distinct file names among the files' addresses.
    int offeredFileCount() const override;
};

// One upgrade attempt: the two records and the firmware files gathered so far.
// GUI thread.
class VnUpgradeInfoModel : public QObject {
    Q_OBJECT
public:
    VnUpgradeInfoModel(DeviceType type, int fileCount);

    DeviceType deviceType() const { return type_; }
    int expectedFileCount() const { return fileCount_; }

    virtual void configRemoteInfo(VnDeviceRemoteInfo* info);
    virtual void configLocalInfo(const VnDeviceLocalInfo& info);
    VnDeviceRemoteInfo* getRemoteInfo() const { return remote_; }
    VnDeviceLocalInfo getLocalInfo() const { return local_; }

    // Signals completion when the distinct files reach the expected count.
    void addSendFile(QString path);
    void cleanSendFile();
    QList<QString> getSendFiles() const;
    bool isOfflineMode() const { return offline_; }
    void setOfflineMode(bool on) { offline_ = on; }
    // First send file whose file name contains name, case ignored; else empty.
    QString findFile(QString name) const;
    // The MD5 the remote record gives for the file at path (matched by file name); empty
    // offline, without a listed record, or when the record names no MD5 for it.
    QString recordedMd5(const QString& path) const;
    // Why the file at path is not the file the remote record names (its MD5 differs, or it
    // cannot be read); empty when it is, or when no record names an MD5 for it.
    QString recordFault(const QString& path) const;

signals:
    void sigFileDownloadComplete(DeviceType type);

private:
    DeviceType type_;
    VnDeviceRemoteInfo* remote_ = nullptr;  // not owned
    VnDeviceLocalInfo local_;
    QSet<QString> sendFiles_;
    int fileCount_ = 0;
    bool offline_ = false;
};
