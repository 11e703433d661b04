// Module-wide names and the module's prefixed logger.
#pragma once

#include <util/base.h>

#define PLUGIN_NAME "VnVideoInput"
#define PLUGIN_VERSION "1.0.0"

// Logs "[VnVideoInput] <format>" through libobs at the given level.
void obs_log(int log_level, const char* format, ...);
