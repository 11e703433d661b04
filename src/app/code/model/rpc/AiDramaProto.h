#pragma once

#include "ProtoFields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Messages of the "aidrama." methods (scene cards and generated scripts).
namespace AiDramaProto {

struct RefreshScenesReq {
    QString language;
    QByteArray encode() const;
};

struct SceneCard {
    QString themePackName;
    QString platform;
    QString duration;
    QString dynamicThemeLabel;
    QString storySeed;
    static SceneCard decode(const QByteArray& data);
};

struct RefreshScenesResp {
    QList<SceneCard> scenes;
    static RefreshScenesResp decode(const QByteArray& data);
};

// Field 2 is not used by either generate request.
struct GenerateCommonScriptReq {
    QString language;
    QString themePackName;
    QString dynamicThemeLabel;
    QString storySeed;
    QString platform;
    QString duration;
    QByteArray encode() const;
};

struct GenerateCustomScriptReq {
    QString language;
    QString theme;
    QString contentType;
    QString platform;
    QString duration;
    QStringList genres;
    QStringList styles;
    QStringList shootingRestrictions;
    QString extraDescription;
    QByteArray encode() const;
};

struct GeneratedScript {
    QString scriptSummary;
    QString scriptStory;
    QString scriptStructure;
    QString scriptScene;
    QString scriptFull;
    QString scriptStoryboard;
    static GeneratedScript decode(const QByteArray& data);
};

}  // namespace AiDramaProto
