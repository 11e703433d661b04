#include "Fic760xLib.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr uint32_t kFirstBlock = 0x10000;

std::mutex& progressMutex()
{
    static std::mutex m;
    return m;
}

std::mutex& settingsMutex()
{
    static std::mutex m;
    return m;
}

std::string& bootFolder()
{
    static std::string folder;
    return folder;
}

std::function<void(unsigned)>& sleepFunction()
{
    static std::function<void(unsigned)> f;
    return f;
}

void pause(unsigned ms)
{
    std::function<void(unsigned)> f;
    {
        std::lock_guard<std::mutex> lock(settingsMutex());
        f = sleepFunction();
    }
    if (f)
        f(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t roundUp(uint32_t value, uint32_t unit)
{
    return unit ? (value + unit - 1) / unit * unit : value;
}

bool setByte(FicDeviceHandle h, const char* text, uint8_t value)
{
    return FicExtenCmdSet(h, text, 1, &value);
}

bool verQuery(FicDeviceHandle h, uint16_t query, uint16_t* answer)
{
    uint8_t q[2] = {uint8_t(query), uint8_t(query >> 8)};
    if (!FicExtenCmdSet(h, query == 0 ? "ver=0000" : "ver=0001", 2, q))
        return false;
    uint8_t a[2] = {};
    if (!FicExtenCmdGet(h, "ver", 2, a))
        return false;
    *answer = uint16_t(a[0] | (a[1] << 8));
    return true;
}

bool chipParameter(FicDeviceHandle h, uint8_t parameter, uint32_t* value, uint32_t width)
{
    uint8_t len[2] = {};
    if (!FicExtenCmdGetLen(h, "packet_unit", len))
        return false;
    const uint16_t n = uint16_t(len[0] | (len[1] << 8));
    if (n < width)
        return false;
    std::vector<uint8_t> buf(n, 0);
    buf[0] = 0xFE;
    buf[1] = parameter;
    if (!FicExtenCmdSet(h, "packet_unit=0", n, buf.data()))
        return false;
    std::fill(buf.begin(), buf.end(), 0);
    if (!FicExtenCmdGet(h, "packet_unit", n, buf.data()))
        return false;
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i)
        v |= uint32_t(buf[i]) << (8 * i);
    *value = v;
    return true;
}

void setProgress(float* progress, uint32_t sent, uint32_t size, int index, int count)
{
    const float part = size ? float(std::min(sent, size)) / float(size) : 1.0f;
    FicUpgradeProgressSet(progress, part / float(count) + float(index) / float(count));
}

// Reads the loader file; empty when it is missing or of another size.
std::vector<uint8_t> readBootLoader(const FicBootLoaderInfo& info)
{
    const std::string folder = FicBootLoaderFolder();
    const std::string path = folder + "/" + info.name;
    std::vector<uint8_t> bytes;
    FILE* f = folder.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f) {
        bytes.resize(size_t(info.size) + 1);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (got == info.size) {
            bytes.resize(info.size);
            return bytes;
        }
    }
    std::printf("FIC760x boot loader %s (%u bytes) not found in the boot-loader folder \"%s\"\n", info.name,
                unsigned(info.size), folder.c_str());
    std::fflush(stdout);
    return {};
}

bool addSection(ficUpgradeInfo_t* plan, FicSection section)
{
    if (plan->sectionCount >= kFicMaxSections)
        return false;
    plan->sections[plan->sectionCount++] = std::move(section);
    return true;
}

bool loadBootLoaderSection(ficUpgradeInfo_t* plan, const FicBootLoaderInfo* info)
{
    if (!info)
        return false;
    std::vector<uint8_t> bytes = readBootLoader(*info);
    if (bytes.empty())
        return false;
    bytes.resize(roundUp(uint32_t(bytes.size()), 1024), 0);
    FicSection s;
    s.addr = 0;
    s.size = uint32_t(bytes.size());
    s.data = std::move(bytes);
    s.kind = 1;
    s.verify = false;
    return addSection(plan, std::move(s));
}

}  // namespace

