/* Shared send and parse code of the lib_vlink commands, driven by the descriptors. */
#include "lib_vlink_cmd_internal.h"

#include <cjson/cJSON.h>
#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* ---- records and JSON values ------------------------------------------------ */

static size_t record_size(const lib_vlink_field_s *f, size_t size)
{
    /* Starts from the descriptor's declared size and grows to the end of the furthest field. With
       size 8 and a 4-byte field at offset 8 the result is 12, so writes at table offsets stay
       inside the allocation. */
    for (; f && f->key; ++f)
        if ((size_t)f->offset + f->size > size)
            size = (size_t)f->offset + f->size;
    /* Zero is turned into 1 because calloc may return NULL for a zero size, which
       lib_vlink_cmd_parse would take for a failed allocation. */
    return size ? size : 1;
}

/* Counts entries up to the one whose key is NULL, which ends each field table. A null table counts
   as empty. */
static size_t field_count(const lib_vlink_field_s *f)
{
    size_t n = 0;
    while (f && f[n].key)
        ++n;
    return n;
}

/* A nonzero ci makes the key lookup ignore case; zero demands an exact match. */
static cJSON *get_item(const cJSON *obj, const char *key, int ci)
{
    return ci ? cJSON_GetObjectItem(obj, key) : cJSON_GetObjectItemCaseSensitive(obj, key);
}

/* Every type other than LIB_VLINK_FIELD_STR is tested as a JSON number. A string item without text
   is refused too, so store_item can use valuestring unchecked. */
static int item_has_type(const cJSON *item, uint8_t type)
{
    if (!item)
        return 0;
    return type == LIB_VLINK_FIELD_STR ? cJSON_IsString(item) && item->valuestring : cJSON_IsNumber(item);
}

/* Copies at most cap - 1 bytes and terminates the result, cutting longer text: with cap 4, "hello"
   becomes "hel". */
