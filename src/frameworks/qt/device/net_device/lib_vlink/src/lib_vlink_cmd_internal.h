#ifndef LIB_VLINK_CMD_INTERNAL_H
#define LIB_VLINK_CMD_INTERNAL_H

#include "lib_vlink_internal.h"

#endif