const FicBootLoaderInfo kFicBootLoaders[6] = {
    {"au8Fic760MBoot.bin", 7468}, {"au8Fic760xBoot.bin", 9335}, {"au8Fic761xBoot.bin", 9001},
    {"au8Fic7628Boot.bin", 9684}, {"au8Fic762CBoot.bin", 7534}, {"au8Fic763xBoot.bin", 13878},
};

void FicSetBootLoaderFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    bootFolder() = folder;
}

std::string FicBootLoaderFolder()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    return bootFolder();
}

const FicBootLoaderInfo* FicBootLoaderFor(uint32_t chipId, bool forInit)
{
    switch (chipId) {
    case 0x176: return &kFicBootLoaders[0];
    case 0x760: return &kFicBootLoaders[1];
    case 0x761: return forInit ? nullptr : &kFicBootLoaders[2];
    case 0x762: return forInit ? &kFicBootLoaders[3] : nullptr;
    case 0x763: return forInit ? nullptr : &kFicBootLoaders[5];
    case 0xC76: return forInit ? &kFicBootLoaders[4] : nullptr;
    default: return nullptr;
    }
}

void FicSetSleepFunction(std::function<void(unsigned)> sleep)
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    sleepFunction() = std::move(sleep);
}

bool FicExtenCmdSet(FicDeviceHandle handle, const char* text, uint32_t length, uint8_t* data)
{
    return handle != 0 && FicTransferDevice(handle, text, 's', length, data);
}

bool FicExtenCmdGet(FicDeviceHandle handle, const char* text, uint32_t length, uint8_t* buffer)
{
    return handle != 0 && FicTransferDevice(handle, text, 'g', length, buffer);
}

bool FicExtenCmdGetLen(FicDeviceHandle handle, const char* text, uint8_t* buffer2)
{
    return handle != 0 && FicTransferDevice(handle, text, 'l', 2, buffer2);
}

bool Fic_XuFunStart(FicDeviceHandle handle)
{
    return setByte(handle, "start=170", 0xAA);
}

bool Fic_XuDeviceCheck(FicDeviceHandle handle)
{
    uint8_t answer = 0;
    if (!FicExtenCmdGet(handle, "check", 1, &answer))
        return false;
    if (answer == 0x99)
        return true;
    if (!setByte(handle, "check=135", 0x87))
        return false;
    answer = 0;
    if (!FicExtenCmdGet(handle, "check", 1, &answer) || answer != 0x78)
        return false;
    return setByte(handle, "check=195", 0xC3);
}

bool Fic_XuVerGet(FicDeviceHandle handle, uint16_t* state)
{
    return state && verQuery(handle, 0, state);
}

bool Fic_Xu_Fw_GetVer(FicDeviceHandle handle, uint8_t* answer2)
{
    uint16_t v = 0;
    if (!answer2 || !verQuery(handle, 0, &v))
        return false;
    answer2[0] = uint8_t(v);
    answer2[1] = uint8_t(v >> 8);
    return true;
}

bool Fic_XuInit(FicDeviceHandle handle)
{
    uint16_t state = 0;
    return Fic_XuFunStart(handle) && Fic_XuDeviceCheck(handle) && Fic_XuVerGet(handle, &state);
}

uint16_t Fic_Xu_Fw_GetPacketUnit(FicDeviceHandle handle)
{
    uint8_t len[2] = {};
    if (!FicExtenCmdGetLen(handle, "dat_data", len))
        return 0;
    return uint16_t(len[0] | (len[1] << 8));
}

bool Fic_Xu_Fw_StartTransmitFw(FicDeviceHandle handle)
{
    return setByte(handle, "data_start=0x33", 0x33);
}

bool Fic_Xu_Fw_SetFlashInfo(FicDeviceHandle handle, uint8_t mode, uint32_t address, uint32_t size)
{
    uint8_t record[10];
    record[0] = mode;
    for (int i = 0; i < 4; ++i) {
        record[1 + i] = uint8_t(address >> (24 - 8 * i));
        record[5 + i] = uint8_t(size >> (24 - 8 * i));
    }
    record[9] = Fic_Xu_Fw_CrcCalc(record, 9);
    return FicExtenCmdSet(handle, "data_addr_info=0x00", 10, record);
}

bool Fic_Xu_Fw_SetFlashInfo1(FicDeviceHandle handle, uint8_t mode, uint32_t address, uint32_t size)
{
    return Fic_Xu_Fw_SetFlashInfo(handle, mode, address, size);
}

