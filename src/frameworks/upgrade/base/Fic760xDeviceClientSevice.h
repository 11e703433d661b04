#pragma once

#include "VnDeviceClientSevice.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

struct Fic760xRemotePart {
    QString name;
    QString version;
    QString url;
    QString md5;
};

class Fic760xDeviceRemoteInfo : public VnListedRemoteInfo {
public:
    QList<Fic760xRemotePart> parts;  // in Fic760xPartNames order

    QList<VnRemoteFile> files() const override;
};

// The part names of a per-model document, in order.
const QStringList& Fic760xPartNames();

// Client of the static per-model document (GET, no signature). The subclasses differ
// only in how the record's version is composed from the parts.
class Fic760xDeviceClientSevice : public AbstractDeviceClientSevice {
public:
    using AbstractDeviceClientSevice::AbstractDeviceClientSevice;

    bool getRemoteInfo(VnRemoteInfoCallback callback) override;
    bool isNeedUpgrade(VnDeviceRemoteInfo* info, const VnDeviceLocalInfo& local) override;
    bool downloadNeedFiles(QString folder, VnDeviceRemoteInfo* info, VnDownloadCallback callback) override;
    virtual void applyRemoteVer(VnDeviceRemoteInfo* info);

    static Fic760xDeviceRemoteInfo* parseFic760xRemoteInfo(const QJsonObject& document);
};

class KessaDeviceClientSevice : public Fic760xDeviceClientSevice {
public:
    using Fic760xDeviceClientSevice::Fic760xDeviceClientSevice;
    void applyRemoteVer(VnDeviceRemoteInfo* info) override;
};

class DravikDeviceClientSevice : public Fic760xDeviceClientSevice {
public:
    using Fic760xDeviceClientSevice::Fic760xDeviceClientSevice;
    void applyRemoteVer(VnDeviceRemoteInfo* info) override;
};
