#ifndef VN_PERSPECTIVE_LOG_H
#define VN_PERSPECTIVE_LOG_H

#include <stdio.h>

/* fmt begins with "[%s][%s:%s:%d] "; VN_LOG_FILE is defined by each unit. */
#define VN_PSP_ERR(fmt, ...) \
    printf(fmt, "VANTREL_ERROR", VN_LOG_FILE, __func__, __LINE__, ##__VA_ARGS__)

#endif