static void copy_text(char *dst, size_t cap, const char *src)
{
    /* Must come first, since cap - 1 would wrap to a huge length for a cap of 0 and there is no
       room for the terminator. */
    if (!cap)
        return;
    /* bounded: a record field filled to its full width has no terminator */
    size_t n = strnlen(src, cap - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

/* Clamps before the cast, because converting a double outside the range of uint64_t is undefined
   in C. */
static uint64_t to_u64(double d)
{
    /* Written as a negated comparison so that NaN gives 0 as well as zero and negative numbers. */
    if (!(d > 0))
        return 0;
    /* This literal rounds to 2^64 as a double, the first value that does not fit. The next double
       below it still converts exactly, so >= is the right boundary. */
    if (d >= 18446744073709551615.0)
        return UINT64_MAX;
    return (uint64_t)d;
}

/* Keeps the result finite: 1e300 becomes FLT_MAX and -1e300 becomes -FLT_MAX. NaN fails both
   comparisons and passes through as NaN. */
static float to_f32(double d)
{
    if (d > FLT_MAX)
        return FLT_MAX;
    if (d < -FLT_MAX)
        return -FLT_MAX;
    return (float)d;
}

/* The number kinds of a field: type id, C type, and its value read from a JSON item. */
#define VLINK_NUMBER_FIELDS(X)                                  \
    X(LIB_VLINK_FIELD_I32, int32_t, (int32_t)item->valueint)    \
    X(LIB_VLINK_FIELD_F32, float, to_f32(item->valuedouble))    \
    X(LIB_VLINK_FIELD_U64, uint64_t, to_u64(item->valuedouble)) \
    X(LIB_VLINK_FIELD_U32, uint32_t, (uint32_t)item->valueint)  \
    X(LIB_VLINK_FIELD_U16, uint16_t, (uint16_t)item->valueint)

/* Stores a typed item into the record; the caller checked the type. */
static void store_item(void *rec, const lib_vlink_field_s *f, const cJSON *item)
{
    /* From here the record is plain bytes; the descriptor's offset and type alone decide where and
       how a value is stored. */
    uint8_t *p = (uint8_t *)rec + f->offset;
    switch (f->type) {
/* Expands to one case per number kind. Going through a local of the exact C type sets the number
   of bytes written, and memcpy avoids any need for p to be aligned for that type. */
#define STORE_NUMBER(id, T, value) \
    case id: {                     \
        T v = value;               \
        memcpy(p, &v, sizeof v);   \
        break;                     \
    }
        VLINK_NUMBER_FIELDS(STORE_NUMBER)
#undef STORE_NUMBER
    case LIB_VLINK_FIELD_STR:
        /* The field size is the whole capacity including the terminator, so a 32-byte field holds
           at most 31 bytes of text. */
        copy_text((char *)p, f->size, item->valuestring);
        break;
    default:
        break;
    }
}

/* Reads one field; returns 1 when the key was present with the listed type. */
static int read_field(const cJSON *obj, const lib_vlink_field_s *f, void *rec, int ci)
{
    /* A missing key and a wrong JSON type are treated alike: the record keeps the value it had.
       Callers rely on this for defaults, such as the failure status preset in parse_reply_generic. */
    const cJSON *item = get_item(obj, f->key, ci);
    if (!item_has_type(item, f->type))
        return 0;
    store_item(rec, f, item);
    return 1;
}

/* An i32 read from a number item of obj (case-sensitive key); left as it is otherwise. */
static void read_i32(const cJSON *obj, const char *key, int32_t *out)
{
    const cJSON *c = cJSON_GetObjectItemCaseSensitive(obj, key);
    /* cJSON_IsNumber accepts a null item, so a missing key needs no separate test. */
    if (cJSON_IsNumber(c))
        *out = (int32_t)c->valueint;
}

/* Drops the result of each read_field call, so this suits optional keys. Keys that must be present
   are handled by read_strict or by the loop in parse_reply_generic. */
static void read_fields(const cJSON *obj, const lib_vlink_field_s *f, void *rec, int ci)
{
    for (; f && f->key; ++f)
        read_field(obj, f, rec, ci);
}

/* The reverse of store_item: turns one record field into a JSON item and hands it to obj. Returns
   -1 for an unlisted type or a failed allocation. */
static int add_field(cJSON *obj, const lib_vlink_field_s *f, const void *rec)
{
    const uint8_t *p = (const uint8_t *)rec + f->offset;
    cJSON *item = NULL;
    switch (f->type) {
/* Shares the type list with STORE_NUMBER, so a new number kind is added in one place. The value
   expression is for reading and is dropped here. Numbers go out as doubles, which are exact for
   integers up to 2^53. */
#define ADD_NUMBER(id, T, value)              \
    case id: {                                \
        T v;                                  \
        memcpy(&v, p, sizeof v);              \
        item = cJSON_CreateNumber((double)v); \
        break;                                \
    }
        VLINK_NUMBER_FIELDS(ADD_NUMBER)
#undef ADD_NUMBER
    case LIB_VLINK_FIELD_STR: {
        char buf[512];
        /* At most size - 1 bytes are taken, so a field with no terminator is still bounded. The
           copy fits buf for field sizes up to 512, where n is at most 511. A size of 0 gives an
           empty string. */
        size_t n = strnlen((const char *)p, f->size ? f->size - 1u : 0u);
        memcpy(buf, p, n);
        buf[n] = 0;
        item = cJSON_CreateString(buf);
        break;
    }
    default:
        break;
    }
    if (!item)
        return -1;
    /* obj owns the item from here on, so deleting obj is the only cleanup the callers need. */
    cJSON_AddItemToObject(obj, f->key, item);
    return 0;
}

/* Stops at the first failure and leaves the items already added in obj. The callers then delete
   the whole object instead of sending a partial one. */
static int add_fields(cJSON *obj, const lib_vlink_field_s *f, const void *rec)
{
    for (; f && f->key; ++f)
        if (add_field(obj, f, rec) != 0)
            return -1;
    return 0;
}

/* Returns the table entry whose key matches exactly, or NULL when the key is not listed or the
   table is null. */
static const lib_vlink_field_s *find_field(const lib_vlink_field_s *f, const char *key)
{
    for (; f && f->key; ++f)
        if (strcmp(f->key, key) == 0)
            return f;
    return NULL;
}

/* Does nothing for a null field or one that is not an i32. Callers can therefore pass the result
   of find_field straight in, even for records without a status. */
static void set_i32(void *rec, const lib_vlink_field_s *f, int32_t v)
{
    if (f && f->type == LIB_VLINK_FIELD_I32)
        memcpy((uint8_t *)rec + f->offset, &v, sizeof v);
}

/* ---- sending ---------------------------------------------------------------- */

static int send_json(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, uint8_t data_type,
                     const lib_vlink_packet_info_s *info, cJSON *obj, int log_level, const char *log_fmt)
{
    /* The text is a separate allocation owned by this function, while obj stays with the caller. */
    char *text = cJSON_Print(obj);
    if (!text)
        return -1;
    /* log_fmt is used as a printf-style format and has to consume exactly one string. NULL turns
       logging off. */
    if (log_fmt)
        lib_vlink_log(inst, log_level, log_fmt, text);
    /* Flushing at once makes the line appear even when stdout is a pipe or file, which would
       otherwise be fully buffered. */
    if (d->flags & LIB_VLINK_S_STDOUT) {
        printf("%s : %s\n", d->name, text);
        fflush(stdout);
    }
    /* The length sent is strlen(text), so the terminator does not travel. The receiving side
       parses by length for the same reason. */
    int rc = lib_vlink_high_speed_send_ctrl_packet(inst, info, data_type, d->function_type, d->cmd,
                                                   d->subcmd, (const uint8_t *)text,
                                                   (uint32_t)strlen(text));
    /* cJSON_Print allocates through cJSON's own hooks, so the text goes back through cJSON_free
       and not plain free. */
    cJSON_free(text);
    return rc;
}

/* Sends the record's fields as one JSON object. */
static int send_record(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, uint8_t data_type,
                       const lib_vlink_packet_info_s *info, const lib_vlink_field_s *fields, const void *rec)
{
    cJSON *obj = cJSON_CreateObject();
    if (!obj)
        return -1;
    /* Starts as a failure so that a field that cannot be added is reported as -1 after the shared
       cleanup below. */
    int rc = -1;
    if (add_fields(obj, fields, rec) == 0)
        rc = send_json(inst, d, data_type, info, obj, 0, NULL);
    cJSON_Delete(obj);
    return rc;
}

/* Sends a request built from the descriptor's request fields. Returns -1 for missing arguments or
   a failed build, otherwise the result of the packet send. */
int lib_vlink_cmd_send(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, uint8_t data_type,
                       const lib_vlink_packet_info_s *info, const void *request)
{
    if (!inst || !d || !info)
        return -1;
    /* A command without request fields is sent with an empty payload, and request is not looked
       at. The generated senders without a request argument rely on this and pass NULL. */
    if (!d->req || !d->req->key)
        return lib_vlink_high_speed_send_ctrl_packet(inst, info, data_type, d->function_type, d->cmd,
                                                     d->subcmd, NULL, 0);
    /* Checked only after the empty-request case, because NULL is valid there but not when fields
       have to be read from the record. */
    if (!request)
        return -1;
    return send_record(inst, d, data_type, info, d->req, request);
}

/* Sends a reply record on the caller's initiative, not as part of parsing a request. The response
   flag is taken from info as given, whereas send_answer sets it itself. */
int lib_vlink_cmd_send_resp(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, uint8_t data_type,
                            const lib_vlink_packet_info_s *info, const void *reply)
{
    if (!inst || !d || !info || !reply)
        return -1;
    return send_record(inst, d, data_type, info, d->rep, reply);
}

/* Builds an object whose one key is status_code, for example {"status_code":0} for status 0. It
   takes the ids one by one, so it can be used without a command descriptor. */
int lib_vlink_reply_status(lib_vlink_t *inst, uint32_t kind, uint32_t device_type,
                           uint32_t response_flag, uint8_t data_type, uint8_t function_type,
                           uint8_t cmd, uint8_t subcmd, int32_t status)
{
    if (!inst)
        return -1;
    cJSON *obj = cJSON_CreateObject();
    if (!obj)
        return -1;
    /* Stays -1 unless the packet is really handed to the sender, so each failed allocation on the
       way is reported. */
    int rc = -1;
    if (cJSON_AddNumberToObject(obj, "status_code", status)) {
        char *text = cJSON_Print(obj);
        if (text) {
            lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s", text);
            lib_vlink_packet_info_s info = { kind, device_type, response_flag };
            rc = lib_vlink_high_speed_send_ctrl_packet(inst, &info, data_type, function_type, cmd,
                                                       subcmd, (const uint8_t *)text,
                                                       (uint32_t)strlen(text));
            cJSON_free(text);
        }
    }
    cJSON_Delete(obj);
    return rc;
}

/* ---- handlers ---------------------------------------------------------------- */

static int call_request(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                        const lib_vlink_packet_info_s *info, const void *req, void *rep, uint32_t len)
{
    /* The callback gets the zeroed or parsed request and fills rep in place. Callers that look at
       the result treat a negative value as failure. */
    if (inst->init_info.request_cb)
        return inst->init_info.request_cb(inst, d, info, req, rep, len);
    /* With no callback installed the descriptor supplies the result, and rep keeps the contents
       the caller prepared. */
    return d->request_result;
}

static void call_response(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                          const lib_vlink_packet_info_s *info, const void *rep)
{
    /* Without a response callback the parsed reply is simply discarded. The rep pointer is valid
       only during the call, since lib_vlink_cmd_parse frees the record afterwards. */
    if (inst->init_info.response_cb)
        inst->init_info.response_cb(inst, d, info, rep);
}

/* ---- answers ------------------------------------------------------------------ */

/* Prints, logs and sends an answer object on the request's ids. */
static int send_answer(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                       const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                       const lib_vlink_packet_info_s *reqinfo, cJSON *obj)
{
    /* The caller keeps obj and deletes it whatever is returned here; only the printed text is
       freed in this function. */
    char *text = cJSON_Print(obj);
    if (!text)
        return -1;
    /* answers carry no secret: passwords and keys only ever travel in requests,
     * which are not logged */
    const char *shown = text;
    /* LIB_VLINK_Q_LOG3 wins if both log flags are set. The flags change the level and the prefix
       of the log line, not the bytes sent. */
    if (d->flags & LIB_VLINK_Q_LOG3)
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s", shown);
    else if (d->flags & LIB_VLINK_Q_LOG7_PLAIN)
        lib_vlink_log(inst, LIB_VLINK_LOG_DEBUG, "%s", shown);
    else
        lib_vlink_log(inst, LIB_VLINK_LOG_DEBUG, "out put json : %s", shown);
    /* Kind and device type are echoed from the request and the response flag is forced to 1, which
       marks the packet as an answer. */
    lib_vlink_packet_info_s info = { reqinfo->kind, reqinfo->device_type, 1 };
    /* The data type sits in the top three bits of the packet flags, so the answer uses the type of
       its request: flags 0x60 give 3. */
    int rc = lib_vlink_high_speed_send_ctrl_packet(inst, &info, (uint8_t)(pkt->flags >> 5), d->function_type,
                                                   d->cmd, d->subcmd, (const uint8_t *)text,
                                                   (uint32_t)strlen(text));
    cJSON_free(text);
    return rc;
}

/* Answers with the record's fields as one JSON object. */
static int answer_record(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                         const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                         const lib_vlink_packet_info_s *info, const lib_vlink_field_s *fields,
                         const void *rec)
{
    /* Same pattern as send_record, but through send_answer, which derives the ids and data type
       from the request packet. */
    cJSON *obj = cJSON_CreateObject();
    if (!obj)
        return -1;
    int rc = -1;
    if (add_fields(obj, fields, rec) == 0)
        rc = send_answer(inst, d, pkt, info, obj);
    cJSON_Delete(obj);
    return rc;
}

/* Answers with a status alone, reusing the request's ids and data type. No reply record is
   involved. */
static int answer_status(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                         const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                         const lib_vlink_packet_info_s *info, int32_t status)
{
    return lib_vlink_reply_status(inst, info->kind, info->device_type, 1, (uint8_t)(pkt->flags >> 5),
                                  d->function_type, d->cmd, d->subcmd, status);
}

/* Automatic answers whose keys differ from the reply senders' ones. */
#define BL_T lib_vlink_battery_level_info_s
#define CS_T lib_vlink_charge_status_info_s
#define BI_T lib_vlink_device_basic_info_s
LIST(A_battery, FI(BL_T, battery_level), FI(BL_T, status_code))
LIST(A_charge, FI(CS_T, charge_status), FI(CS_T, status_code))
LIST(A_basic_info, FS(BI_T, device_name), FS(BI_T, device_model), FS(BI_T, device_id), FS(BI_T, sn))

static const lib_vlink_field_s *answer_fields(const lib_vlink_cmd_desc_s *d)
{
    /* The command index is the distance from the start of the table, so d must point into
       lib_vlink_cmd_table() itself and not to a copy. It also means the table order must match the
       LIB_VLINK_CMD_ constants. */
    switch ((int)(d - lib_vlink_cmd_table())) {
    case LIB_VLINK_CMD_device_battery_level_get:
        return A_battery;
    case LIB_VLINK_CMD_device_charge_status_get:
        return A_charge;
    case LIB_VLINK_CMD_device_basic_info_get:
        return A_basic_info;
    default:
        return d->rep;
    }
}

/* ---- parsing ------------------------------------------------------------------ */

static char *parse_fn_name(const lib_vlink_cmd_desc_s *d, char *buf, size_t cap)
{
    /* Returns buf so that the call can stand directly among the log arguments. A name longer than
       cap - 1 characters is cut. */
    snprintf(buf, cap, "lib_vlink_parse_%s_cmd", d->parse_name);
    return buf;
}

static void parse_reply_generic(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, const cJSON *root,
                                const lib_vlink_packet_info_s *info, void *rec)
{
    /* The case rule comes from the descriptor and holds for the first-key test and the field loop
       below; the LIB_VLINK_R_ANYTYPE branch ignores case regardless. */
    int ci = (d->flags & LIB_VLINK_R_CI) != 0;
    const lib_vlink_field_s *status = find_field(d->rep, "status_code");
    char fn[96];
    /* root is NULL both for an empty payload and for text that is not valid JSON, so the two cases
       share this path. */
    if (!root) {
        if (d->flags & LIB_VLINK_R_LOG_MISSING)
            lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s, json data parse json item is failed\n",
                          parse_fn_name(d, fn, sizeof fn));
        /* With one of these flags a reply without JSON never reaches the callback. Otherwise the
           callback still runs, on a zeroed record or with the failure status set just below. */
        if (d->flags & (LIB_VLINK_R_BAD_DROP | LIB_VLINK_R_NEED_FIRST | LIB_VLINK_R_ANYTYPE))
            return;
        if (status && (d->flags & LIB_VLINK_R_STATUS64))
            set_i32(rec, status, LIB_VLINK_STATUS_FAIL);
        call_response(inst, d, info, rec);
        return;
    }
    /* The first entry of the reply table acts as a gate: if its key is absent or has the wrong
       type, the whole reply is dropped without a callback. */
    if (d->flags & LIB_VLINK_R_NEED_FIRST) {
        if (!item_has_type(get_item(root, d->rep->key, ci), d->rep->type))
            return;
    }
    /* Only a missing status_code drops the reply here. The number 5 is passed on as 5, while the
       string "5" counts as 0. */
    if (d->flags & LIB_VLINK_R_ANYTYPE) {
        /* the status is taken as an integer whatever its JSON type */
        const cJSON *item = get_item(root, "status_code", 1);
        if (!item)
            return;
        set_i32(rec, status, cJSON_IsNumber(item) ? (int32_t)item->valueint : 0);
        call_response(inst, d, info, rec);
        return;
    }
    /* Has to precede the loop: a status_code found in the reply overwrites this preset, and a
       missing one leaves the failure in place. */
    if (status && (d->flags & LIB_VLINK_R_STATUS64))
        set_i32(rec, status, LIB_VLINK_STATUS_FAIL);
    int missing_other = 0;
    for (const lib_vlink_field_s *f = d->rep; f && f->key; ++f) {
        if (read_field(root, f, rec, ci))
            continue;
        /* A missing status_code is not counted here, so it does not by itself trigger the override
           after the loop. */
        if (f != status)
            missing_other = 1;
        if (d->flags & LIB_VLINK_R_LOG_MISSING)
            lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s, json get %s is failed\n",
                          parse_fn_name(d, fn, sizeof fn), f->key);
    }
    /* Runs after the loop because it must replace even a status that was read. A reply that holds
       status_code but lacks another listed key is reported to the callback as failed. */
    if (missing_other && status && (d->flags & LIB_VLINK_R_ALL_OR_64))
        set_i32(rec, status, LIB_VLINK_STATUS_FAIL);
    call_response(inst, d, info, rec);
}

