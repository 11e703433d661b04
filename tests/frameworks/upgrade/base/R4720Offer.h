#pragma once

// The R4720's offer on the loopback firmware server: three groups with the six files its
// model takes, named as its three chips' stages look them up. Only the main chip's group
// is newer (9.8.7 against the simulated camera's 1.0.1); the others carry the versions the
// camera has.

#include "FirmwareServer.h"
#include "VnSimFicImage.h"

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

// `mainImage` is the main chip's file; with `holdLast` the last file is served only once
// the server's folder holds "release". Returns the answer.
inline QByteArray writeR4720Offer(const FirmwareServer& server, const QByteArray& mainImage, bool holdLast)
{
    struct Group {
        QString version;
        QStringList names;
    };
    const QList<Group> groups{{"9.8.7", {"fic760_main.img"}},
                              {"1.0.5", {"ai_ap.bin", "ai_res.bin", "firmware_config.ini"}},
                              {"0.0.0", {"motor.hex", "flash_info.ini"}}};
    QJsonArray firmwares;
    int group = 1;
    for (const Group& g : groups) {
        QJsonArray list;
        for (const QString& name : g.names) {
            const QString file = "20240607_153012_" + name;
            const QByteArray bytes = name == "fic760_main.img" ? mainImage : name.toUtf8().repeated(256);
            const QString md5 = server.put("fw/" + file, bytes);
            const QString path = (holdLast && name == "flash_info.ini" ? "/held/fw/" : "/fw/") + file;
            list.append(QJsonObject{{"name", name}, {"url", server.url(path)}, {"md5", md5}});
        }
        firmwares.append(QJsonObject{{"group", group++}, {"version", g.version}, {"list", list}});
    }
    const QJsonObject answer{{"code", 0},
                             {"data", QJsonObject{{"display_version", "9.8.7"}, {"firmwares", firmwares}}}};
    server.put("answers/R4720.json", QJsonDocument(answer).toJson());
    return QJsonDocument(answer).toJson();
}
