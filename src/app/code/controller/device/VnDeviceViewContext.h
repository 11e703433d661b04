#pragma once

#include "Debouncer.h"
#include "VnClock.h"
#include "VnDeviceViewRecords.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

class VnAppModels;
class VnDeviceViewController;
class VnDeviceViewServices;

// What the concern classes of the device view controller share: the controller whose
// signals they emit, its neighbours and clock, and the view state they all read (the
// scenes, the view records and the controlled camera). GUI thread.
class VnDeviceViewContext {
public:
    VnDeviceViewContext(VnDeviceViewController& front, VnAppModels* models, VnDeviceViewServices* services,
                        vn::Clock clock)
        : front(front), models(models), services(services), clock(std::move(clock))
    {}
    VnDeviceViewContext(const VnDeviceViewContext&) = delete;
    VnDeviceViewContext& operator=(const VnDeviceViewContext&) = delete;

    // Emits signal of the controller with args.
    template <typename... P, typename... A> void tell(void (VnDeviceViewController::*signal)(P...), A&&... args) const
    {
        emit(front.*signal)(std::forward<A>(args)...);
    }

    VnDeviceViewController& front;
    VnAppModels* const models;
    VnDeviceViewServices* const services;
    const vn::Clock clock;

    QMap<int, VnDeviceViewSceneConfig> scenesMap;
    int activeSceneOrder = 0;
    QMap<quint32, VnDeviceViewConfig> devicesMap;
    quint32 controlledDeviceIndex = 0;
    bool isConnectedPage = false;
    QString deviceViewPath;
    VnVideoConfig videoConfig;
    // Set by the controller: the debounced write of "deviceView.json".
    std::function<void()> saveScenes;

    // The view's video configuration into the active scene, then the scenes saved.
    void storeVideoConfigInActiveScene()
    {
        scenesMap[activeSceneOrder].videoConfig = videoConfig;
        saveScenes();
    }

    // The view record of that device; none when no record has it.
    VnDeviceViewConfig* recordOf(quint32 deviceIndex)
    {
        for (auto& record : devicesMap)
            if (record.deviceIndex == deviceIndex)
                return &record;
        return nullptr;
    }
    const VnDeviceViewConfig* recordOf(quint32 deviceIndex) const
    {
        for (const auto& record : devicesMap)
            if (record.deviceIndex == deviceIndex)
                return &record;
        return nullptr;
    }
    // The controlled camera's record; none while no camera is controlled.
    VnDeviceViewConfig* controlledRecord()
    {
        return controlledDeviceIndex == 0 ? nullptr : recordOf(controlledDeviceIndex);
    }
    const VnDeviceViewConfig* controlledRecord() const
    {
        return controlledDeviceIndex == 0 ? nullptr : recordOf(controlledDeviceIndex);
    }
};

// Base of the concern classes: the context they share. A concern belongs to one
// controller and is never copied.
class VnDeviceViewConcern {
public:
    explicit VnDeviceViewConcern(VnDeviceViewContext& view) : view_(view) {}
    VnDeviceViewConcern(const VnDeviceViewConcern&) = delete;
    VnDeviceViewConcern& operator=(const VnDeviceViewConcern&) = delete;

protected:
    // Deletes a concern's debouncer without running what it still holds.
    static void dropDebouncer(QPointer<Debouncer>& debouncer)
    {
        if (!debouncer)
            return;
        debouncer->flushOnDestroy = false;
        delete debouncer.data();
    }

    VnDeviceViewContext& view_;
};