/* Request keys in record order, each required; returns 0 when all are present. */
static int read_strict(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, const cJSON *root, void *rec)
{
    /* The table need not be sorted, so each round picks the smallest offset above the previous
       one. Entries with offsets 8, 0 and 4 are visited as 0, 4, 8, which decides which missing key
       is logged first. */
    size_t n = field_count(d->req);
    /* Starts below zero so that a field at offset 0 qualifies in the first round. */
    int last = -1;
    for (size_t k = 0; k < n; ++k) {
        const lib_vlink_field_s *next = NULL;
        for (size_t i = 0; i < n; ++i)
            if ((int)d->req[i].offset > last && (!next || d->req[i].offset < next->offset))
                next = &d->req[i];
        /* Reached early when two entries share an offset, since only one of them is visited. */
        if (!next)
            break;
        last = next->offset;
        /* Stops at the first bad key, leaving the earlier ones stored. That partial request is not
           used, because the caller skips the callback on -1. A null root fails on the first field. */
        if (!root || !read_field(root, next, rec, 0)) {
            if (d->flags & LIB_VLINK_Q_STRICT_LOG)
                lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s is NULL\n", next->key);
            return -1;
        }
    }
    return 0;
}

static int parse_request_generic(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                                 const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                                 const lib_vlink_packet_info_s *info, const cJSON *root, void *req, void *rep)
{
    /* Tells whether the request is fit for the callback. Clearing it does not suppress the answer;
       commands that reply still do so below. */
    int call = 1;
    if (d->req && d->req->key) {
        if (d->flags & LIB_VLINK_Q_STRICT) {
            /* Strict commands handle a null root inside read_strict, so this test must stay ahead
               of the general null case. */
            call = read_strict(inst, d, root, req) == 0;
        } else if (!root) {
            /* Without usable JSON the callback still runs on an all-zero request, unless the
               descriptor asks to drop bad requests or requires the first key. */
            call = !(d->flags & LIB_VLINK_Q_BAD_DROP) && !(d->flags & LIB_VLINK_Q_NEED_FIRST);
        } else if ((d->flags & LIB_VLINK_Q_NEED_FIRST) &&
                   !item_has_type(get_item(root, d->req->key, 0), d->req->type)) {
            call = 0;
        } else {
            read_fields(root, d->req, req, 0);
        }
    }
    /* Copies request fields into reply fields of the same key before the callback runs, so the
       callback can still change them. Equal type and size are required, which keeps the copy
       within the reply field. */
    if (d->flags & LIB_VLINK_Q_ECHO) {
        for (const lib_vlink_field_s *f = d->req; f && f->key; ++f) {
            const lib_vlink_field_s *r = find_field(d->rep, f->key);
            if (r && r->type == f->type && r->size == f->size)
                memcpy((uint8_t *)rep + r->offset, (const uint8_t *)req + f->offset, f->size);
        }
    }
    /* Stays negative when the callback is skipped, so such a request counts as failed. */
    int result = -1;
    if (call)
        result = call_request(inst, d, info, req, rep, 0);
    /* The callback has already run by now. Its result is dropped, and 0 is returned to the caller. */
    if (d->flags & LIB_VLINK_Q_NO_REPLY)
        return 0;
    const lib_vlink_field_s *status = find_field(d->rep, "status_code");
    /* For set commands the status comes from the callback's result and replaces what it wrote into
       the record. Get commands and those with LIB_VLINK_Q_RECORD_STATUS keep the record's own
       status. */
    if (!d->is_get && !(d->flags & LIB_VLINK_Q_RECORD_STATUS)) {
        int32_t st = (call && result >= 0) ? LIB_VLINK_STATUS_SUCCESS : LIB_VLINK_STATUS_FAIL;
        /* When the reply is nothing but a status and LIB_VLINK_Q_LOG3 is set, the short status
           path does the job. Otherwise the status goes into the record and is sent with it. */
        if (field_count(d->rep) == 1 && status) {
            if (d->flags & LIB_VLINK_Q_LOG3)
                return answer_status(inst, d, pkt, info, st);
        }
        set_i32(rep, status, st);
    }
    /* A command without reply fields is still acknowledged, by a packet with an empty payload and
       the response flag set. */
    if (!d->rep || !d->rep->key) {
        lib_vlink_packet_info_s ai = { info->kind, info->device_type, 1 };
        return lib_vlink_high_speed_send_ctrl_packet(inst, &ai, (uint8_t)(pkt->flags >> 5), d->function_type,
                                                     d->cmd, d->subcmd, NULL, 0);
    }
    return answer_record(inst, d, pkt, info, answer_fields(d), rep);
}

