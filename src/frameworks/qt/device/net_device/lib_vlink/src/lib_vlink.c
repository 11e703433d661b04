#include "lib_vlink_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *const kRebuildFn = "lib_vlink_fragment_packet_rebuild_process";

const char *lib_vlink_status_name(int32_t status)
{
    switch (status) {
    case LIB_VLINK_STATUS_SUCCESS:
        return "LIB_VLINK_STATUS_SUCCESS";
    case LIB_VLINK_STATUS_FAIL:
        return "LIB_VLINK_STATUS_FAIL";
    default:
        return "unknown status";
    }
}

const char *lib_vlink_status_text(int32_t status)
{
    switch (status) {
    case LIB_VLINK_STATUS_SUCCESS:
        return "success";
    case LIB_VLINK_STATUS_FAIL:
        return "failure";
    default:
        return "unknown status";
    }
}

int lib_vlink_log(lib_vlink_t *inst, int level, const char *fmt, ...)
{
    if (!inst || !fmt || !inst->init_info.log_cb)
        return -1;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (level > LIB_VLINK_LOG_DEBUG)
        level = LIB_VLINK_LOG_DEBUG;
    if (level < 0)
        level = 0;
    inst->init_info.log_cb((lib_vlink_log_level_e)level, text);
    return 0;
}

int lib_vlink_xor4(uint8_t *result, const uint8_t *data, int len)
{
    if (!result || !data)
        return -1;
    uint8_t x = 0;
    for (int i = 0; i < len; ++i)
        x ^= (uint8_t)((data[i] >> 4) ^ (data[i] & 0x0F));
    *result = x & 0x0F;
    return 0;
}

int lib_vlink_xor8(uint8_t *result, const uint8_t *data, int len)
{
    if (!result || !data)
        return -1;
    uint8_t x = 0;
    for (int i = 0; i < len; ++i)
        x ^= data[i];
    *result = x;
    return 0;
}

int lib_vlink_little_big_endian_convert(uint8_t *data, int len)
{
    if (!data || len < 0)
        return -1;
    for (int i = 0, j = len - 1; i < j; ++i, --j) {
        uint8_t t = data[i];
        data[i] = data[j];
        data[j] = t;
    }
    return 0;
}

/* xor4 of a header whose last byte is the check byte (its low nibble counted as zero). */
static uint8_t header_xor4(const uint8_t *head, int len)
{
    uint8_t x = 0;
    lib_vlink_xor4(&x, head, len - 1);
    return (uint8_t)((x ^ (head[len - 1] >> 4)) & 0x0F);
}

static uint8_t xor8_of(const uint8_t *data, int len)
{
    uint8_t x = 0;
    lib_vlink_xor8(&x, data, len);
    return x;
}

lib_vlink_t *lib_vlink_create(const lib_vlink_init_info *info)
{
    if (!info)
        return NULL;
    lib_vlink_t *inst = (lib_vlink_t *)calloc(1, sizeof *inst);
    if (!inst)
        return NULL;
    inst->init_info = *info;
    inst->created = 1;
    inst->rx_state = VLINK_RX_IDLE;
    inst->rebuild.wait_first = 1;
    if (info->crypto_enable == 1) {
        inst->crypto.type = info->crypto_type;
        memcpy(inst->crypto.key, info->key, LIB_VLINK_KEY_LEN);
        inst->crypto.enabled = 1;
        lib_vlink_crypto_init(&inst->crypto);
    }
    return inst;
}

int lib_vlink_start(lib_vlink_t *inst)
{
    if (!inst || !inst->created)
        return -1;
    inst->started = 1;
    return 0;
}

int lib_vlink_stop(lib_vlink_t *inst)
{
    if (!inst || !inst->created)
        return -1;
    inst->started = 0;
    return 0;
}

