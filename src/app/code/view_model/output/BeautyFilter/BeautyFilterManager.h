#pragma once

#include "VnClock.h"
#include "VnInstalled.h"
#include "VnOBSTypes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BeautyFilter;
class Debouncer;

// Owns the beauty settings: loads and saves "BeautyFilter.json" (500 ms after the
// last change) and pushes every change to the OBS beauty filter at once. GUI thread.
class BeautyFilterManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(BeautyFilter* beautyFilter READ beautyFilter NOTIFY beautyFilterChanged)
public:
    // The OBS side the settings reach.
    struct ObsSink {
        std::function<bool()> ready;
        std::function<void()> addFilter;
        std::function<void(const BeautyParams&)> push;
    };

    // The process's manager: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static BeautyFilterManager* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<BeautyFilterManager>& installed();
    // The program's: on the config folder, pushing to the OBS host.
    static std::unique_ptr<BeautyFilterManager> create();

    // Tests make their own manager on a folder of their own, an OBS stand-in and a clock.
    BeautyFilterManager(const QString& configDir, ObsSink obs, vn::Clock clock = {}, QObject* parent = nullptr);
    ~BeautyFilterManager() override;

    BeautyFilter* beautyFilter() const { return beautyFilter_; }
    QString jsonFilePath() const { return jsonFilePath_; }

    // Adds the filter and pushes the settings when the OBS host announces it is up.
    void initOBSConnections();
    void onObsInitialized();
    void syncToOBS();
    // The parameters the settings give.
    BeautyParams obsParams() const;

    void writeJsonDebouncer();
    void writeJson();
    void readJson();
    QJsonObject Value2Json() const;
    void Value2Json(const QJsonObject& object);

signals:
    void beautyFilterChanged();

private:
    // A stored value a property takes: strengths 0 to 100, a tint or style a whole int.
    static bool acceptable(const QMetaProperty& p, const QJsonValue& v);

    BeautyFilter* beautyFilter_ = nullptr;
    Debouncer* writeDebouncer_ = nullptr;
    QString jsonFilePath_;
    ObsSink obs_;
};