bool FIC_Upgrade_UsbBoot_GetFlashId(FicDeviceHandle handle, uint16_t packetUnit, uint8_t* id3)
{
    if (!id3 || packetUnit < 3 || !Fic_Xu_Fw_SetFlashInfo(handle, 0x40, 0, 0))
        return false;
    std::vector<uint8_t> packet(packetUnit, 0);
    if (!FicExtenCmdGet(handle, "dat_data", packetUnit, packet.data()))
        return false;
    std::memcpy(id3, packet.data(), 3);
    return true;
}

bool Fic_ChipParams_GetU32(FicDeviceHandle handle, uint8_t parameter, uint32_t* value)
{
    return value && chipParameter(handle, parameter, value, 4);
}

bool Fic_ChipParams_GetU16(FicDeviceHandle handle, uint8_t parameter, uint16_t* value)
{
    uint32_t v = 0;
    if (!value || !chipParameter(handle, parameter, &v, 2))
        return false;
    *value = uint16_t(v);
    return true;
}

bool CheckChipId(FicDeviceHandle handle, int* chipId)
{
    if (!chipId)
        return false;
    *chipId = 0;
    uint16_t state = 0;
    uint16_t vid = 0, pid = 0;
    if (!verQuery(handle, 0, &state) || !FicGetDeviceIds(handle, &vid, &pid))
        return false;
    if (state == 1) {
        struct BootIds {
            uint16_t vid, pid;
            int chip;
        };
        static const BootIds kBoot[] = {{0xEBA4, 0x7588, 0x761},
                                        {0x1D6B, 0x1001, 0x763},
                                        {0x1D6B, 0x7609, 0x760},
                                        {0x1D6B, 0x1760, 0x176},
                                        {0x1D6B, 0x7629, 0x762}};
        for (const BootIds& b : kBoot) {
            if (b.vid == vid && b.pid == pid) {
                *chipId = b.chip;
                return true;
            }
        }
        uint16_t reg = 0;
        if (!verQuery(handle, 1, &reg))
            return false;
        *chipId = (reg == 0x1DB9 ? 0x7609 : reg) >> 4;
        return true;
    }
    uint16_t reg = 0;
    if (!verQuery(handle, 1, &reg))
        return false;
    if (reg != state) {
        *chipId = reg >> 4;
        return true;
    }
    uint16_t parameter = 0;
    if (!Fic_ChipParams_GetU16(handle, 12, &parameter))
        return false;
    *chipId = parameter == 0xCFE ? 0x761 : parameter >> 4;
    return true;
}

bool Fic_ChipId_Check(uint32_t chipId)
{
    switch (chipId) {
    case 0x176:
    case 0x760:
    case 0x761:
    case 0x762:
    case 0x763:
    case 0xC76: return true;
    default: return false;
    }
}

bool FicUsbCam_BootDeviceInit(FicDeviceHandle handle, uint32_t chipId)
{
    uint16_t state = 0;
    if (!verQuery(handle, 0, &state))
        return false;
    if (state != 1)
        return true;
    if (!Fic_XuInit(handle))
        return false;
    ficUpgradeInfo_t plan;
    if (!loadBootLoaderSection(&plan, FicBootLoaderFor(chipId, true)))
        return false;
    float progress = 0;
    const bool ok = setUpgradeInfoAndLoadFirmware(&plan, handle, &progress);
    FicFwMemRelease(&plan);
    return ok;
}

bool FIC760_Device_Check(FicDeviceHandle handle)
{
    int chip = 0;
    return CheckChipId(handle, &chip) && Fic_ChipId_Check(uint32_t(chip)) &&
           FicUsbCam_BootDeviceInit(handle, uint32_t(chip));
}

bool FIC760x_Device_Version_Get(FicDeviceHandle handle, uint32_t* version)
{
    uint16_t state = 0;
    if (!version || !verQuery(handle, 0, &state))
        return false;
    if (state < 256) {
        *version = 0;
        return true;
    }
    return Fic_ChipParams_GetU32(handle, 7, version);
}

uint32_t FIC760x_UpgradeDll_Version_Get()
{
    return 320;
}

