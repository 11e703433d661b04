/* One error line on standard output: "[tag][file:function:line] message". */
#ifndef VN_IMAGE_LOG_H
#define VN_IMAGE_LOG_H

#include <stdio.h>

#define VN_IMG_TAG "VANTREL_ERROR"

/* fmt begins with "[%s][%s:%s:%d] "; VN_LOG_FILE is defined by each unit. */
#define VN_IMG_ERR(fmt, ...) \
    printf(fmt, VN_IMG_TAG, VN_LOG_FILE, __func__, __LINE__, ##__VA_ARGS__)

#endif
