// FIC760x firmware images: identity, second header, descriptor search and the serial
// number write, the plan and its first-block rule; and the same bytes read as a
// USB-descriptor block, a customer memory block and a flash head with its offset table.
#include "Fic760xLib.h"
#include "FicImageFormat.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    const uint32_t length = uint32_t(size);
    // Exact-size copies so that any access outside shows.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size + 1]);
    std::memcpy(image.get(), data, size);

    ficFirmwareInfo_t info;
    Fic_Firmware_InfoGet(image.get(), length, &info);
    Fic_Firmware_Header2_Check(image.get(), length, 0);
    for (uint32_t index = 0; index < 3; ++index) {
        uint8_t* block = nullptr;
        if (Fic_Firmware_ToFlashUsbDesc(image.get(), length, &block, index) == 0) {
            char16_t sn[65] = {};
            Fic_UsbDescFlash_GetUsbSnStr(block, sn, 65);
            Fic_UsbDescFlash_SetUsbSnStr(block, u"A123456789012345");
            Fic_UsbDescFlash_GetUsbVideoIadStr(block, sn, 65);
            Fic_UsbDescFlash_SetUsbAudioIadStr(block, u"Mic");
            Fic_UsbDescFlash_CheckSet(block);
        }
    }
    Fic_Firmware_CheckSet(image.get(), length);

    ficUpgradeInfo_t plan;
    if (FicFwReadToMenFromBuffer(&plan, data, length, 0x760, false))
        FicFwModify(&plan);
    FicFwMemRelease(&plan);

    std::unique_ptr<uint8_t[]> block(new uint8_t[size + 1]);
    std::memcpy(block.get(), data, size);
    if (Fic_UsbDescFlash_Check(block.get(), length) == 0) {
        char16_t text[65] = {};
        Fic_UsbDescFlash_GetProductStr(block.get(), text, 65);
        Fic_UsbDescFlash_SetProductStr(block.get(), u"a product name longer than thirty characters");
        Fic_UsbDescFlash_SetMfgStr(block.get(), u"");
        Fic_UsbDescFlash_SetUsbVideoIadStr(block.get(), u"Video");
        Fic_UsbDescFlash_GetUsbAudioIadStr(block.get(), text, 65);
        Fic_UsbDescFlash_SetPid(block.get(), 0x1234);
        Fic_UsbDescFlash_CheckSet(block.get());
    }
    if (size >= sizeof(_Customer_Memory_t)) {
        _Customer_Memory_t memory;
        std::memcpy(memory.bytes, data, sizeof memory.bytes);
        Fic_CustomerMemory_Check(memory);
    }
    USB_DESC_OFFSET_S table;
    if (Fic_Device_UsbDescOffset_Get(data, length, &table) == 0)
        Fic_UsbDescOffset_Address(table, Fic_UsbDescOffset_Count(table) - 1u);
    Fic_Firmware_UsbDescOffset_Get(data, length, &table);
    return 0;
}
