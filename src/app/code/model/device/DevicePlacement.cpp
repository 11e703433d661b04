#include "DevicePlacement.h"
