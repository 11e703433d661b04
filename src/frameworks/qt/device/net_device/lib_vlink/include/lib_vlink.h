/* lib_vlink: framing, fragmentation, AES-128-CBC and dispatch of the network-camera
 * control link. Plain C, no locks: one instance is used by one thread at a time. */
#ifndef LIB_VLINK_H
#define LIB_VLINK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LIB_VLINK_KEY_LEN 16
#define LIB_VLINK_PLAIN_BODY_MAX 256
#define LIB_VLINK_HS_BODY_MAX 1400
#define LIB_VLINK_HS_CTRL_HEAD_LEN 10
#define LIB_VLINK_HS_FRAG_HEAD_LEN 14
#define LIB_VLINK_HS_CTRL_PAYLOAD_MAX 1386
#define LIB_VLINK_FRAGMENT_PAYLOAD 1382
#define LIB_VLINK_MESSAGE_MAX 13820
#define LIB_VLINK_CRYPTO_BUF 13852
#define LIB_VLINK_RECEIVE_MAX 13830
#define LIB_VLINK_PLAIN_CTRL_PAYLOAD_MAX 249
#define LIB_VLINK_PLAIN_DATA_PAYLOAD_MAX 251
#define LIB_VLINK_DATA_FUNCTION_TYPE 31

typedef enum {
    LIB_VLINK_DATA_TYPE_RAW = 0,
    LIB_VLINK_DATA_TYPE_JSON = 1,
    LIB_VLINK_DATA_TYPE_ENCRYPT_RAW = 4,
    LIB_VLINK_DATA_TYPE_ENCRYPT_JSON = 5,
} lib_vlink_data_type_e;

typedef enum {
    LIB_VLINK_STATUS_SUCCESS = 32,
    LIB_VLINK_STATUS_FAIL = 64,
} lib_vlink_status_e;

/* Name of a reply's status_code ("LIB_VLINK_STATUS_FAIL") and its text ("failure");
 * "unknown status" for any other value. */
const char *lib_vlink_status_name(int32_t status);
const char *lib_vlink_status_text(int32_t status);

typedef enum {
    LIB_VLINK_LOG_EMERG = 0,
    LIB_VLINK_LOG_ALERT = 1,
    LIB_VLINK_LOG_CRIT = 2,
    LIB_VLINK_LOG_ERR = 3,
    LIB_VLINK_LOG_WARNING = 4,
    LIB_VLINK_LOG_NOTICE = 5,
    LIB_VLINK_LOG_INFO = 6,
    LIB_VLINK_LOG_DEBUG = 7,
} lib_vlink_log_level_e;

#define LIB_VLINK_CRYPTO_AES_128_CBC 1u

typedef struct lib_vlink lib_vlink_t;
typedef struct lib_vlink_cmd_desc lib_vlink_cmd_desc_s;

typedef struct {
    uint32_t kind;          /* bits 0-2 -> check byte bits 5-7 */
    uint32_t device_type;   /* bits 0-2 -> type byte bits 5-7 */
    uint32_t response_flag; /* bit 0 -> check byte bit 4 */
} lib_vlink_packet_info_s;

/* A complete message as handed to a parse function. The header fields are decoded
 * from the wire (little-endian); payload[length - 10] is always a zero byte. */
typedef struct {
    uint16_t length; /* 10 + payload length */
    uint16_t seq;
    uint8_t flags;   /* bits 5-7 data type */
    uint8_t type;    /* bits 5-7 device type, bits 0-4 function type */
    uint8_t cmd;
    uint8_t subcmd;
    uint8_t check;   /* bits 5-7 kind, bit 4 response flag, bits 0-3 xor4 */
    uint8_t xor8;
    uint8_t payload[LIB_VLINK_MESSAGE_MAX + 1];
} lib_vlink_high_speed_complete_ctrl_packet_s;

typedef struct lib_vlink_init_info lib_vlink_init_info;

typedef void (*lib_vlink_send_cb)(lib_vlink_init_info info, const uint8_t *frame, uint16_t len);
typedef void (*lib_vlink_log_cb)(lib_vlink_log_level_e level, const char *text);
typedef void (*lib_vlink_dispatch_cb)(lib_vlink_t *inst, uint8_t function_type, uint8_t cmd,
                                      uint8_t subcmd, uint8_t response_flag,
                                      const uint8_t *payload, uint16_t len);
