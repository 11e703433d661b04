#pragma once

#include <QtGlobal>

// State of one UVC control.
struct UVCParameter {
    qint64 result = 0;
    qint64 min = 0;
    qint64 max = 0;
    qint64 val = 0;
    qint64 def = 0;
    qint64 step = 0;
    qint64 flags = 0;  // 1 automatic, 2 manual, 0 not reported
    qint64 progress = 0;

    bool operator==(const UVCParameter&) const = default;
};
