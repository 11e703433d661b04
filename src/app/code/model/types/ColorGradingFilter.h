#pragma once

#include <QObject>

// Colour-grading filters of a camera; QML names them as "GradingFilter".
namespace ColorGrading {
Q_NAMESPACE

enum class Filter : qint32 {
    Origin = 0,
    Posi = 1,
    Nega = 2,
    JFilm = 3,
    Bleach = 4,
    Mono = 5,
};
Q_ENUM_NS(Filter)

}  // namespace ColorGrading
