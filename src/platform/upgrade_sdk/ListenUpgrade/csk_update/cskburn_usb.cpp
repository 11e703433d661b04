#include "cskburn_usb.h"

#include "cskburn_cmd.h"
#include "isp_timing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr int kAttempts = 10;

template <typename F> bool retry(int attempts, bool stopOnNxio, F&& attempt)
{
    for (int i = 0; i < attempts; ++i) {
        errno = 0;
        if (attempt())
            return true;
        if (stopOnNxio && errno == ENXIO)
            return false;
    }
    return false;
}

bool syncLoop(cskburn_usb_device_t* dev)
{
    const uint64_t start = get_system_timestamp_ms();
    for (;;) {
        errno = 0;
        if (cmd_sync(dev, 100))
            return true;
        if (errno == ENXIO || get_system_timestamp_ms() - start >= 2000)
            return false;
    }
}

void logLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

}  // namespace

cskburn_usb_device_t* cskburn_usb_open(vn::os::hid::HidDevice* hid, uint32_t arg)
{
    cskburn_usb_device_t* dev = new (std::nothrow) cskburn_usb_device_t{};
    if (!dev)
        return nullptr;
    dev->hid = hid;
    dev->open_arg = arg;
    dev->slip = slip_init(hid, CSKBURN_REQ_BUF_SIZE * 2, 148);
    dev->req_buf = static_cast<uint8_t*>(std::malloc(CSKBURN_REQ_BUF_SIZE));
    dev->res_buf = static_cast<uint8_t*>(std::malloc(CSKBURN_RES_BUF_SIZE));
    if (!dev->slip || !dev->req_buf || !dev->res_buf) {
        cskburn_usb_close(&dev);
        return nullptr;
    }
    dev->req_head = dev->req_buf;
    dev->req_payload = dev->req_buf + 8;
    return dev;
}

void cskburn_usb_close(cskburn_usb_device_t** dev)
{
    if (!dev || !*dev)
        return;
    slip_deinit(&(*dev)->slip);
    std::free((*dev)->req_buf);
    std::free((*dev)->res_buf);
    delete *dev;
    *dev = nullptr;
}

bool cskburn_burn_start(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint32_t blocks)
{
    return retry(kAttempts, false, [&] { return cmd_flash_begin(dev, size, blocks, CSKBURN_BLOCK_SIZE, addr); });
}

bool cskburn_usb_write_one(cskburn_usb_device_t* dev, const uint8_t* data, uint32_t len, uint32_t index)
{
    return retry(kAttempts, true, [&] { return cmd_flash_block(dev, data, len, index); });
}

bool cskburn_usb_finish(cskburn_usb_device_t* dev)
{
    return retry(kAttempts, true, [&] { return cmd_flash_finish(dev); });
}

bool cskburn_usb_verify(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint8_t* md5)
{
    return retry(kAttempts, false, [&] { return cmd_flash_md5sum(dev, addr, size, md5); });
}

bool cskburn_usb_erase_region(cskburn_usb_device_t* dev, uint32_t addr, uint32_t size, uint8_t attempts)
{
    return retry(attempts, false, [&] { return cmd_flash_erase_region(dev, addr, size); });
}

bool cskburn_usb_change_baud(cskburn_usb_device_t* dev, uint32_t new_baud, uint32_t old_baud)
{
    if (!dev)
        return false;
    if (!syncLoop(dev)) {
        logLine("csk change baud: pre handshake failed, device not recognized");
        return false;
    }
    std::printf("csk change baud: pre handshake ok, baud %u -> %u\n", unsigned(old_baud), unsigned(new_baud));
    if (!cmd_change_baud(dev, new_baud, old_baud))
        logLine("csk change baud: no ack from device (expected), confirm by post probe");
    if (!syncLoop(dev)) {
        logLine("csk change baud: post handshake failed, device not synced after baud rate change");
        return false;
    }
    logLine("csk change baud: post handshake ok");
    return true;
}
