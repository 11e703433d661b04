/* lib_vlink commands: one descriptor per command drives the shared send and parse code. */
#ifndef LIB_VLINK_CMD_H
#define LIB_VLINK_CMD_H

#include "lib_vlink.h"
#include "lib_vlink_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* resp_code values that are not an application response code */
#define LIB_VLINK_RESP_NONE (-1)
#define LIB_VLINK_RESP_VERIFY (-2)
#define LIB_VLINK_RESP_HEARTBEAT (-3)
#define LIB_VLINK_RESP_DISCOVERY (-4)

typedef enum {
    LIB_VLINK_FIELD_I32 = 1,
    LIB_VLINK_FIELD_F32,
    LIB_VLINK_FIELD_STR,
    LIB_VLINK_FIELD_U64,
    LIB_VLINK_FIELD_U32,
    LIB_VLINK_FIELD_U16,
} lib_vlink_field_type_e;

typedef struct {
    const char *key;   /* JSON key; NULL ends a list */
    uint8_t type;      /* lib_vlink_field_type_e */
    uint8_t secret;    /* never shown in a log */
    uint16_t offset;   /* in the record */
    uint16_t size;     /* bytes of the field (a string's capacity) */
} lib_vlink_field_s;

/* behaviour flags of a descriptor */
enum {
    LIB_VLINK_R_BAD_DROP = 1u << 0,    /* reply that does not parse: no handler */
    LIB_VLINK_R_STATUS64 = 1u << 1,    /* "status_code" starts at 64 */
    LIB_VLINK_R_NEED_FIRST = 1u << 2,  /* first reply key must be present and typed, else no handler */
    LIB_VLINK_R_CI = 1u << 3,          /* reply keys looked up case-insensitively */
    LIB_VLINK_R_ANYTYPE = 1u << 4,     /* "status_code" taken without type test; missing: no handler */
    LIB_VLINK_R_ALL_OR_64 = 1u << 5,   /* any other reply key missing makes the status 64 */
    LIB_VLINK_R_LOG_MISSING = 1u << 6, /* missing reply keys and bad JSON are logged */
    LIB_VLINK_Q_BAD_DROP = 1u << 8,    /* request that does not parse: no handler (set: answer 64) */
    LIB_VLINK_Q_NO_REPLY = 1u << 9,    /* request handler only, no automatic answer */
    LIB_VLINK_Q_LOG3 = 1u << 10,       /* answer logged at level 3 as "%s" */
    LIB_VLINK_Q_STRICT = 1u << 11,     /* request keys required, read in record order */
    LIB_VLINK_Q_STRICT_LOG = 1u << 12, /* first missing strict key logged as "<key> is NULL\n" */
    LIB_VLINK_Q_NEED_FIRST = 1u << 13, /* handler only when the first request key is a number */
    LIB_VLINK_Q_LOG7_PLAIN = 1u << 14, /* answer logged at level 7 as "%s" */
    LIB_VLINK_Q_ECHO = 1u << 15,       /* request values copied into same-named reply fields */
    LIB_VLINK_S_STDOUT = 1u << 16,     /* the send function prints its JSON to standard output */
    LIB_VLINK_Q_RECORD_STATUS = 1u << 17, /* a set's answer takes "status_code" from the reply record */
};

typedef enum {
    LIB_VLINK_SP_NONE = 0,
    LIB_VLINK_SP_VERSION_INFO,
    LIB_VLINK_SP_IDENTITY,
    LIB_VLINK_SP_HEARTBEAT,
    LIB_VLINK_SP_RIST_PARAMS,
    LIB_VLINK_SP_SD_PARAMS,
    LIB_VLINK_SP_VIDEO_LIST,
    LIB_VLINK_SP_VIDEO_DELETE,
    LIB_VLINK_SP_DATA_STREAM,
    LIB_VLINK_SP_RAW, /* the packet itself goes to the handlers */
} lib_vlink_special_e;

struct lib_vlink_cmd_desc {
    const char *name;       /* command part of the send function's name */
    const char *parse_name; /* command part of the parse function's name */
    uint8_t function_type, cmd, subcmd;
    uint8_t is_get;
    int8_t request_result;  /* result of the application's request handler */
    int16_t resp_code;      /* application response code of a reply, or LIB_VLINK_RESP_* */
    uint8_t uvc_kind;       /* image parameter kind for the shared image codes, else 0 */
    uint8_t special;        /* lib_vlink_special_e */
    uint32_t flags;
    const lib_vlink_field_s *req; /* request keys in JSON order */
    const lib_vlink_field_s *rep; /* reply keys in JSON order */
    uint32_t req_size, rep_size;  /* record sizes */
};

typedef enum {
#define VLINK_CMD_R(id, ...) LIB_VLINK_CMD_##id,
#define VLINK_CMD_N(id, ...) LIB_VLINK_CMD_##id,
#define VLINK_ROW_X(id, ...) LIB_VLINK_CMD_##id,
#include "lib_vlink_commands.def"
#undef VLINK_CMD_R
#undef VLINK_CMD_N
#undef VLINK_ROW_X
    LIB_VLINK_CMD_COUNT
} lib_vlink_cmd_id_e;

