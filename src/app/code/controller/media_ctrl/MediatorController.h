#pragma once

#include "FilterModel.h"
#include "VnInstalled.h"

#include <QObject>

// Relay through which any component asks the device view controller to reset an image
// parameter of the controlled camera, or to read one again from the camera, without a
// reference to it. No state of its own.
class MediatorController : public QObject {
    Q_OBJECT
public:
    // The process's relay: the one the start-up installed (made on the first call when
    // make-on-first-use is on); null once the start-up took it down.
    static MediatorController* Instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<MediatorController>& installed();
    MediatorController() = default;

signals:
    void sigResetUVCParam(const FilterParamKey& key);
    void sigRegetUVCParam(const FilterParamKey& key, uint deviceIndex = 0);
};