int lib_vlink_exit(lib_vlink_t *inst)
{
    if (!inst || !inst->created)
        return -1;
    inst->started = 0;
    if (inst->crypto.enabled)
        lib_vlink_crypto_deinit(&inst->crypto);
    memset(inst->crypto.key, 0, sizeof inst->crypto.key);
    memset(inst->init_info.key, 0, sizeof inst->init_info.key);
    inst->created = 0;
    free(inst);
    return 0;
}

const lib_vlink_init_info *lib_vlink_get_init_info(const lib_vlink_t *inst)
{
    return inst ? &inst->init_info : NULL;
}

/* ---- sending ---------------------------------------------------------------- */

static void put_le16(uint8_t *p, uint16_t v)
{
    p[0] = (uint8_t)(v & 0xFF);
    p[1] = (uint8_t)(v >> 8);
}

static uint8_t type_byte(const lib_vlink_packet_info_s *info, uint8_t function_type)
{
    return (uint8_t)(((info->device_type & 7u) << 5) | (function_type & 0x1Fu));
}

static uint8_t check_high(const lib_vlink_packet_info_s *info)
{
    return (uint8_t)(((info->kind & 7u) << 5) | ((info->response_flag & 1u) << 4));
}

static void emit_frame(lib_vlink_t *inst, uint8_t *frame, uint16_t body_len)
{
    frame[0] = 0x55;
    frame[1] = 0x66;
    frame[2 + body_len] = 0x77;
    frame[3 + body_len] = 0x88;
    if (inst->init_info.send_cb)
        inst->init_info.send_cb(inst->init_info, frame, (uint16_t)(body_len + 4));
}

static int send_single(lib_vlink_t *inst, const lib_vlink_packet_info_s *info, uint8_t data_type,
                       uint8_t function_type, uint8_t cmd, uint8_t subcmd, const uint8_t *payload,
                       uint32_t len)
{
    uint8_t *frame = inst->tx_frame;
    uint8_t *b = frame + 2;
    put_le16(b, (uint16_t)(LIB_VLINK_HS_CTRL_HEAD_LEN + len));
    put_le16(b + 2, inst->send_seq++);
    b[4] = (uint8_t)((data_type & 7u) << 5);
    b[5] = type_byte(info, function_type);
    b[6] = cmd;
    b[7] = subcmd;
    b[8] = check_high(info);
    b[8] |= header_xor4(b, 9);
    if (len)
        memcpy(b + 10, payload, len);
    b[9] = xor8_of(b + 10, (int)len);
    emit_frame(inst, frame, (uint16_t)(LIB_VLINK_HS_CTRL_HEAD_LEN + len));
    return 0;
}

static int lib_vlink_high_speed_send_fragment(lib_vlink_t *inst, const lib_vlink_packet_info_s *info,
                                              uint8_t data_type, uint8_t function_type, uint8_t cmd,
                                              uint8_t subcmd, int first, int last,
                                              const uint8_t *payload, uint32_t len)
{
    uint8_t *frame = inst->tx_frame;
    uint8_t *b = frame + 2;
    put_le16(b, (uint16_t)(LIB_VLINK_HS_FRAG_HEAD_LEN + len));
    put_le16(b + 2, inst->send_seq++);
    b[4] = (uint8_t)(((data_type & 7u) << 5) | (last ? 0x04 : 0) | (first ? 0x02 : 0) | 0x01);
    memset(b + 5, 0, 4);
    b[9] = type_byte(info, function_type);
    b[10] = cmd;
    b[11] = subcmd;
    b[12] = check_high(info);
    b[12] |= header_xor4(b, 13);
    memcpy(b + 14, payload, len);
    b[13] = xor8_of(b + 14, (int)len);
    emit_frame(inst, frame, (uint16_t)(LIB_VLINK_HS_FRAG_HEAD_LEN + len));
    return 0;
}

