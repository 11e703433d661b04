// The AT32 receive and command steps fed arbitrary report streams.
#include "ReportStream.h"
#include "at32_isp.h"

// Points the AT32 code at a stream over the input, then runs a receive, a command and a CRC query,
// each reading on where the last one stopped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReportStream dev(data, size);
    at32_set_hid_dev(&dev);
    uint8_t buf[AT32_RECV_MAX];
    uint32_t n = sizeof(buf);
    at32_cmd_recv(buf, &n, 2000);
    static const uint8_t version[2] = {0x01, 0xFE};
    uint8_t reply[8];
    uint32_t len = sizeof(reply);
    at32_cmd_process(version, 2, reply, &len, 2000);
    uint32_t crc = 0;
    at32_firmware_crc_cmd(0x08000000, 4, &crc);
    // dev lives on this stack frame, so it is released before the return.
    at32_release_hid_dev();
    return 0;
}