/* ---- lists -------------------------------------------------------------------- */

#define RP_T lib_vlink_rist_supported_video_param_s
/* Offsets in this table are relative to one list entry, not to the whole record. read_list and
   write_list add the position of the entry themselves. */
LIST(F_rist_param, FI(RP_T, width), FI(RP_T, height), FI(RP_T, fps), FI(RP_T, max_bitrate),
     FI(RP_T, min_bitrate), FI(RP_T, default_bitrate), FI(RP_T, is_supported))
#define SDP_T lib_vlink_sdcard_record_supported_param_s
LIST(F_sd_param, FI(SDP_T, width), FI(SDP_T, height), FI(SDP_T, fps), FI(SDP_T, default_bitrate),
     FI(SDP_T, is_supported))
#define VI_T lib_vlink_sdcard_record_video_info_s
LIST(F_video_info, FS(VI_T, video_name), FS(VI_T, video_url), FS(VI_T, jpg_url), FS(VI_T, create_time),
     FU16(VI_T, width), FU16(VI_T, height), FU16(VI_T, bitrate), FU16(VI_T, fps), FU64(VI_T, size),
     FU32(VI_T, duration))
#define VL_T lib_vlink_sdcard_record_video_list_info_s
LIST(F_video_list_head, FI(VL_T, video_count), FI(VL_T, sdcard_id), FI(VL_T, start_index),
     FI(VL_T, end_index))

typedef struct {
    /* Describes how a JSON array maps onto an array inside a record, so one pair of read and write
       functions serves several lists. This member is the key the parameter list functions use for
       the array. */
    const char *list_key;
    const lib_vlink_field_s *entry;
    /* Distance in bytes between neighbouring entries: entry i starts at entry_offset + i *
       entry_size. */
    size_t entry_size;
    size_t entry_offset;
    /* Upper bound on the array elements looked at when reading; it must not exceed the number of
       entries the record can hold. */
    int max_read;
    /* Upper bound on the entries sent. The callers apply it through clamp_count, as write_list
       does no check of its own. */
    int max_write;
} list_shape_s;

/* The offset comes from offsetof, so the shape follows the record if members are added ahead of
   its list. */
static const list_shape_s kRistList = { "video_param_list", F_rist_param, sizeof(RP_T),
                                        offsetof(lib_vlink_rist_supported_video_params_list_info_s, list), 30, 30 };
static const list_shape_s kSdList = { "video_param_list", F_sd_param, sizeof(SDP_T),
                                      offsetof(lib_vlink_sdcard_record_supported_params_list_info_s, list), 21, 30 };

/* Reads list elements into the record's entries; a non-object leaves its entry zero. */
static void read_list(const cJSON *arr, const list_shape_s *s, void *rec, int ci)
{
    int i = 0;
    const cJSON *el = NULL;
    cJSON_ArrayForEach(el, arr)
    {
        /* Elements beyond the limit are ignored, since the sender decides how long the array is. */
        if (i >= s->max_read)
            break;
        if (cJSON_IsObject(el))
            read_fields(el, s->entry, (uint8_t *)rec + s->entry_offset + (size_t)i * s->entry_size, ci);
        /* Advances for non-objects too, so entry i of the record corresponds to element i of the
           array. */
        ++i;
    }
}

