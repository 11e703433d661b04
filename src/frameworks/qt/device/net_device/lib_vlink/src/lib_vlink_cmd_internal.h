#ifndef LIB_VLINK_CMD_INTERNAL_H
#define LIB_VLINK_CMD_INTERNAL_H

#include "lib_vlink_internal.h"

#include <stddef.h>

/* Rows of a field list: the key is the member's name, offset and size are the member's. */
/* clang-format off */
#define FLD(T, k, ty) { #k, ty, 0, (uint16_t)offsetof(T, k), (uint16_t)sizeof(((T *)0)->k) }
#define FI(T, k) FLD(T, k, LIB_VLINK_FIELD_I32)
#define FF(T, k) FLD(T, k, LIB_VLINK_FIELD_F32)
#define FS(T, k) FLD(T, k, LIB_VLINK_FIELD_STR)
#define FSECRET(T, k) { #k, LIB_VLINK_FIELD_STR, 1, (uint16_t)offsetof(T, k), (uint16_t)sizeof(((T *)0)->k) }
#define FU64(T, k) FLD(T, k, LIB_VLINK_FIELD_U64)
#define FU32(T, k) FLD(T, k, LIB_VLINK_FIELD_U32)
#define FU16(T, k) FLD(T, k, LIB_VLINK_FIELD_U16)
/* a key of its own for an i32 member; a lone value at the record's start */
#define FK(key, T, m) { key, LIB_VLINK_FIELD_I32, 0, (uint16_t)offsetof(T, m), 4 }
#define FV(key) { key, LIB_VLINK_FIELD_I32, 0, 0, 4 }
#define FVS(key, cap) { key, LIB_VLINK_FIELD_STR, 0, 0, cap }
#define END { NULL, 0, 0, 0, 0 }
#define LIST(name, ...) static const lib_vlink_field_s name[] = { __VA_ARGS__, END };
/* clang-format on */

#endif
