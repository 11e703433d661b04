#pragma once

#include "DeviceControlTypes.h"
#include "HidDeviceParams.h"
#include "VnDeviceViewContext.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>

class Debouncer;
class VnDeviceViewTasks;

// The resolution choice, the software scale and the movement of a zoomed picture, and
// the position sliders of "positionSilder.json" with their debounced save. GUI thread;
// the slider file's writes have their own lock.
class VnDeviceViewSettings : private VnDeviceViewConcern {
public:
    VnDeviceViewSettings(VnDeviceViewContext& view, VnDeviceViewTasks& tasks);
    ~VnDeviceViewSettings();

    // The debounce of the slider saves; once, from the controller's constructor.
    void initDebouncer();
    // A slider save still waiting runs now (quit).
    void flushPendingSave();

    // ---- resolution ----
    QList<OptionConfig> resolutionOptions() const { return resolutionOptions_; }
    int getResolutionId(int index);
    int getResolutionComboxIndex(int id);
    void setResolution(int id, bool save);
    void loadResolution();
    // The settings page's choice of a row (-1: the settings' selected row).
    void onCapabilToView(int index);

    // ---- software scale and movement ----
    double getScalingFactor();
    void setScalingFactor(double scale, bool save, quint32 deviceIndex);
    void onMoveVideo(const CloudPlatformDirect& direction, quint32 deviceIndex);

    // ---- position sliders ----
    const QString& positionSliderPath() const { return positionSliderPath_; }
    void setPositionSliderPath(const QString& path) { positionSliderPath_ = path; }
    QList<VnDevicePositionConfig> positionSliders() const { return positionSliders_; }
    void loadPosAndSliderFromJson(const QString& path);
    void updatePosSilder(int sliderId, double value);
    void removePosSilder(int sliderId);
    void updateSilderByPos(int sliderId);
    void savePosAndSliderToJson(const QString& path);
    void onSavePosAndSliderToJson(const QString& path);

private:
    // Id at a table position; -1 when out of range.
    int resolutionIdAt(int position) const;

    VnDeviceViewTasks& tasks_;
    QList<OptionConfig> resolutionOptions_;
    QList<VnDevicePositionConfig> positionSliders_;
    QString positionSliderPath_;
    QPointer<Debouncer> sliderSaveDebouncer_;
    QMutex positionFileMutex_;
};