/* Returns a new array owned by the caller, or NULL after freeing everything it built. count has to
   be clamped beforehand, because it directly bounds the reads from rec. */
static cJSON *write_list(const list_shape_s *s, const void *rec, int count)
{
    cJSON *arr = cJSON_CreateArray();
    if (!arr)
        return NULL;
    for (int i = 0; i < count; ++i) {
        cJSON *o = cJSON_CreateObject();
        /* The object is not yet part of arr at this point, so both have to be deleted.
           cJSON_Delete accepts the null o of a failed creation. */
        if (!o || add_fields(o, s->entry, (const uint8_t *)rec + s->entry_offset + (size_t)i * s->entry_size) != 0) {
            cJSON_Delete(o);
            cJSON_Delete(arr);
            return NULL;
        }
        cJSON_AddItemToArray(arr, o);
    }
    return arr;
}

/* With max 30, -1 gives 0, 12 stays 12 and 40 gives 30. */
static int clamp_count(int32_t n, int max)
{
    return n < 0 ? 0 : (n > max ? max : n);
}

static void parse_param_list_reply(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, const cJSON *root,
                                   const lib_vlink_packet_info_s *info, void *rec, const list_shape_s *s)
{
    /* Relies on the count being the first member of the record, an int32_t at offset 0. Each
       record type used with these list functions has to keep that layout. */
    int32_t *count = (int32_t *)rec;
    if (root) {
        const cJSON *arr = cJSON_GetObjectItem(root, s->list_key);
        /* JSON without the array drops the reply, whereas a payload without any JSON still reaches
           the callback with a zeroed record. */
        if (!cJSON_IsArray(arr))
            return;
        read_i32(root, "video_param_count", count);
        read_list(arr, s, rec, 0);
        /* The count is the number the sender stated, not the number of elements read, so it is
           capped before the callback can use it as a loop bound. */
        if (*count > 30)
            *count = 30;
    }
    call_response(inst, d, info, rec);
}

static int answer_param_list(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                             const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                             const lib_vlink_packet_info_s *info, void *rec, const list_shape_s *s)
{
    /* The result is ignored: the count and entries left in the record decide the answer. If
       nothing fills the zeroed record, the answer has count 0 and an empty array. */
    call_request(inst, d, info, NULL, rec, 0);
    int32_t count = *(int32_t *)rec;
    cJSON *obj = cJSON_CreateObject();
    int rc = -1;
    if (obj && cJSON_AddNumberToObject(obj, "video_param_count", count)) {
        /* The clamp keeps write_list within the record when the callback reports a negative or too
           large count. */
        cJSON *arr = write_list(s, rec, clamp_count(count, s->max_write));
        if (arr) {
            /* Once attached, the array belongs to obj and is freed with it at the end, whether or
               not the send succeeds. */
            cJSON_AddItemToObject(obj, s->list_key, arr);
            rc = send_answer(inst, d, pkt, info, obj);
        }
    }
    cJSON_Delete(obj);
    return rc;
}

/* Uses the same shape for both directions, with 128 as the limit for reading and for writing. */
static const list_shape_s kVideoList = { "video_list", F_video_info, sizeof(VI_T), offsetof(VL_T, list), 128, 128 };

static void parse_video_list_reply(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, const cJSON *root,
                                   const lib_vlink_packet_info_s *info, void *rec)
{
    if (root) {
        const cJSON *arr = cJSON_GetObjectItem(root, "video_list");
        if (!cJSON_IsArray(arr))
            return;
        /* The head values are optional and keep 0 when absent; only the array is required. */
        read_fields(root, F_video_list_head, rec, 0);
        read_list(arr, &kVideoList, rec, 0);
    }
    call_response(inst, d, info, rec);
}

static int answer_video_list(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                             const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                             const lib_vlink_packet_info_s *info, const cJSON *root, void *req, void *rec)
{
    /* A request without JSON is not refused: the callback then sees an all-zero request. */
    if (root)
        read_fields(root, d->req, req, 0);
    call_request(inst, d, info, req, rec, 0);
    const VL_T *v = (const VL_T *)rec;
    int n = 0;
    /* The number of entries follows from the inclusive index range the callback left in the
       record, not from video_count. Indexes 10 to 19 give 10 entries, equal indexes give 1, and an
       end below the start gives none. */
    if (v->end_index >= v->start_index) {
        /* Computed in 64 bits because the span can exceed an int32_t: 0 to 2147483647 covers
           2147483648 positions before it is cut to 128. */
        int64_t span = (int64_t)v->end_index - v->start_index + 1;
        n = span > 128 ? 128 : (int)span;
    }
    cJSON *obj = cJSON_CreateObject();
    int rc = -1;
    if (obj && add_fields(obj, F_video_list_head, rec) == 0) {
        cJSON *arr = write_list(&kVideoList, rec, n);
        if (arr) {
            cJSON_AddItemToObject(obj, "video_list", arr);
            rc = send_answer(inst, d, pkt, info, obj);
        }
    }
    cJSON_Delete(obj);
    return rc;
}

/* Only the request of this command is a flat record, so the common sender is enough; its list
   occurs in the answer alone. */
int lib_vlink_send_sdcard_record_video_list_get_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,
                                                    const lib_vlink_packet_info_s *info,
                                                    const lib_vlink_sdcard_record_video_list_req_info_s *request)
{
    return lib_vlink_cmd_send(inst, lib_vlink_cmd_get(LIB_VLINK_CMD_sdcard_record_video_list_get), (uint8_t)data_type,
                              info, request);
}

int lib_vlink_send_sdcard_record_video_delete_set_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,
                                                      const lib_vlink_packet_info_s *info,
                                                      const lib_vlink_sdcard_record_video_delete_info_s *request)
{
    if (!inst || !info || !request)
        return -1;
    const lib_vlink_cmd_desc_s *d = lib_vlink_cmd_get(LIB_VLINK_CMD_sdcard_record_video_delete_set);
    /* The object is assembled by hand because a field table describes flat values and cannot
       express the array of names. */
    cJSON *obj = cJSON_CreateObject();
    if (!obj)
        return -1;
    int rc = -1;
    cJSON *arr = NULL;
    if (cJSON_AddNumberToObject(obj, "delete_video_count", request->delete_video_count) &&
        cJSON_AddNumberToObject(obj, "sdcard_id", request->sdcard_id) && (arr = cJSON_AddArrayToObject(obj, "delete_video_list"))) {
        /* The clamp bounds the reads from request->video_names, so no more than 256 names are sent
           even if the stated count is higher. */
        int n = clamp_count(request->delete_video_count, 256);
        int ok = 1;
        for (int i = 0; i < n && ok; ++i) {
            /* The local copy guarantees a terminator before the name goes to cJSON; names are cut
               to 63 bytes. */
            char name[64];
            copy_text(name, sizeof name, request->video_names[i]);
            cJSON *o = cJSON_CreateObject();
            ok = o && cJSON_AddStringToObject(o, "video_name", name);
            /* Attached even when adding the name failed, so that deleting obj frees it too. The
               loop then ends through ok. */
            if (o)
                cJSON_AddItemToArray(arr, o);
        }
        /* A list that could not be built completely is not sent, so the peer never gets a
           shortened set of names. */
        if (ok)
            rc = send_json(inst, d, (uint8_t)data_type, info, obj, 0, NULL);
    }
    cJSON_Delete(obj);
    return rc;
}