float FicUpgradeProgressGet(const float* progress)
{
    if (!progress)
        return 0;
    std::lock_guard<std::mutex> lock(progressMutex());
    return *progress;
}

void FicUpgradeProgressSet(float* progress, float value)
{
    if (!progress)
        return;
    std::lock_guard<std::mutex> lock(progressMutex());
    *progress = value;
}

bool openCurrentFile(const char* path, uint8_t** buffer, uint32_t* length)
{
    if (!path || !buffer || !length)
        return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::perror("error opening file");
        return false;
    }
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 0 || size > 0x7FFFFFFF) {
        std::fclose(f);
        return false;
    }
    uint8_t* out = new (std::nothrow) uint8_t[size_t(size) + 2]();
    if (!out) {
        std::fclose(f);
        return false;
    }
    const size_t got = std::fread(out, 1, size_t(size), f);
    std::fclose(f);
    if (got != size_t(size)) {
        delete[] out;
        return false;
    }
    *buffer = out;
    *length = uint32_t(size);
    return true;
}

void Fic_Memory_Release(uint8_t** buffer)
{
    if (!buffer)
        return;
    delete[] * buffer;
    *buffer = nullptr;
}

bool Fic_Firmware_Info_Get(const char* path, uint32_t* version, uint32_t* chipId)
{
    uint8_t* file = nullptr;
    uint32_t length = 0;
    if (!version || !chipId || !openCurrentFile(path, &file, &length))
        return false;
    ficFirmwareInfo_t info;
    const bool ok = Fic_Firmware_InfoGet(file, length, &info) == 0;
    Fic_Memory_Release(&file);
    if (ok) {
        *version = info.version;
        *chipId = info.chipId;
    }
    return ok;
}

void FicFwMemRelease(ficUpgradeInfo_t* plan)
{
    if (!plan)
        return;
    for (FicSection& s : plan->sections)
        s = FicSection{};
    plan->sectionCount = 0;
}

int FicUsbBootCfgFileToSection(ficUpgradeInfo_t* plan, uint32_t chipId)
{
    return plan && loadBootLoaderSection(plan, FicBootLoaderFor(chipId, false)) ? 0 : -1;
}

bool FicFwReadToMenFromBuffer(ficUpgradeInfo_t* plan, const uint8_t* file, uint32_t length, uint32_t chipId,
                              bool bootMode)
{
    if (!plan || !file)
        return false;
    const auto fail = [plan]() {
        FicFwMemRelease(plan);
        return false;
    };
    if (bootMode && FicUsbBootCfgFileToSection(plan, chipId) != 0)
        return fail();
    if (Fic_Firmware_IsImagePlus(file, length)) {
        const uint32_t count = Fic_Firmware_SectionCount(file, length);
        if (count > uint32_t(kFicMaxSections - plan->sectionCount))
            return fail();
        for (uint32_t i = 0; i < count; ++i) {
            FicImageSection entry;
            if (!Fic_Firmware_SectionGet(file, length, i, &entry))
                return fail();
            FicSection s;
            s.addr = entry.address;
            s.size = entry.size;
            s.data.assign(file + entry.offset, file + entry.offset + entry.size);
            s.kind = 2;
            s.verify = plan->verifyAfterLoad;
            if (!addSection(plan, std::move(s)))
                return fail();
        }
        return true;
    }
    if (length >= sizeof kFicRawImageSignature &&
        std::memcmp(file, kFicRawImageSignature, sizeof kFicRawImageSignature) == 0) {
        FicSection s;
        s.addr = 0;
        s.size = length;
        s.data.assign(file, file + length);
        s.kind = 2;
        s.verify = plan->verifyAfterLoad;
        if (!addSection(plan, std::move(s)))
            return fail();
        return true;
    }
    return fail();
}

bool FicFwReadToMen(ficUpgradeInfo_t* plan, const char* path, uint32_t chipId, bool bootMode)
{
    uint8_t* file = nullptr;
    uint32_t length = 0;
    if (!plan || !openCurrentFile(path, &file, &length)) {
        FicFwMemRelease(plan);
        return false;
    }
    const bool ok = FicFwReadToMenFromBuffer(plan, file, length, chipId, bootMode);
    Fic_Memory_Release(&file);
    return ok;
}