/* The dispatch table: LIB_VLINK_CMD_COUNT descriptors, every one of device type 0. */
const lib_vlink_cmd_desc_s *lib_vlink_cmd_table(void);
const lib_vlink_cmd_desc_s *lib_vlink_cmd_get(lib_vlink_cmd_id_e id);
/* First descriptor whose ids match, or NULL. */
const lib_vlink_cmd_desc_s *lib_vlink_cmd_find(uint8_t device_type, uint8_t function_type,
                                               uint8_t cmd, uint8_t subcmd);

/* Generic forms that the named functions below wrap. */
int lib_vlink_cmd_send(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *desc, uint8_t data_type,
                       const lib_vlink_packet_info_s *info, const void *request);
/* Sends `reply` (a record of the command's reply type) as the reply JSON. */
int lib_vlink_cmd_send_resp(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *desc, uint8_t data_type,
                            const lib_vlink_packet_info_s *info, const void *reply);
int lib_vlink_cmd_parse(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *desc,
                        const lib_vlink_high_speed_complete_ctrl_packet_s *pkt);

int lib_vlink_reply_status(lib_vlink_t *inst, uint32_t kind, uint32_t device_type,
                           uint32_t response_flag, uint8_t data_type, uint8_t function_type,
                           uint8_t cmd, uint8_t subcmd, int32_t status);

/* Named send and parse functions. */
#define VLINK_CMD_R(id, parse, ft, c, s, REQ_T, ...)                                               \
    int lib_vlink_send_##id##_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,             \
                                  const lib_vlink_packet_info_s *info, const REQ_T *request);     \
    int lib_vlink_parse_##parse##_cmd(lib_vlink_t *inst,                                          \
                                      const lib_vlink_high_speed_complete_ctrl_packet_s *pkt);
#define VLINK_CMD_N(id, parse, ...)                                                                \
    int lib_vlink_send_##id##_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,             \
                                  const lib_vlink_packet_info_s *info);                           \
    int lib_vlink_parse_##parse##_cmd(lib_vlink_t *inst,                                          \
                                      const lib_vlink_high_speed_complete_ctrl_packet_s *pkt);
#define VLINK_ROW_X(id, parse, ...)                                                                \
    int lib_vlink_parse_##parse##_cmd(lib_vlink_t *inst,                                          \
                                      const lib_vlink_high_speed_complete_ctrl_packet_s *pkt);
#include "lib_vlink_commands.def"
#undef VLINK_CMD_R
#undef VLINK_CMD_N
#undef VLINK_ROW_X

int lib_vlink_send_sdcard_record_video_list_get_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,
                                                    const lib_vlink_packet_info_s *info,
                                                    const lib_vlink_sdcard_record_video_list_req_info_s *request);
int lib_vlink_send_sdcard_record_video_delete_set_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,
                                                      const lib_vlink_packet_info_s *info,
                                                      const lib_vlink_sdcard_record_video_delete_info_s *request);
int lib_vlink_send_device_update_data_stream_set_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,
                                                     const lib_vlink_packet_info_s *info,
                                                     const uint8_t *data, uint32_t len);

/* Device-side reply senders. */
#define VLINK_REPLY_SENDERS(X, S)                                                                  \
    X(power_manage_mode_get, int32_t)                                                              \
    X(device_battery_level_get, lib_vlink_battery_level_info_s)                                    \
    X(device_charge_status_get, lib_vlink_charge_status_info_s)                                    \
    X(usb_insert_status_get, lib_vlink_usb_insert_status_s)                                        \
    S(device_mode_set)                                                                             \
    X(device_mode_get, int32_t)                                                                    \
    X(interaction_led_light_switch_status_get, lib_vlink_led_light_switch_info_s)                  \
    X(interaction_led_light_brightness_get, lib_vlink_led_light_brightness_info_s)                 \
    X(motor_position_get, lib_vlink_motor_position_resp_info_s)                                    \
    X(motor_poweron_default_position_mode_get, lib_vlink_motor_poweron_default_position_resp_info_s) \
    X(image_all_flip_switch_status_get, lib_vlink_image_flip_switch_status_info_s)                 \
    S(image_all_flip_switch_status_set)                                                            \
    S(interaction_gesture_recognition_set)                                                         \
    X(interaction_gesture_recognition_get, lib_vlink_gesture_recognition_info_s)                   \
    X(microphone_current_in_use_get, int32_t)                                                      \
    X(country_code_get, char)                                                                      \
    X(sdcard_info_get, lib_vlink_sdcard_info_s)                                                    \
    X(sdcard_record_status_get, int32_t)                                                           \
    X(sdcard_error_status_get, int32_t)                                                            \
    X(device_update_target_ic_result_get, lib_vlink_update_target_ic_result_info_s)

#define VLINK_DECL_RESP(id, T)                                                                     \
    int lib_vlink_send_##id##_cmd_resp(lib_vlink_t *inst, lib_vlink_data_type_e data_type,        \
                                       const lib_vlink_packet_info_s *info, const T *reply);
#define VLINK_DECL_RESP_STATUS(id)                                                                 \
    int lib_vlink_send_##id##_cmd_resp(lib_vlink_t *inst, lib_vlink_data_type_e data_type,        \
                                       const lib_vlink_packet_info_s *info, lib_vlink_status_e status);
VLINK_REPLY_SENDERS(VLINK_DECL_RESP, VLINK_DECL_RESP_STATUS)
#undef VLINK_DECL_RESP
#undef VLINK_DECL_RESP_STATUS

#ifdef __cplusplus
}
#endif

#endif
