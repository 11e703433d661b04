#include "ColorGradingFilter.h"