bool FicFwModify(ficUpgradeInfo_t* plan)
{
    if (!plan || plan->sectionCount < 0 || plan->sectionCount > kFicMaxSections)
        return false;
    std::vector<FicSection> secs(std::make_move_iterator(plan->sections),
                                 std::make_move_iterator(plan->sections + plan->sectionCount));
    int first = -1;
    for (int i = 0; i < int(secs.size()); ++i) {
        if (secs[size_t(i)].kind == 2 && secs[size_t(i)].addr == 0 && !secs[size_t(i)].data.empty()) {
            first = i;
            break;
        }
    }
    const auto restore = [&]() {
        for (size_t i = 0; i < secs.size(); ++i)
            plan->sections[i] = std::move(secs[i]);
        plan->sectionCount = int(secs.size());
    };
    if (first < 0) {
        restore();
        return true;
    }
    FicSection head = std::move(secs[size_t(first)]);
    const size_t needed = secs.size() + 1 + (head.size > kFirstBlock ? 1 : 0);
    if (needed > size_t(kFicMaxSections)) {
        secs[size_t(first)] = std::move(head);
        restore();
        return false;
    }
    if (head.size > kFirstBlock) {
        FicSection tail;
        tail.addr = kFirstBlock;
        tail.size = head.size - kFirstBlock;
        tail.data.assign(head.data.begin() + kFirstBlock, head.data.end());
        tail.kind = 2;
        tail.verify = head.verify;
        head.data.resize(kFirstBlock);
        head.size = kFirstBlock;
        secs.push_back(std::move(tail));
    }
    FicSection blank;
    blank.addr = 0;
    blank.size = kFirstBlock;
    blank.data.assign(kFirstBlock, 0xFF);
    blank.kind = 2;
    blank.verify = false;
    secs.push_back(std::move(head));
    int place = first;
    while (place > 0 && secs[size_t(place - 1)].kind == 2)
        --place;
    secs.erase(secs.begin() + first);
    secs.insert(secs.begin() + place, std::move(blank));
    restore();
    return true;
}

bool Fic_Upgrade_DownLoadDatSectionThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, int index, int* error,
                                          float* progress)
{
    if (error)
        *error = 0;
    if (!plan || index < 0 || index >= plan->sectionCount)
        return false;
    const FicSection& s = plan->sections[index];
    if (s.data.empty() || s.data.size() < s.size || s.size == 0)
        return false;
    const uint16_t unit = Fic_Xu_Fw_GetPacketUnit(handle);
    if (unit == 0)
        return false;
    const uint32_t transfer = roundUp(s.size, unit);
    uint16_t state = 0;
    if (!Fic_Xu_Fw_StartTransmitFw(handle) || !verQuery(handle, 0, &state))
        return false;
    const bool flash = s.kind == 2;
    if (flash && (state == 18 || state == 19)) {
        uint8_t id[3] = {};
        if (!FIC_Upgrade_UsbBoot_GetFlashId(handle, unit, id))
            return false;
        if ((id[0] == 0 && id[1] == 0 && id[2] == 0) || (id[0] == 0xFF && id[1] == 0xFF && id[2] == 0xFF))
            return false;
    }
    if (!Fic_Xu_Fw_SetFlashInfo(handle, uint8_t(s.kind), s.addr, transfer))
        return false;
    if (flash) {
        const uint32_t tries = std::max<uint32_t>(1, (transfer + 0x1FFFF) / 0x20000);
        bool answered = false;
        for (uint32_t t = 0; t < tries && !answered; ++t) {
            if (verQuery(handle, 0, &state)) {
                answered = true;
                break;
            }
            if (FicGetDeviceStatus(handle) == kFicStatusDisconnected)
                return false;
            pause(300);
        }
        if (!answered)
            return false;
    }
    std::vector<uint8_t> last;
    for (uint32_t sent = 0; sent < transfer; sent += unit) {
        uint8_t* packet = nullptr;
        if (sent + unit <= s.size) {
            // A whole packet of section bytes goes out in place.
            packet = const_cast<uint8_t*>(s.data.data()) + sent;
        } else {
            last.assign(unit, 0);
            std::memcpy(last.data(), s.data.data() + sent, s.size - sent);
            packet = last.data();
        }
        if (!FicExtenCmdSet(handle, "dat_data=0x00", unit, packet)) {
            if (error)
                *error = 1;
            return false;
        }
        setProgress(progress, sent + unit, s.size, index, plan->sectionCount);
    }
    return setByte(handle, "dat_stop=0x44", 0x44);
}

