/*
 * Passes the dark or light choice on to the window backend.
 */
#include "MacSystemConfig.h"

#include "VnWindowPlatform.h"

void MacSystemConfig::configAppearance(bool dark)
{
    vn::os::window::windowBackend()->setApplicationAppearance(dark);
}