/* Request handler: the peer asked `cmd`. `request` is the decoded request record (or
 * NULL), `reply` the zeroed reply record the handler fills. Its result decides the
 * status of a set command's answer (negative: 64, else 32). */
typedef int (*lib_vlink_request_cb)(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *cmd,
                                    const lib_vlink_packet_info_s *info, const void *request,
                                    void *reply, uint32_t request_len);
/* Response handler: the peer answered `cmd`. `reply` is the decoded reply record (for a
 * status-only reply an int32_t status). */
typedef int (*lib_vlink_response_cb)(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *cmd,
                                     const lib_vlink_packet_info_s *info, const void *reply);

struct lib_vlink_init_info {
    uint32_t user_id;
    uint32_t reserved;
    lib_vlink_send_cb send_cb;
    lib_vlink_log_cb log_cb;          /* NULL: no logging */
    uint8_t key[LIB_VLINK_KEY_LEN];   /* link key, from the owner's settings */
    uint32_t crypto_enable;           /* 1: encrypt and decrypt */
    uint32_t crypto_type;             /* LIB_VLINK_CRYPTO_AES_128_CBC */
    lib_vlink_dispatch_cb dispatch_cb; /* when set, replaces the dispatch table */
    /* With crypto enabled, a received packet whose data type lacks the encryption bit
     * is dropped unless this is 1. */
    uint32_t allow_clear;
    lib_vlink_request_cb request_cb;   /* NULL: each command's fixed request result */
    lib_vlink_response_cb response_cb; /* NULL: replies are decoded and dropped */
    void *user_data;
};

typedef struct {
    uint32_t type;
    uint8_t key[LIB_VLINK_KEY_LEN];
    uint32_t enabled;
} lib_vlink_crypto_ctx_s;

lib_vlink_t *lib_vlink_create(const lib_vlink_init_info *info);
int lib_vlink_start(lib_vlink_t *inst);
int lib_vlink_stop(lib_vlink_t *inst);
int lib_vlink_exit(lib_vlink_t *inst);
const lib_vlink_init_info *lib_vlink_get_init_info(const lib_vlink_t *inst);

int lib_vlink_receive(lib_vlink_t *inst, const uint8_t *data, uint16_t len);
/* Feeds a read of any size in pieces of at most LIB_VLINK_RECEIVE_MAX bytes. */
int lib_vlink_receive_stream(lib_vlink_t *inst, const uint8_t *data, size_t len);

int lib_vlink_high_speed_send_ctrl_packet(lib_vlink_t *inst, const lib_vlink_packet_info_s *info,
                                          uint8_t data_type, uint8_t function_type, uint8_t cmd,
                                          uint8_t subcmd, const uint8_t *payload, uint32_t len);
int lib_vlink_send_ctrl_packet(lib_vlink_t *inst, const lib_vlink_packet_info_s *info,
                               uint8_t function_type, uint8_t cmd, uint8_t subcmd,
                               const uint8_t *payload, uint16_t len);
int lib_vlink_send_data_packet(lib_vlink_t *inst, const lib_vlink_packet_info_s *info,
                               uint8_t function_type, const uint8_t *payload, uint16_t len);

int lib_vlink_xor4(uint8_t *result, const uint8_t *data, int len);
int lib_vlink_xor8(uint8_t *result, const uint8_t *data, int len);
int lib_vlink_little_big_endian_convert(uint8_t *data, int len);

int lib_vlink_crypto_init(lib_vlink_crypto_ctx_s *ctx);
int lib_vlink_crypto_deinit(lib_vlink_crypto_ctx_s *ctx);
int lib_vlink_crypto_encrypt(const lib_vlink_crypto_ctx_s *ctx, const uint8_t *in, uint32_t in_len,
                             uint8_t *out, uint32_t out_cap, uint32_t *out_len);
/* As lib_vlink_crypto_encrypt with a given IV instead of a random one (known-answer tests). */
int lib_vlink_crypto_encrypt_with_iv(const lib_vlink_crypto_ctx_s *ctx, const uint8_t iv[16],
                                     const uint8_t *in, uint32_t in_len, uint8_t *out,
                                     uint32_t out_cap, uint32_t *out_len);
int lib_vlink_crypto_decrypt(const lib_vlink_crypto_ctx_s *ctx, const uint8_t *in, uint32_t in_len,
                             uint8_t *out, uint32_t out_cap, uint32_t *out_len);

int lib_vlink_log(lib_vlink_t *inst, int level, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

#ifdef __cplusplus
}
#endif

#include "lib_vlink_cmd.h"

#endif