bool Fic_Upgrade_UploadDatSectionThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, int index, float* progress)
{
    if (!plan || index < 0 || index >= plan->sectionCount)
        return false;
    const FicSection& s = plan->sections[index];
    if (s.kind == 1 || !s.verify)
        return true;
    const uint16_t unit = Fic_Xu_Fw_GetPacketUnit(handle);
    if (unit == 0 || s.data.size() < s.size)
        return false;
    const uint32_t transfer = roundUp(s.size, unit);
    if (!Fic_Xu_Fw_StartTransmitFw(handle) || !Fic_Xu_Fw_SetFlashInfo(handle, uint8_t(s.kind + 0x80), s.addr, transfer))
        return false;
    std::vector<uint8_t> packet(unit);
    for (uint32_t got = 0; got < transfer; got += unit) {
        if (!FicExtenCmdGet(handle, "dat_data", unit, packet.data()))
            return false;
        const uint32_t compare = got < s.size ? std::min<uint32_t>(unit, s.size - got) : 0;
        if (compare && std::memcmp(packet.data(), s.data.data() + got, compare) != 0)
            return false;
        setProgress(progress, got + unit, s.size, index, plan->sectionCount);
    }
    return setByte(handle, "dat_stop=0x44", 0x44);
}

bool Fic_Upgrade_LoadThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, float* progress)
{
    if (handle == 0 || !plan || plan->sectionCount > kFicMaxSections)
        return false;
    for (int i = 0; i < plan->sectionCount; ++i) {
        int error = 0;
        if (!Fic_Upgrade_DownLoadDatSectionThread(handle, plan, i, &error, progress))
            return false;
    }
    return true;
}

bool Fic_Upgrade_UploadThread(FicDeviceHandle handle, ficUpgradeInfo_t* plan, float* progress)
{
    if (handle == 0 || !plan || plan->sectionCount > kFicMaxSections)
        return false;
    for (int i = 0; i < plan->sectionCount; ++i) {
        if (!Fic_Upgrade_UploadDatSectionThread(handle, plan, i, progress))
            return false;
    }
    return true;
}

bool setUpgradeInfoAndLoadFirmware(ficUpgradeInfo_t* plan, FicDeviceHandle handle, float* progress)
{
    if (!Fic_Upgrade_LoadThread(handle, plan, progress))
        return false;
    if (plan->verifyAfterLoad && !Fic_Upgrade_UploadThread(handle, plan, progress))
        return false;
    if (plan->runAfterLoad)
        setByte(handle, "start=118", 0x76);
    return true;
}

int FicUpdateCode(FicDeviceHandle handle, const char* path, float* progress, bool verifyAfterLoad, bool runAfterLoad)
{
    if (!FicRetainDevice(handle))
        return kFicUpdateNoHandle;
    float local = 0;
    if (!progress)
        progress = &local;
    const auto run = [&]() -> int {
        if (FicGetDeviceStatus(handle) == kFicStatusDisconnected)
            return kFicUpdateDisconnected;
        if (!Fic_XuInit(handle))
            return kFicUpdateInitFailed;
        int chip = 0;
        if (!CheckChipId(handle, &chip))
            return kFicUpdateNoChipId;
        if (!path)
            return kFicUpdateNoPath;
        uint32_t version = 0, fileChip = 0;
        if (!Fic_Firmware_Info_Get(path, &version, &fileChip))
            return kFicUpdateBadFile;
        if (fileChip != uint32_t(chip))
            return kFicUpdateWrongChip;
        uint16_t state = 0;
        if (!verQuery(handle, 0, &state))
            return kFicUpdateVerFailed;
        ficUpgradeInfo_t plan;
        plan.verifyAfterLoad = verifyAfterLoad;
        plan.runAfterLoad = runAfterLoad;
        if (!FicFwReadToMen(&plan, path, uint32_t(chip), state == 1))
            return kFicUpdateNoPlan;
        if (!FicFwModify(&plan)) {
            FicFwMemRelease(&plan);
            return kFicUpdateFirstBlock;
        }
        const bool ok = setUpgradeInfoAndLoadFirmware(&plan, handle, progress);
        FicFwMemRelease(&plan);
        return ok ? kFicUpdateOk : kFicUpdateLoadFailed;
    };
    int result = run();
    if (result != kFicUpdateOk && FicGetDeviceStatus(handle) == kFicStatusDisconnected)
        result = kFicUpdateDisconnected;
    FicCloseDevice(handle);
    return result;
}

