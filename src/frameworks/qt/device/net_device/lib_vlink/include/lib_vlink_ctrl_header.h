/* The plain control-packet header that the USB serial links fill and read: the first
 * six bytes of a plain control body. On the wire the length comes first, least
 * significant byte first, and the xor8 byte of the payload follows the header. */
#ifndef LIB_VLINK_CTRL_HEADER_H
#define LIB_VLINK_CTRL_HEADER_H

#include <stdint.h>

typedef struct {
    uint16_t length; /* payload length + 7 */
    uint8_t type;    /* bits 5-7 device type, bits 0-4 function type */
    uint8_t cmd;
    uint8_t subcmd;
    uint8_t check; /* bits 5-7 data type, bit 4 response flag, bits 0-3 xor4 */
} VLINK_HEADER_T_CTRL;

#endif
