// The CW32 exchange fed arbitrary report streams as the chip's replies.
#include "ReportStream.h"
#include "mcu_isp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReportStream dev(data, size);
    mcu_isp_set_hid_dev(&dev);
    static const uint8_t query[1] = {0x10};
    uint8_t reply[MCU_ISP_REPLY_MAX];
    uint32_t len = sizeof(reply);
    mcu_isp_cmd_process(query, 1, reply, &len);
    uint8_t id[16];
    uint32_t idLen = sizeof(id);
    mcu_isp_query_cmd(id, &idLen);
    uint16_t crc = 0;
    mcu_isp_verify_data_crc_cmd(0, 64, &crc);
    return 0;
}