static int answer_video_delete(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                               const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                               const lib_vlink_packet_info_s *info, const cJSON *root, void *reqp, void *rec)
{
    lib_vlink_sdcard_record_video_delete_info_s *req = (lib_vlink_sdcard_record_video_delete_info_s *)reqp;
    /* A null root and a missing key both end up as a null arr, which cJSON_IsArray reports as
       false. */
    const cJSON *arr = root ? cJSON_GetObjectItem(root, "delete_video_list") : NULL;
    if (cJSON_IsArray(arr)) {
        read_i32(root, "sdcard_id", &req->sdcard_id);
        read_i32(root, "delete_video_count", &req->delete_video_count);
        int i = 0;
        const cJSON *el = NULL;
        cJSON_ArrayForEach(el, arr)
        {
            if (i >= 256)
                break;
            const cJSON *nm = cJSON_IsObject(el) ? cJSON_GetObjectItemCaseSensitive(el, "video_name") : NULL;
            if (cJSON_IsString(nm) && nm->valuestring)
                copy_text(req->video_names[i], sizeof req->video_names[i], nm->valuestring);
            /* Counts every element, so an entry without a usable name leaves its slot as the empty
               string from the zeroed record. The callback has to expect such gaps. */
            ++i;
        }
        call_request(inst, d, info, req, rec, 0);
    }
    return answer_record(inst, d, pkt, info, d->rep, rec);
}

/* ---- special commands ---------------------------------------------------------- */

static void parse_version_reply(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d, const cJSON *root,
                                const lib_vlink_packet_info_s *info, lib_vlink_version_info_high_speed_s *rec)
{
    /* A payload without JSON skips straight to the callback with a zeroed record, while JSON
       without the chip array is dropped. */
    if (root) {
        const cJSON *arr = cJSON_GetObjectItem(root, "chip_version_info");
        if (!cJSON_IsArray(arr))
            return;
        read_i32(root, "chip_count", &rec->chip_count);
        /* Counts only accepted entries, so the chips are packed together, unlike in read_list. Of
           three elements with a broken second one, the third lands in chips[1]. chip_count still
           holds the number the sender stated. */
        int n = 0;
        const cJSON *el = NULL;
        cJSON_ArrayForEach(el, arr)
        {
            if (n >= 10)
                break;
            if (!cJSON_IsObject(el))
                continue;
            const cJSON *nm = cJSON_GetObjectItem(el, "chip_name");
            const cJSON *ver = cJSON_GetObjectItem(el, "chip_version");
            /* Both the name and the version are required; an entry lacking either is skipped
               before anything is written to the record. */
            if (!cJSON_IsString(nm) || !nm->valuestring || !cJSON_IsNumber(ver))
                continue;
            copy_text(rec->chips[n].chip_name, sizeof rec->chips[n].chip_name, nm->valuestring);
            rec->chips[n].chip_version = (int32_t)ver->valueint;
            ++n;
        }
    }
    call_response(inst, d, info, rec);
}

static int answer_version(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                          const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                          const lib_vlink_packet_info_s *info, lib_vlink_version_info_high_speed_s *rec)
{
    /* The callback fills rec, and its result is not looked at. */
    call_request(inst, d, info, NULL, rec, 0);
    cJSON *obj = cJSON_CreateObject();
    int rc = -1;
    cJSON *arr = NULL;
    if (obj && cJSON_AddNumberToObject(obj, "chip_count", rec->chip_count) &&
        (arr = cJSON_AddArrayToObject(obj, "chip_version_info"))) {
        /* Limits the loop to the 10 entries that are handled, whatever chip_count the callback
           set. */
        int n = clamp_count(rec->chip_count, 10);
        int ok = 1;
        for (int i = 0; i < n && ok; ++i) {
            cJSON *o = cJSON_CreateObject();
            /* Gives cJSON a terminated copy, cut to 31 bytes if need be. */
            char name[32];
            copy_text(name, sizeof name, rec->chips[i].chip_name);
            ok = o && cJSON_AddStringToObject(o, "chip_name", name) &&
                 cJSON_AddNumberToObject(o, "chip_version", rec->chips[i].chip_version);
            /* Attaching comes before ok is acted on, so a half-filled object is still freed
               together with obj. */
            if (o)
                cJSON_AddItemToArray(arr, o);
        }
        if (ok)
            rc = send_answer(inst, d, pkt, info, obj);
    }
    cJSON_Delete(obj);
    return rc;
}

/* The text item `key` of an identity request; NULL, logged as `shown`, when it is
 * missing or not a string. */
static const cJSON *identity_text(lib_vlink_t *inst, const char *fn, const cJSON *root, const char *key,
                                  const char *shown)
{
    /* The two failures log differently: an absent key uses the display name, a key with a
       non-string value uses the JSON key. A JSON null is present, so it takes the second path. */
    const cJSON *item = cJSON_GetObjectItem(root, key);
    if (!item) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s, json get %s is failed\n", fn, shown);
        return NULL;
    }
    if (!cJSON_IsString(item) || !item->valuestring) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s, %s is NULL\n", fn, key);
        return NULL;
    }
    return item;
}

static int answer_identity(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                           const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                           const lib_vlink_packet_info_s *info, const cJSON *root,
                           lib_vlink_identity_verify_info_s *req)
{
    static const char fn[] = "lib_vlink_parse_identity_verify_set_cmd";
    /* Unlike the generic request path, a missing JSON body is always answered with a failure
       status here and the callback is not run. */
    if (!root) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s, json data parse json item is failed\n", fn);
        return answer_status(inst, d, pkt, info, LIB_VLINK_STATUS_FAIL);
    }
    /* Both texts are validated before either is copied, so the callback never sees a half-filled
       identity. The first one missing ends the check, and only that one is logged. */
    const cJSON *av = identity_text(inst, fn, root, "app_version", "app version");
    if (!av)
        return answer_status(inst, d, pkt, info, LIB_VLINK_STATUS_FAIL);
    const cJSON *os = identity_text(inst, fn, root, "app_operating_system", "app_operating_system");
    if (!os)
        return answer_status(inst, d, pkt, info, LIB_VLINK_STATUS_FAIL);
    copy_text(req->app_version, sizeof req->app_version, av->valuestring);
    copy_text(req->app_operating_system, sizeof req->app_operating_system, os->valuestring);
    /* There is no reply record, so rep is NULL and the callback can express its verdict only
       through the result: negative means failure. */
    int result = call_request(inst, d, info, req, NULL, 0);
    return answer_status(inst, d, pkt, info, result >= 0 ? LIB_VLINK_STATUS_SUCCESS : LIB_VLINK_STATUS_FAIL);
}

