// The CSK SLIP read and command exchange fed arbitrary report streams.
#include "ReportStream.h"
#include "cskburn_cmd.h"
#include "cskburn_usb.h"

// Opens a CSK device over the input stream and runs a SLIP read, a flash MD5 query and a finish
// command in turn, so later steps see only what earlier ones left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReportStream dev(data, size);
    cskburn_usb_device_t* csk = cskburn_usb_open(&dev, 0);
    if (!csk)
        return 0;
    uint8_t frame[64];
    slip_read(csk->slip, frame, sizeof(frame), 2000);
    uint8_t md5[16];
    cmd_flash_md5sum(csk, 0, 4096, md5);
    uint8_t out[18];
    size_t outLen = 0;
    cmd_exchange(csk, CSK_OP_FLASH_FINISH, 4, 0, out, sizeof(out), &outLen, 2000);
    cskburn_usb_close(&csk);
    return 0;
}
