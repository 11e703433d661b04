#pragma once

#include <QtGlobal>

// Fill-light colour of the Morrin camera family.
enum class MorrinLightType : quint8 { Cool = 0, Warm = 1, Balanced = 2 };

class CommonUtils {
public:
    static void morrinFromRgbVal(MorrinLightType& type, quint8 r, quint8 g, quint8 b);
};