int lib_vlink_high_speed_send_ctrl_packet(lib_vlink_t *inst, const lib_vlink_packet_info_s *info,
                                          uint8_t data_type, uint8_t function_type, uint8_t cmd,
                                          uint8_t subcmd, const uint8_t *payload, uint32_t len)
{
    if (!inst || !info || (!payload && len > 0) || !inst->created || !inst->started)
        return -1;
    if (len > 0 && (data_type & 4u) && inst->crypto.enabled) {
        uint32_t out_len = 0;
        if (lib_vlink_crypto_encrypt(&inst->crypto, payload, len, inst->tx_crypt,
                                     sizeof inst->tx_crypt, &out_len) != 0) {
            lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "encrypt failed, dat_len: %d\n", (int)len);
            return -1;
        }
        payload = inst->tx_crypt;
        len = out_len;
    }
    if (len > LIB_VLINK_MESSAGE_MAX) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "send data too big : %d\n", (int)len);
        return -1;
    }
    if (len <= LIB_VLINK_HS_CTRL_PAYLOAD_MAX)
        return send_single(inst, info, data_type, function_type, cmd, subcmd, payload, len);
    int rc = 0;
    uint32_t off = 0;
    while (off < len) {
        uint32_t remain = len - off;
        if (remain >= LIB_VLINK_FRAGMENT_PAYLOAD + 1) {
            rc = lib_vlink_high_speed_send_fragment(inst, info, data_type, function_type, cmd, subcmd,
                                                    off == 0, 0, payload + off,
                                                    LIB_VLINK_FRAGMENT_PAYLOAD);
            off += LIB_VLINK_FRAGMENT_PAYLOAD;
        } else {
            rc = lib_vlink_high_speed_send_fragment(inst, info, data_type, function_type, cmd, subcmd,
                                                    0, 1, payload + off, remain);
            off = len;
        }
    }
    return rc;
}

/* Plain frames travel between 0xAA 0xBB and 0xCC 0xDD, the framing the receiver checks. */
static int send_plain(lib_vlink_t *inst, const uint8_t *body, uint16_t body_len)
{
    uint8_t *frame = inst->tx_frame;
    frame[0] = 0xAA;
    frame[1] = 0xBB;
    memcpy(frame + 2, body, body_len);
    frame[2 + body_len] = 0xCC;
    frame[3 + body_len] = 0xDD;
    if (inst->init_info.send_cb)
        inst->init_info.send_cb(inst->init_info, frame, (uint16_t)(body_len + 4));
    return 0;
}

int lib_vlink_send_ctrl_packet(lib_vlink_t *inst, const lib_vlink_packet_info_s *info,
                               uint8_t function_type, uint8_t cmd, uint8_t subcmd,
                               const uint8_t *payload, uint16_t len)
{
    if (!inst || !info || (!payload && len > 0) || !inst->created || !inst->started)
        return -1;
    if (len > LIB_VLINK_PLAIN_CTRL_PAYLOAD_MAX)
        return -1;
    uint8_t b[LIB_VLINK_PLAIN_BODY_MAX];
    put_le16(b, (uint16_t)(7 + len));
    b[2] = type_byte(info, function_type);
    b[3] = cmd;
    b[4] = subcmd;
    b[5] = check_high(info);
    b[5] |= header_xor4(b, 6);
    if (len)
        memcpy(b + 7, payload, len);
    b[6] = xor8_of(b + 7, len);
    return send_plain(inst, b, (uint16_t)(7 + len));
}

int lib_vlink_send_data_packet(lib_vlink_t *inst, const lib_vlink_packet_info_s *info,
                               uint8_t function_type, const uint8_t *payload, uint16_t len)
{
    (void)function_type; /* a data packet always carries function type 31 */
    if (!inst || !info || (!payload && len > 0) || !inst->created || !inst->started)
        return -1;
    if (len > LIB_VLINK_PLAIN_DATA_PAYLOAD_MAX)
        return -1;
    uint8_t b[LIB_VLINK_PLAIN_BODY_MAX];
    put_le16(b, (uint16_t)(5 + len));
    b[2] = type_byte(info, LIB_VLINK_DATA_FUNCTION_TYPE);
    b[3] = check_high(info);
    b[3] |= header_xor4(b, 4);
    if (len)
        memcpy(b + 5, payload, len);
    b[4] = xor8_of(b + 5, len);
    return send_plain(inst, b, (uint16_t)(5 + len));
}