static int parse_data_stream(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                             const lib_vlink_high_speed_complete_ctrl_packet_s *pkt,
                             const lib_vlink_packet_info_s *info)
{
    /* pkt->length counts the control header as well, so the header length is taken off to get the
       payload size. */
    uint32_t plen = (uint32_t)pkt->length - LIB_VLINK_HS_CTRL_HEAD_LEN;
    if (info->response_flag) {
        if (plen == 0 || plen > LIB_VLINK_MESSAGE_MAX)
            return -1;
        /* Bytes that are present replace the matching low bytes of the success value, lowest byte
           first. A payload of 02 01 sets the low 16 bits to 0x0102; bytes after the fourth are
           ignored. */
        uint32_t st = LIB_VLINK_STATUS_SUCCESS;
        for (uint32_t i = 0; i < plen && i < 4; ++i)
            st = (st & ~(0xFFu << (8 * i))) | ((uint32_t)pkt->payload[i] << (8 * i));
        int32_t status = (int32_t)st;
        /* The response callback gets a pointer to a single int32_t for this command, not a packet
           or a JSON record. */
        call_response(inst, d, info, &status);
        return 0;
    }
    int32_t status = LIB_VLINK_STATUS_FAIL;
    /* An empty or oversized chunk is answered with the failure status without reaching the
       callback. A valid one is passed as raw bytes, with its length in the last argument. */
    if (plen >= 1 && plen <= LIB_VLINK_MESSAGE_MAX)
        status = call_request(inst, d, info, pkt->payload, NULL, plen) >= 0 ? LIB_VLINK_STATUS_SUCCESS
                                                                            : LIB_VLINK_STATUS_FAIL;
    /* Writes the status lowest byte first, independent of the host's byte order and matching how
       the response branch reads it. A status of 258 goes out as 02 01 00 00. */
    uint8_t out[4] = { (uint8_t)status, (uint8_t)(status >> 8), (uint8_t)(status >> 16), (uint8_t)(status >> 24) };
    lib_vlink_packet_info_s ai = { info->kind, info->device_type, 1 };
    return lib_vlink_high_speed_send_ctrl_packet(inst, &ai, (uint8_t)(pkt->flags >> 5), d->function_type, d->cmd,
                                                 d->subcmd, out, sizeof out);
}

int lib_vlink_send_device_update_data_stream_set_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,
                                                     const lib_vlink_packet_info_s *info,
                                                     const uint8_t *data, uint32_t len)
{
    if (!inst || !info || !data || len == 0)
        return -1;
    /* The chunk is sent as plain bytes, so the JSON data types are refused; the receiving side
       likewise checks for a raw type. */
    if (data_type != LIB_VLINK_DATA_TYPE_RAW && data_type != LIB_VLINK_DATA_TYPE_ENCRYPT_RAW)
        return -1;
    const lib_vlink_cmd_desc_s *d = lib_vlink_cmd_get(LIB_VLINK_CMD_device_update_data_stream_set);
    return lib_vlink_high_speed_send_ctrl_packet(inst, info, (uint8_t)data_type, d->function_type, d->cmd,
                                                 d->subcmd, data, len);
}

/* ---- the parse entry ------------------------------------------------------------- */

int lib_vlink_cmd_parse(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *d,
                        const lib_vlink_high_speed_complete_ctrl_packet_s *pkt)
{
    if (!inst || !pkt || !d) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "vlink_instance or packet is null\n");
        return -1;
    }
    /* Unpacks the ids from the packed header bytes: kind is the top three bits of check, the
       response flag is bit 4 of check, and the device type is the top three bits of type. A check
       of 0x30 gives kind 1 and response flag 1. */
    lib_vlink_packet_info_s info = { (uint32_t)(pkt->check >> 5) & 7u, (uint32_t)(pkt->type >> 5) & 7u,
                                     (uint32_t)(pkt->check >> 4) & 1u };
    uint8_t dt = (uint8_t)((pkt->flags >> 5) & 7u);
    /* These commands hand the packet itself to the callback. No data type is checked, no JSON is
       parsed and no answer is sent from here. */
    if (d->special == LIB_VLINK_SP_RAW) {
        if (info.response_flag)
            call_response(inst, d, &info, pkt);
        else
            call_request(inst, d, &info, pkt, NULL, (uint32_t)pkt->length - LIB_VLINK_HS_CTRL_HEAD_LEN);
        return 0;
    }
    if (d->special == LIB_VLINK_SP_DATA_STREAM) {
        /* Only the two low bits are compared, so types 1 and 5 are judged alike. The full three
           bits are kept for the answer. */
        if ((dt & 3u) != LIB_VLINK_DATA_TYPE_RAW) {
            lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "error data type , %d\n", dt);
            return -1;
        }
        return parse_data_stream(inst, d, pkt, &info);
    }
    if ((dt & 3u) != LIB_VLINK_DATA_TYPE_JSON) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "error data type , %d\n", dt);
        return -1;
    }
    uint32_t plen = (uint32_t)pkt->length - LIB_VLINK_HS_CTRL_HEAD_LEN;
    /* The payload is not parsed; the callback gets the packet itself. A request is acknowledged
       with an empty packet whatever the callback returns. */
    if (d->special == LIB_VLINK_SP_HEARTBEAT) {
        if (info.response_flag) {
            call_response(inst, d, &info, pkt);
            return 0;
        }
        call_request(inst, d, &info, pkt, NULL, plen);
        lib_vlink_packet_info_s ai = { info.kind, info.device_type, 1 };
        return lib_vlink_high_speed_send_ctrl_packet(inst, &ai, dt, d->function_type, d->cmd, d->subcmd, NULL, 0);
    }

    /* Parsing by length is needed because the payload carries no terminator. root is NULL for an
       empty or malformed payload, and the handlers below decide what that means for their command. */
    cJSON *root = plen ? cJSON_ParseWithLength((const char *)pkt->payload, plen) : NULL;
    /* Both records are zeroed, so a field that is not received reads as 0 or an empty string. They
       are allocated for either direction, which lets one cleanup serve all paths. */
    void *req = calloc(1, record_size(d->req, d->req_size));
    void *rep = calloc(1, record_size(d->rep, d->rep_size));
    int rc = 0;
    if (!req || !rep) {
        /* Falls through to the cleanup below, where free and cJSON_Delete accept whichever
           pointers are null. */
        rc = -1;
    } else if (info.response_flag) {
        /* The reply parsers return nothing, so a reply dropped by one of them still yields 0. */
        switch (d->special) {
        case LIB_VLINK_SP_VERSION_INFO:
            parse_version_reply(inst, d, root, &info, (lib_vlink_version_info_high_speed_s *)rep);
            break;
        case LIB_VLINK_SP_RIST_PARAMS:
            parse_param_list_reply(inst, d, root, &info, rep, &kRistList);
            break;
        case LIB_VLINK_SP_SD_PARAMS:
            parse_param_list_reply(inst, d, root, &info, rep, &kSdList);
            break;
        case LIB_VLINK_SP_VIDEO_LIST:
            parse_video_list_reply(inst, d, root, &info, rep);
            break;
        /* Identity and video delete replies have no case of their own and are read through the
           descriptor's reply table. */
        default:
            parse_reply_generic(inst, d, root, &info, rep);
            break;
        }
    } else {
        /* Here the handler's result becomes the return value, so a failed answer is visible to the
           caller. */
        switch (d->special) {
        case LIB_VLINK_SP_VERSION_INFO:
            rc = answer_version(inst, d, pkt, &info, (lib_vlink_version_info_high_speed_s *)rep);
            break;
        case LIB_VLINK_SP_IDENTITY:
            rc = answer_identity(inst, d, pkt, &info, root, (lib_vlink_identity_verify_info_s *)req);
            break;
        case LIB_VLINK_SP_RIST_PARAMS:
            rc = answer_param_list(inst, d, pkt, &info, rep, &kRistList);
            break;
        case LIB_VLINK_SP_SD_PARAMS:
            rc = answer_param_list(inst, d, pkt, &info, rep, &kSdList);
            break;
        case LIB_VLINK_SP_VIDEO_LIST:
            rc = answer_video_list(inst, d, pkt, &info, root, req, rep);
            break;
        case LIB_VLINK_SP_VIDEO_DELETE:
            rc = answer_video_delete(inst, d, pkt, &info, root, req, rep);
            break;
        default:
            rc = parse_request_generic(inst, d, pkt, &info, root, req, rep);
            break;
        }
    }
    /* The records and the JSON tree end here. Callbacks therefore have to copy anything they want
       to keep after returning. */
    free(req);
    free(rep);
    cJSON_Delete(root);
    return rc;
}