bool FIC_FlashCtrl_Read(FicDeviceHandle handle, uint8_t* destination, uint32_t address, uint32_t length)
{
    if (!destination || length == 0 || !Fic_XuInit(handle))
        return false;
    const uint16_t unit = Fic_Xu_Fw_GetPacketUnit(handle);
    if (unit == 0)
        return false;
    if (!Fic_Xu_Fw_StartTransmitFw(handle) || !Fic_Xu_Fw_SetFlashInfo(handle, 0x82, address, roundUp(length, unit)))
        return false;
    std::vector<uint8_t> packet(unit);
    for (uint32_t got = 0; got < length; got += unit) {
        if (!FicExtenCmdGet(handle, "dat_data", unit, packet.data()))
            return false;
        std::memcpy(destination + got, packet.data(), std::min<uint32_t>(unit, length - got));
    }
    return true;
}

bool FIC_FlashCtrl_Write(FicDeviceHandle handle, const uint8_t* data, uint32_t address, uint32_t length)
{
    if (!data || length == 0 || !Fic_XuInit(handle))
        return false;
    const uint16_t unit = Fic_Xu_Fw_GetPacketUnit(handle);
    if (unit == 0)
        return false;
    const uint32_t transfer = roundUp(length, unit);
    if (!Fic_Xu_Fw_StartTransmitFw(handle) || !Fic_Xu_Fw_SetFlashInfo(handle, 2, address, transfer))
        return false;
    if (transfer / 4096)
        pause(60 * (transfer / 4096));
    std::vector<uint8_t> last;
    for (uint32_t sent = 0; sent < transfer; sent += unit) {
        uint8_t* packet = nullptr;
        if (sent + unit <= length) {
            packet = const_cast<uint8_t*>(data) + sent;
        } else {
            last.assign(unit, 0xFF);
            std::memcpy(last.data(), data + sent, length - sent);
            packet = last.data();
        }
        if (!FicExtenCmdSet(handle, "dat_data", unit, packet)) {
            setByte(handle, "dat_stop=0x44", 0x44);
            return false;
        }
    }
    return setByte(handle, "dat_stop=0x44", 0x44);
}

bool Fic760x_CustomerMemory_Get(FicDeviceHandle handle, _Customer_Memory_t* memory, uint32_t address)
{
    if (!memory)
        return false;
    _Customer_Memory_t m;
    if (!FIC_FlashCtrl_Read(handle, m.bytes, address, sizeof m.bytes) || !Fic_CustomerMemory_Check(m))
        return false;
    *memory = m;
    return true;
}