/* ---- receiving -------------------------------------------------------------- */

static uint16_t le16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

static void abandon(lib_vlink_t *inst)
{
    inst->rx_state = VLINK_RX_IDLE;
    inst->packet_index = 0;
    inst->function_type = 0;
    inst->fragment_header = 0;
}

static void rebuild_reset(lib_vlink_t *inst)
{
    /* The buffer itself is overwritten by the next first fragment; clearing the
     * used part is enough to keep nothing of the old message. */
    memset(inst->rebuild.buf, 0, inst->rebuild.len);
    inst->rebuild.len = 0;
    inst->rebuild.last_seq = 0;
    inst->rebuild.wait_first = 1;
}

static void lib_vlink_complete_packet_process(lib_vlink_t *inst,
                                              lib_vlink_high_speed_complete_ctrl_packet_s *pkt)
{
    uint32_t plen = (uint32_t)pkt->length - LIB_VLINK_HS_CTRL_HEAD_LEN;
    int encrypted = (pkt->flags & 0x80) != 0;
    if (plen != 0 && encrypted) {
        if (!inst->crypto.enabled) {
            lib_vlink_log(inst, LIB_VLINK_LOG_ERR,
                          "received encrypted packet but encryption not enabled\n");
            return;
        }
        uint8_t *plain = inst->rx_plain.payload;
        uint32_t out_len = 0;
        if (lib_vlink_crypto_decrypt(&inst->crypto, pkt->payload, plen, plain,
                                     LIB_VLINK_MESSAGE_MAX, &out_len) != 0) {
            lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "decrypt failed, cipher_len: %d\n", (int)plen);
            return;
        }
        lib_vlink_high_speed_complete_ctrl_packet_s *copy = &inst->rx_plain;
        copy->length = (uint16_t)(LIB_VLINK_HS_CTRL_HEAD_LEN + out_len);
        copy->seq = pkt->seq;
        copy->flags = pkt->flags;
        copy->type = pkt->type;
        copy->cmd = pkt->cmd;
        copy->subcmd = pkt->subcmd;
        copy->check = pkt->check;
        copy->payload[out_len] = 0;
        copy->xor8 = xor8_of(copy->payload, (int)out_len);
        pkt = copy;
        plen = out_len;
    } else if (inst->crypto.enabled && !encrypted && inst->init_info.allow_clear != 1) {
        /* The link is encrypted: a clear packet could be injected by anyone on the path. */
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "received clear packet on encrypted link, dropped\n");
        return;
    }
    if (inst->init_info.dispatch_cb) {
        inst->init_info.dispatch_cb(inst, pkt->type & 0x1F, pkt->cmd, pkt->subcmd,
                                    (uint8_t)((pkt->check >> 4) & 1), pkt->payload, (uint16_t)plen);
        return;
    }
    lib_vlink_dispatch_packet(inst, pkt);
}

static void load_packet_header(lib_vlink_high_speed_complete_ctrl_packet_s *pkt, const uint8_t *b)
{
    pkt->length = le16(b);
    pkt->seq = le16(b + 2);
    pkt->flags = b[4];
    pkt->type = b[5];
    pkt->cmd = b[6];
    pkt->subcmd = b[7];
    pkt->check = b[8];
    pkt->xor8 = b[9];
}

