#pragma once

// The R4720's offer on the loopback firmware server: three groups with the six files its
// model takes, named as its three chips' stages look them up. By default only the main
// chip's group is newer (9.8.7 against the simulated camera's 1.0.1); the others carry the
// versions the camera has.

#include "FirmwareServer.h"
#include "VnSimFicImage.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// The main chip's image of version 9.8.7 (0x0987) for the R4720: its descriptor block
// keeps the camera's ids, serial number and name.
inline QByteArray r4720MainChipImage()
{
    vn::sim::ficimage::BlockLayout layout;
    layout.vendorId = 0x328F;
    layout.productId = 0x0116;
    layout.serial = u"VNSIMEXTR0116";
    layout.product = u"R4720";
    const auto image = vn::sim::ficimage::firmwareImage(0x0987, layout, 7);
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

// The versions the offer's three groups carry.
struct R4720OfferVersions {
    QString main = "9.8.7";
    QString ai = "1.0.5";
    QString motor = "0.0.0";
};

// `mainImage` is the main chip's file; `files` gives other files their bytes (by name);
// with `holdLast` the last file is served only once the server's folder holds "release".
// Returns the answer.
inline QByteArray writeR4720Offer(const FirmwareServer& server, const QByteArray& mainImage, bool holdLast,
                                  const R4720OfferVersions& versions = {}, const QHash<QString, QByteArray>& files = {})
{
    struct Group {
        QString version;
        QStringList names;
    };
    const QList<Group> groups{{versions.main, {"fic760_main.img"}},
                              {versions.ai, {"ai_ap.bin", "ai_res.bin", "firmware_config.ini"}},
                              {versions.motor, {"motor.hex", "flash_info.ini"}}};
    QJsonArray firmwares;
    int group = 1;
    for (const Group& g : groups) {
        QJsonArray list;
        for (const QString& name : g.names) {
            const QString file = "20240607_153012_" + name;
            const QByteArray bytes = name == "fic760_main.img" ? mainImage
                                     : files.contains(name)    ? files.value(name)
                                                               : name.toUtf8().repeated(256);
            const QString md5 = server.put("fw/" + file, bytes);
            const QString path = (holdLast && name == "flash_info.ini" ? "/held/fw/" : "/fw/") + file;
            list.append(QJsonObject{{"name", name}, {"url", server.url(path)}, {"md5", md5}});
        }
        firmwares.append(QJsonObject{{"group", group++}, {"version", g.version}, {"list", list}});
    }
    const QJsonObject answer{{"code", 0},
                             {"data", QJsonObject{{"display_version", versions.main}, {"firmwares", firmwares}}}};
    server.put("answers/R4720.json", QJsonDocument(answer).toJson());
    return QJsonDocument(answer).toJson();
}
