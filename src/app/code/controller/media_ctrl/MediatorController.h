#pragma once

#include "FilterModel.h"

#include <QObject>

// Relay through which any component asks the device view controller to reset an image
// parameter of the controlled camera, or to read one again from the camera, without a
// reference to it. No state of its own.
class MediatorController : public QObject {
    Q_OBJECT
public:
    static MediatorController* Instance();

signals:
    void sigResetUVCParam(const FilterParamKey& key);
    void sigRegetUVCParam(const FilterParamKey& key, uint deviceIndex = 0);

private:
    MediatorController() = default;
};
