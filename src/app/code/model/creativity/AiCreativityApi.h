#pragma once

#include "AiDramaProto.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One refreshed scene card: the reply's own record.
using SceneRefreshResult = AiDramaProto::SceneCard;

// Client of the cloud's AI script service ("aidrama." methods). Calls go without the
// user's identity (user 0, no token). Each operation returns at once; one of its two
// callbacks (an empty one is skipped) runs later on the GUI thread. No state.
class AiCreativityApi : public QObject {
    Q_OBJECT
public:
    using GeneratedScript = AiDramaProto::GeneratedScript;
    // The custom form's keys, passed through unchanged.
    struct CustomScriptRequest {
        QString theme;
        QString contentType;
        QString platform;
        QString duration;
        QStringList genres;
        QStringList styles;
        QStringList shootingRestrictions;
        QString extraDescription;
    };
    using ScenesCallback = std::function<void(QList<SceneRefreshResult>)>;
    using ScriptCallback = std::function<void(AiCreativityApi::GeneratedScript)>;
    using ErrorCallback = std::function<void(QString)>;

    explicit AiCreativityApi(QObject* parent = nullptr);

    void refreshScenes(ScenesCallback onResults, ErrorCallback onError);
    void generateCommonScript(const QString& themePackName, const QString& dynamicThemeLabel, const QString& storySeed,
                              const QString& platform, const QString& duration, ScriptCallback onScript,
                              ErrorCallback onError);
    void generateCustomScript(const AiCreativityApi::CustomScriptRequest& request, ScriptCallback onScript,
                              ErrorCallback onError);
};