static void lib_vlink_fragment_packet_rebuild_process(lib_vlink_t *inst, const uint8_t *b)
{
    uint8_t flags = b[4];
    int first = (flags & 0x02) != 0;
    int last = (flags & 0x04) != 0;
    uint16_t seq = le16(b + 2);
    uint32_t plen = (uint32_t)le16(b) - LIB_VLINK_HS_FRAG_HEAD_LEN;
    vlink_rebuild_s *r = &inst->rebuild;

    if (first && last) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s, wrong fragment flag\n", kRebuildFn);
        return;
    }
    if (first) {
        if (!r->wait_first) {
            /* The last fragment of the previous message was lost: start over with this
             * message rather than losing it too. */
            lib_vlink_log(inst, LIB_VLINK_LOG_WARNING,
                          "%s, first fragment before the end of the message, restarting\n",
                          kRebuildFn);
            rebuild_reset(inst);
        }
        r->last_seq = seq;
        r->wait_first = 0;
        memcpy(r->buf, b + LIB_VLINK_HS_FRAG_HEAD_LEN, plen);
        r->len = plen;
        return;
    }
    if (r->wait_first)
        return;
    if ((uint16_t)(r->last_seq + 1) != seq) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "rebuild process, error seq num!!!\n");
        rebuild_reset(inst);
        return;
    }
    if (r->len + plen > LIB_VLINK_MESSAGE_MAX) {
        lib_vlink_log(inst, LIB_VLINK_LOG_ERR, "%s, over rebuild buf size\n", kRebuildFn);
        rebuild_reset(inst);
        return;
    }
    memcpy(r->buf + r->len, b + LIB_VLINK_HS_FRAG_HEAD_LEN, plen);
    r->len += plen;
    r->last_seq = seq;
    if (!last)
        return;

    lib_vlink_high_speed_complete_ctrl_packet_s *pkt = &inst->rx_packet;
    pkt->length = (uint16_t)(LIB_VLINK_HS_CTRL_HEAD_LEN + r->len);
    pkt->seq = seq;
    pkt->flags = flags;
    pkt->type = b[9];
    pkt->cmd = b[10];
    pkt->subcmd = b[11];
    pkt->check = b[12];
    memcpy(pkt->payload, r->buf, r->len);
    pkt->payload[r->len] = 0;
    pkt->xor8 = xor8_of(pkt->payload, (int)r->len);
    rebuild_reset(inst);
    lib_vlink_complete_packet_process(inst, pkt);
}

static void hs_frame_done(lib_vlink_t *inst)
{
    const uint8_t *b = inst->hs_buf;
    uint16_t len = le16(b);
    int frag = inst->fragment_header;
    int head = frag ? LIB_VLINK_HS_FRAG_HEAD_LEN : LIB_VLINK_HS_CTRL_HEAD_LEN;
    uint8_t calc = xor8_of(b + head, len - head);
    uint8_t obj = b[head - 1];
    if (calc != obj) {
        lib_vlink_log(inst, LIB_VLINK_LOG_WARNING,
                      "ctrl packet data xor8 fail, calc:0x%hhX, obj:0x%hhX\n", calc, obj);
        return;
    }
    if (frag) {
        lib_vlink_fragment_packet_rebuild_process(inst, b);
        return;
    }
    lib_vlink_high_speed_complete_ctrl_packet_s *pkt = &inst->rx_packet;
    load_packet_header(pkt, b);
    memcpy(pkt->payload, b + LIB_VLINK_HS_CTRL_HEAD_LEN, len - LIB_VLINK_HS_CTRL_HEAD_LEN);
    pkt->payload[len - LIB_VLINK_HS_CTRL_HEAD_LEN] = 0;
    lib_vlink_complete_packet_process(inst, pkt);
}

