/*
 * Picks a light type from red first, then blue; green has no say.
 */
#include "CommonUtils.h"

void CommonUtils::morrinFromRgbVal(MorrinLightType& type, quint8 r, quint8 g, quint8 b)
{
    Q_UNUSED(g);
    // Red at 255 wins whatever blue is; otherwise blue 255 gives Cool and 254 already gives Warm.
    if (r == 255)
        type = MorrinLightType::Balanced;
    else if (b != 255)
        type = MorrinLightType::Warm;
    else
        type = MorrinLightType::Cool;
}
