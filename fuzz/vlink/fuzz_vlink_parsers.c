/* A decoded message handed to each command's parse function: replies and requests. */
#include "lib_vlink.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* Builds one control packet from the input and hands it straight to the parse step, without the
   receive path. The first byte picks the command, the second sets header bits and the rest becomes
   the payload. One link instance is created on the first run and kept, so its state carries over
   between inputs. */
static void drop_frame(lib_vlink_init_info info, const uint8_t *frame, uint16_t len)
{
    (void)info;
    (void)frame;
    (void)len;
}

static int on_request(lib_vlink_t *inst, const lib_vlink_cmd_desc_s *cmd, const lib_vlink_packet_info_s *info,
                      const void *request, void *reply, uint32_t len)
{
    (void)inst;
    (void)info;
    (void)request;
    (void)len;
    /* a handler that fills its record with extreme values */
    if (reply && cmd->special != LIB_VLINK_SP_RAW && cmd->special != LIB_VLINK_SP_HEARTBEAT &&
        cmd->special != LIB_VLINK_SP_DATA_STREAM)
        memset(reply, 0x7F, cmd->rep_size);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static lib_vlink_t *inst;
    static lib_vlink_high_speed_complete_ctrl_packet_s pkt;
    if (!inst) {
        lib_vlink_init_info info;
        memset(&info, 0, sizeof info);
        info.send_cb = drop_frame;
        info.request_cb = on_request;
        inst = lib_vlink_create(&info);
        lib_vlink_start(inst);
    }
    if (size < 2)
        return 0;
    const lib_vlink_cmd_desc_s *d = lib_vlink_cmd_get((lib_vlink_cmd_id_e)(data[0] % LIB_VLINK_CMD_COUNT));
    uint8_t mode = data[1];
    data += 2;
    size -= 2;
    if (size > LIB_VLINK_MESSAGE_MAX)
        size = LIB_VLINK_MESSAGE_MAX;
    memset(&pkt, 0, LIB_VLINK_HS_CTRL_HEAD_LEN);
    pkt.length = (uint16_t)(LIB_VLINK_HS_CTRL_HEAD_LEN + size);
    /* The low three bits of mode land in bits 5 to 7, so mode 5 gives flags 0xA0; bit 3 separately
       sets check to 0x10. */
    pkt.flags = (uint8_t)((mode & 7u) << 5);
    pkt.type = d->function_type;
    pkt.cmd = d->cmd;
    pkt.subcmd = d->subcmd;
    pkt.check = (uint8_t)((mode & 8u) ? 0x10 : 0);
    memcpy(pkt.payload, data, size);
    /* Ends the payload with a zero byte; since size can reach LIB_VLINK_MESSAGE_MAX, payload needs
       room for one byte more. */
    pkt.payload[size] = 0;
    lib_vlink_cmd_parse(inst, d, &pkt);
    return 0;
}