bool Fic_UsbDescFlash_Get(FicDeviceHandle handle, uint8_t** block, int* length, uint32_t* address, uint32_t index)
{
    if (!block || !length || !address)
        return false;
    int chip = 0;
    if (!CheckChipId(handle, &chip) || !Fic_ChipId_Check(uint32_t(chip)))
        return false;
    uint32_t at = 0;
    if (chip == 0x760 && index == 0) {
        at = 0x20000;
    } else if (chip == 0x176 && index == 0) {
        at = 0x22000;
    } else if (chip == 0x762 || chip == 0xC76) {
        at = 0x22000;
    } else {
        return false;
    }
    if (chip == 0x762) {
        std::vector<uint8_t> head(1024);
        if (!FIC_FlashCtrl_Read(handle, head.data(), 0, 1024))
            return false;
        USB_DESC_OFFSET_S table;
        if (Fic_Device_UsbDescOffset_Get(head.data(), 1024, &table) == 0) {
            if (index >= Fic_UsbDescOffset_Count(table))
                return false;
            at = Fic_UsbDescOffset_Address(table, index);
        } else if (index != 0) {
            return false;
        }
    }
    *address = at;
    uint8_t* buf = new (std::nothrow) uint8_t[kFicUsbDescBlockSize]();
    if (!buf)
        return false;
    if (!FIC_FlashCtrl_Read(handle, buf, at, kFicUsbDescBlockSize)) {
        delete[] buf;
        return false;
    }
    const uint16_t version = Fic_UsbDescFlash_Version(buf);
    const uint32_t blockLength = Fic_UsbDescFlash_Length(buf);
    if (version < 0x0100 || version > 0x0999 || blockLength < 15 || blockLength > 0x8000) {
        delete[] buf;
        return false;
    }
    uint32_t readLength = kFicUsbDescBlockSize;
    if (blockLength > kFicUsbDescBlockSize) {
        readLength = roundUp(blockLength, 4096);
        uint8_t* longer = new (std::nothrow) uint8_t[readLength]();
        if (!longer || !FIC_FlashCtrl_Read(handle, longer, at, readLength)) {
            delete[] longer;
            delete[] buf;
            return false;
        }
        delete[] buf;
        buf = longer;
    }
    if (Fic_UsbDescFlash_Check(buf, readLength) != 0) {
        delete[] buf;
        return false;
    }
    *block = buf;
    *length = int(readLength);
    return true;
}

bool Fic_UsbDescFlash_Save(FicDeviceHandle handle, uint32_t address, uint8_t* block, uint32_t length)
{
    if (!block || Fic_UsbDescFlash_CheckSet(block) != 0)
        return false;
    return FIC_FlashCtrl_Write(handle, block, address, length);
}

bool FicFoundDeviceEx(FicDeviceInfo_t** list, uint64_t* count)
{
    if (!list || !count)
        return false;
    vn::LockGuard<vn::RecursiveMutex> lock(FicHandleLayerMutex());
    const std::vector<std::shared_ptr<FicController>> controllers = FicListControllers();
    *list = nullptr;
    *count = 0;
    if (controllers.empty())
        return true;
    FicDeviceInfo_t* out = new (std::nothrow) FicDeviceInfo_t[controllers.size()];
    if (!out)
        return false;
    for (size_t i = 0; i < controllers.size(); ++i) {
        FicDeviceInfo_t& d = out[i];
        d.index = i;
        d.handle = FicCreateDeviceHandle(controllers[i]);
        if (d.handle == 0) {
            uint64_t n = i;
            FicFreeDeviceEx(&out, &n);
            return false;
        }
        d.deviceName = controllers[i]->deviceName();
        d.serialNumber = controllers[i]->serialNumber();
        d.locationId = controllers[i]->locationId();
        d.vendorId = controllers[i]->vendorId();
        d.productId = controllers[i]->productId();
    }
    *list = out;
    *count = controllers.size();
    return true;
}

void FicFreeDeviceEx(FicDeviceInfo_t** list, uint64_t* count)
{
    if (!list || !count)
        return;
    if (*list) {
        for (uint64_t i = 0; i < *count; ++i)
            FicCloseDevice((*list)[i].handle);
        delete[] * list;
    }
    *list = nullptr;
    *count = 0;
}

bool FicFoundDevice(char*** names, uint64_t* count)
{
    if (!names || !count)
        return false;
    FicDeviceInfo_t* list = nullptr;
    uint64_t n = 0;
    if (!FicFoundDeviceEx(&list, &n))
        return false;
    char** out = n ? new (std::nothrow) char*[n]() : nullptr;
    if (n && !out) {
        FicFreeDeviceEx(&list, &n);
        return false;
    }
    for (uint64_t i = 0; i < n; ++i) {
        const std::string& name = list[i].deviceName;
        out[i] = new char[name.size() + 1];
        std::memcpy(out[i], name.c_str(), name.size() + 1);
    }
    uint64_t total = n;
    FicFreeDeviceEx(&list, &n);
    *names = out;
    *count = total;
    return true;
}

void FicFreeDevice(char*** names, uint64_t* count)
{
    if (!names || !count)
        return;
    if (*names) {
        for (uint64_t i = 0; i < *count; ++i)
            delete[](*names)[i];
        delete[] * names;
    }
    *names = nullptr;
    *count = 0;
}
