/* Bytes from a camera socket: the receive state machine, reassembly, decryption,
 * dispatch and the automatic answers. */
#include "lib_vlink.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

static void drop_frame(lib_vlink_init_info info, const uint8_t *frame, uint16_t len)
{
    (void)info;
    (void)frame;
    (void)len;
}

static void drop_log(lib_vlink_log_level_e level, const char *text)
{
    (void)level;
    (void)text;
}

static lib_vlink_t *make(int crypto, int clear)
{
    lib_vlink_init_info info;
    memset(&info, 0, sizeof info);
    info.send_cb = drop_frame;
    info.log_cb = drop_log;
    info.crypto_enable = (uint32_t)crypto;
    info.crypto_type = LIB_VLINK_CRYPTO_AES_128_CBC;
    info.allow_clear = (uint32_t)clear;
    memcpy(info.key, "fuzz-link-key-16", 16);
    lib_vlink_t *inst = lib_vlink_create(&info);
    lib_vlink_start(inst);
    return inst;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static lib_vlink_t *clear_link, *crypto_link;
    if (!clear_link) {
        clear_link = make(0, 0);
        crypto_link = make(1, 1);
    }
    if (size < 1)
        return 0;
    /* the first byte picks the read size, so frames are split at many points */
    size_t step = (size_t)data[0] * 61 + 1;
    data++;
    size--;
    for (size_t off = 0; off < size; off += step) {
        size_t n = size - off < step ? size - off : step;
        lib_vlink_receive(clear_link, data + off, (uint16_t)n);
        lib_vlink_receive(crypto_link, data + off, (uint16_t)n);
    }
    return 0;
}
