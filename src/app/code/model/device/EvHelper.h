#pragma once

#include "DeviceType.h"
#include "VnInstalled.h"

#include <QList>
#include <QPair>

// Exposure steps of the user interface (-13 to -1) against the UVC exposure times
// (100 us units) of USB cameras. One table serves every model; init() fills it and
// must run before the first conversion, after which it is only read.
class EvHelper {
public:
    // The process's table: the one the start-up installed (made on the first call when
    // make-on-first-use is on).
    static EvHelper& instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<EvHelper>& installed();

    void init();
    QList<QPair<int, int>> getEvMap(const DeviceType& type) const;
    // False while the table is empty.
    bool getEvRange(const DeviceType& type, int& min, int& max) const;
    // -1 for a step the table does not have.
    int uiToDevice(const DeviceType& type, int ui) const;
    // The exact step, else the nearest (the first on a tie); 0 while the table is empty.
    int deviceToUi(const DeviceType& type, int device) const;

private:
    QList<QPair<int, int>> map_;
};