/* ---- named functions and the dispatch table ---------------------------------------- */

#define VLINK_DEF_PARSE(id, parse)                                                            \
    int lib_vlink_parse_##parse##_cmd(lib_vlink_t *inst,                                      \
                                      const lib_vlink_high_speed_complete_ctrl_packet_s *pkt) \
    {                                                                                         \
        return lib_vlink_cmd_parse(inst, lib_vlink_cmd_get(LIB_VLINK_CMD_##id), pkt);         \
    }
/* Generates a typed sender and a parse function for a command whose request is a record. The
   command's id selects the descriptor, so the two share one table row. */
#define VLINK_CMD_R(id, parse, ft, c, s, REQ_T, ...)                                                     \
    int lib_vlink_send_##id##_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,                    \
                                  const lib_vlink_packet_info_s *info, const REQ_T *request)             \
    {                                                                                                    \
        return lib_vlink_cmd_send(inst, lib_vlink_cmd_get(LIB_VLINK_CMD_##id), (uint8_t)data_type, info, \
                                  request);                                                              \
    }                                                                                                    \
    VLINK_DEF_PARSE(id, parse)
/* Variant for commands without a request record: the sender has no request argument and passes
   NULL to lib_vlink_cmd_send. */
#define VLINK_CMD_N(id, parse, ...)                                                                      \
    int lib_vlink_send_##id##_cmd(lib_vlink_t *inst, lib_vlink_data_type_e data_type,                    \
                                  const lib_vlink_packet_info_s *info)                                   \
    {                                                                                                    \
        return lib_vlink_cmd_send(inst, lib_vlink_cmd_get(LIB_VLINK_CMD_##id), (uint8_t)data_type, info, \
                                  NULL);                                                                 \
    }                                                                                                    \
    VLINK_DEF_PARSE(id, parse)
/* Such rows get a parse function but no sender. Commands with a handwritten sender above belong
   here, because a generated one would define the same name twice. */
#define VLINK_ROW_X(id, parse, ...) VLINK_DEF_PARSE(id, parse)
#include "lib_vlink_commands.def"
#undef VLINK_CMD_R
#undef VLINK_CMD_N
#undef VLINK_ROW_X
#undef VLINK_DEF_PARSE

/* The common signature of the generated parse functions, which lets dispatch call them through a
   table. */
typedef int (*parse_fn)(lib_vlink_t *, const lib_vlink_high_speed_complete_ctrl_packet_s *);
/* Built from the same command list as the functions, one entry per row in list order. The index
   must agree with the descriptor table, because lib_vlink_dispatch_packet uses one i for both. */
static const parse_fn kParse[LIB_VLINK_CMD_COUNT] = {
#define VLINK_CMD_R(id, parse, ...) lib_vlink_parse_##parse##_cmd,
#define VLINK_CMD_N VLINK_CMD_R
#define VLINK_ROW_X VLINK_CMD_R
#include "lib_vlink_commands.def"
#undef VLINK_CMD_R
#undef VLINK_CMD_N
#undef VLINK_ROW_X
};

/* Entry for a received packet: finds the descriptor by function type, command and subcommand, then
   runs the matching parse function. pkt must not be null, since it is read before
   lib_vlink_cmd_parse makes its check. */
void lib_vlink_dispatch_packet(lib_vlink_t *inst, const lib_vlink_high_speed_complete_ctrl_packet_s *pkt)
{
    const lib_vlink_cmd_desc_s *table = lib_vlink_cmd_table();
    /* The type byte holds the device type in its top three bits and the function type in the lower
       five: 0x25 splits into device 1 and function type 5. */
    uint8_t dev = (uint8_t)(pkt->type >> 5), ft = (uint8_t)(pkt->type & 0x1F);
    /* Packets with a nonzero device type are ignored without a log line or an answer. */
    if (dev != 0)
        return;
    /* The first matching row wins, so the three ids together have to be unique in the table. A
       packet that matches no row is dropped silently. */
    for (int i = 0; i < LIB_VLINK_CMD_COUNT; ++i) {
        if (table[i].function_type == ft && table[i].cmd == pkt->cmd && table[i].subcmd == pkt->subcmd) {
            (void)kParse[i](inst, pkt);
            return;
        }
    }
}

/* Generates a typed reply sender, so the compiler checks the record type before it becomes a void
   pointer in lib_vlink_cmd_send_resp. */
#define VLINK_DEF_RESP(id, T)                                                                               \
    int lib_vlink_send_##id##_cmd_resp(lib_vlink_t *inst, lib_vlink_data_type_e data_type,                 \
                                       const lib_vlink_packet_info_s *info, const T *reply)                \
    {                                                                                                      \
        return lib_vlink_cmd_send_resp(inst, lib_vlink_cmd_get(LIB_VLINK_CMD_##id), (uint8_t)data_type,    \
                                       info, reply);                                                       \
    }
/* Variant for replies that are a status alone. The address of one int32_t serves as the record, so
   the command's reply table may list only an i32 at offset 0; another field would read past st. */
#define VLINK_DEF_RESP_STATUS(id)                                                                           \
    int lib_vlink_send_##id##_cmd_resp(lib_vlink_t *inst, lib_vlink_data_type_e data_type,                 \
                                       const lib_vlink_packet_info_s *info, lib_vlink_status_e status)     \
    {                                                                                                      \
        int32_t st = (int32_t)status;                                                                      \
        return lib_vlink_cmd_send_resp(inst, lib_vlink_cmd_get(LIB_VLINK_CMD_##id), (uint8_t)data_type,    \
                                       info, &st);                                                         \
    }
/* Applies the two macros to the list of reply senders, which picks the record or the status form
   for each command. */
VLINK_REPLY_SENDERS(VLINK_DEF_RESP, VLINK_DEF_RESP_STATUS)