static void plain_frame_done(lib_vlink_t *inst)
{
    const uint8_t *b = inst->plain_buf;
    uint16_t len = le16(b);
    int data = inst->function_type == LIB_VLINK_DATA_FUNCTION_TYPE;
    int head = data ? 5 : 7;
    uint8_t calc = xor8_of(b + head, len - head);
    uint8_t obj = b[head - 1];
    if (calc == obj)
        lib_vlink_log(inst, LIB_VLINK_LOG_DEBUG,
                      data ? "data packet recv finish...\n" : "ctrl packet recv finish...\n");
    else if (data)
        lib_vlink_log(inst, LIB_VLINK_LOG_WARNING,
                      "data packet data xor8 fail, calc:0x%hhX, obj:0x%hhX\n", calc, obj);
    else
        lib_vlink_log(inst, LIB_VLINK_LOG_WARNING,
                      "ctrl packet data xor8 fail, calc:0x%hhX, obj:0x%hhX\n", calc, obj);
}

/* Stores a body byte at the packet's index; returns that index. */
static uint16_t store_body_byte(const lib_vlink_t *inst, uint8_t *b, uint8_t byte)
{
    b[inst->packet_index] = byte;
    return inst->packet_index;
}

/* The header's XOR against the low nibble of its last byte, at idx; a mismatch drops the
 * packet. The log names a data or a control packet. */
static int head_xor_ok(lib_vlink_t *inst, const uint8_t *b, uint16_t idx, int data)
{
    uint8_t calc = header_xor4(b, idx + 1);
    uint8_t obj = b[idx] & 0x0F;
    if (calc == obj)
        return 1;
    lib_vlink_log(inst, LIB_VLINK_LOG_WARNING,
                  data ? "data packet head xor fail, calc:0x%hhX, obj:0x%hhX\n"
                       : "ctrl packet head xor fail, calc:0x%hhX, obj:0x%hhX\n",
                  calc, obj);
    abandon(inst);
    return 0;
}

/* Counts the body byte just stored at idx. At the length the packet gives in its first two
 * bytes the body ends (moving to end_state) if it has at least min_len bytes; a body that
 * reaches max bytes first is dropped. */
static void body_advance(lib_vlink_t *inst, const uint8_t *b, uint16_t idx, uint16_t min_len,
                         uint8_t end_state, uint16_t max)
{
    inst->packet_index = ++idx;
    if (idx < 2)
        return;
    uint16_t len = le16(b);
    if (idx == len) {
        if (len < min_len) {
            lib_vlink_log(inst, LIB_VLINK_LOG_WARNING, "packet recv finish fail, packet_index[%d]\n",
                          (int)idx);
            abandon(inst);
            return;
        }
        inst->rx_state = end_state;
        return;
    }
    if (idx >= max) {
        lib_vlink_log(inst, LIB_VLINK_LOG_WARNING, "vlink_instance->packet_index[%d] overstep\n",
                      (int)idx);
        abandon(inst);
    }
}

static void plain_body_byte(lib_vlink_t *inst, uint8_t byte)
{
    uint8_t *b = inst->plain_buf;
    uint16_t idx = store_body_byte(inst, b, byte);
    if (idx == 2)
        inst->function_type = byte & 0x1F;
    int data = idx >= 2 && inst->function_type == LIB_VLINK_DATA_FUNCTION_TYPE;
    if (((data && idx == 3) || (!data && idx == 5)) && !head_xor_ok(inst, b, idx, data))
        return;
    body_advance(inst, b, idx, data ? 5 : 7, VLINK_RX_PLAIN_END1, LIB_VLINK_PLAIN_BODY_MAX);
}

static void hs_body_byte(lib_vlink_t *inst, uint8_t byte)
{
    uint8_t *b = inst->hs_buf;
    uint16_t idx = store_body_byte(inst, b, byte);
    if (idx == 4)
        inst->fragment_header = byte & 1;
    int frag = idx >= 4 && inst->fragment_header;
    if ((!frag && idx == 5) || (frag && idx == 9)) {
        inst->function_type = byte & 0x1F;
        if (inst->function_type == LIB_VLINK_DATA_FUNCTION_TYPE) {
            lib_vlink_log(inst, LIB_VLINK_LOG_WARNING, "high speed is not define data function type\n");
            abandon(inst);
            return;
        }
    }
    if (((!frag && idx == 8) || (frag && idx == 12)) && !head_xor_ok(inst, b, idx, 1))
        return;
    body_advance(inst, b, idx, frag ? LIB_VLINK_HS_FRAG_HEAD_LEN : LIB_VLINK_HS_CTRL_HEAD_LEN,
                 VLINK_RX_HS_END1, LIB_VLINK_HS_BODY_MAX);
}

