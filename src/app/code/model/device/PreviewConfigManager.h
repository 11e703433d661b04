#pragma once

#include "DeviceType.h"
#include "PushPullParam.h"
#include "VnInstalled.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Preview settings of one camera model.
struct DevicePreviewEtc {
    bool dynamicResolution = false;
    std::optional<PushPullParam> defaultResolution;
    QList<PushPullParam> pushPullList;

    // "dynamicResolution:%1 defaultResolution:%2 " then "[...] " per offered resolution.
    QString text() const;
};

// Preview resolutions per model, read once from the "preview" objects of the per-model
// preset files; read-only afterwards.
class PreviewConfigManager {
public:
    static constexpr const char* kPresetFolder = ":/res2/etc/";

    // The process's table: the one the start-up installed (made on the first call when
    // make-on-first-use is on). Not to be asked once the start-up took it down.
    static PreviewConfigManager& Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<PreviewConfigManager>& installed();

    // The files of kPresetFolder.
    PreviewConfigManager();
    // The files of another folder.
    explicit PreviewConfigManager(const QString& folder);

    void loadAllTypeFilters();
    bool loadFiltersFromFile(const QString& path);
    // The model's entry after the unsupported-device mapping; the default file's otherwise.
    DevicePreviewEtc& getDevicePreviewEtc(const DeviceType& type);

    const QMap<int, DevicePreviewEtc>& entries() const { return previewEtcs_; }
    const DevicePreviewEtc& defaultEntry() const { return defaultPreviewEtc_; }

private:
    QString folder_;
    QMap<int, DevicePreviewEtc> previewEtcs_;
    DevicePreviewEtc defaultPreviewEtc_;
};