static void expect_code(lib_vlink_t *inst, uint8_t byte, uint8_t want, uint8_t next, const char *fmt)
{
    if (byte == want) {
        inst->rx_state = next;
        if (next == VLINK_RX_PLAIN_BODY || next == VLINK_RX_HS_BODY) {
            inst->packet_index = 0;
            inst->function_type = 0;
            inst->fragment_header = 0;
        }
        return;
    }
    lib_vlink_log(inst, LIB_VLINK_LOG_WARNING, fmt, byte, want);
    abandon(inst);
}

static const char kSecondStart[] = "second start code[0x%hhX] != 0x%hhX, fail\n";
static const char kFirstEnd[] = "first end code[0x%hhX] != 0x%hhX, fail\n";
static const char kSecondEnd[] = "second end code[0x%hhX] != 0x%hhX, fail\n";

int lib_vlink_receive(lib_vlink_t *inst, const uint8_t *data, uint16_t len)
{
    if (!inst || !data || !inst->created || !inst->started || len > LIB_VLINK_RECEIVE_MAX)
        return -1;
    for (uint16_t i = 0; i < len; ++i) {
        uint8_t c = data[i];
        switch (inst->rx_state) {
        case VLINK_RX_IDLE:
            if (c == 0x55)
                inst->rx_state = VLINK_RX_HS_START;
            else if (c == 0xAA)
                inst->rx_state = VLINK_RX_PLAIN_START;
            break;
        case VLINK_RX_PLAIN_START:
            expect_code(inst, c, 0xBB, VLINK_RX_PLAIN_BODY, kSecondStart);
            break;
        case VLINK_RX_PLAIN_BODY:
            plain_body_byte(inst, c);
            break;
        case VLINK_RX_PLAIN_END1:
            expect_code(inst, c, 0xCC, VLINK_RX_PLAIN_END2, kFirstEnd);
            break;
        case VLINK_RX_PLAIN_END2:
            if (c == 0xDD)
                plain_frame_done(inst);
            else
                lib_vlink_log(inst, LIB_VLINK_LOG_WARNING, kSecondEnd, c, (uint8_t)0xDD);
            abandon(inst);
            break;
        case VLINK_RX_HS_START:
            expect_code(inst, c, 0x66, VLINK_RX_HS_BODY, kSecondStart);
            break;
        case VLINK_RX_HS_BODY:
            hs_body_byte(inst, c);
            break;
        case VLINK_RX_HS_END1:
            expect_code(inst, c, 0x77, VLINK_RX_HS_END2, kFirstEnd);
            break;
        case VLINK_RX_HS_END2:
            /* back to Idle first: handlers may send, never re-enter this state */
            inst->rx_state = VLINK_RX_IDLE;
            if (c == 0x88)
                hs_frame_done(inst);
            else
                lib_vlink_log(inst, LIB_VLINK_LOG_WARNING, kSecondEnd, c, (uint8_t)0x88);
            abandon(inst);
            break;
        default:
            abandon(inst);
            break;
        }
    }
    return 0;
}

int lib_vlink_receive_stream(lib_vlink_t *inst, const uint8_t *data, size_t len)
{
    if (!inst || !data || !inst->created || !inst->started)
        return -1;
    while (len > 0) {
        uint16_t n = (uint16_t)(len > LIB_VLINK_RECEIVE_MAX ? LIB_VLINK_RECEIVE_MAX : len);
        if (lib_vlink_receive(inst, data, n) != 0)
            return -1;
        data += n;
        len -= n;
    }
    return 0;
}
