#include "FicDeviceHandle.h"

#include <cctype>
#include <map>

using vn::LockGuard;
using vn::RecursiveMutex;

namespace {

struct FicDeviceEntry {
    std::shared_ptr<FicController> controller;
    int64_t references = 1;
    int status = kFicStatusUsable;
};

struct HandleTable {
    RecursiveMutex mutex;
    std::map<FicDeviceHandle, FicDeviceEntry> entries VN_GUARDED_BY(mutex);
    FicDeviceHandle next VN_GUARDED_BY(mutex) = 1;
    FicControllerSource source VN_GUARDED_BY(mutex);
};

HandleTable& table()
{
    static HandleTable* t = new HandleTable;  // lives for the process
    return *t;
}

// The entry of a handle whose device is still there, or null.
FicDeviceEntry* connectedEntry(HandleTable& t, FicDeviceHandle handle) VN_REQUIRES(t.mutex)
{
    const auto it = t.entries.find(handle);
    if (it == t.entries.end())
        return nullptr;
    FicDeviceEntry& e = it->second;
    if (e.status == kFicStatusDisconnected)
        return nullptr;
    if (!e.controller->isConnected()) {
        e.status = kFicStatusDisconnected;
        return nullptr;
    }
    return &e;
}

}  // namespace

RecursiveMutex& FicHandleLayerMutex()
{
    return table().mutex;
}

void FicSetControllerSource(FicControllerSource source)
{
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    t.source = std::move(source);
}

std::vector<std::shared_ptr<FicController>> FicListControllers()
{
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    if (!t.source)
        return {};
    return t.source();
}

FicDeviceHandle FicCreateDeviceHandle(std::shared_ptr<FicController> controller)
{
    if (!controller)
        return 0;
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    const FicDeviceHandle handle = t.next++;
    t.entries[handle] = FicDeviceEntry{std::move(controller), 1, kFicStatusUsable};
    return handle;
}

bool FicRetainDevice(FicDeviceHandle handle)
{
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    const auto it = t.entries.find(handle);
    if (it == t.entries.end())
        return false;
    ++it->second.references;
    return true;
}

int FicCloseDevice(FicDeviceHandle handle)
{
    std::shared_ptr<FicController> released;
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    const auto it = t.entries.find(handle);
    if (it != t.entries.end() && --it->second.references <= 0) {
        released = std::move(it->second.controller);
        t.entries.erase(it);
    }
    return 0;
}

int FicGetDeviceStatus(FicDeviceHandle handle)
{
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    const auto it = t.entries.find(handle);
    if (it == t.entries.end())
        return kFicStatusNotHandle;
    connectedEntry(t, handle);
    return it->second.status;
}

bool FicGetDeviceIds(FicDeviceHandle handle, uint16_t* vendorId, uint16_t* productId)
{
    if (!vendorId || !productId)
        return false;
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    FicDeviceEntry* e = connectedEntry(t, handle);
    if (!e)
        return false;
    *vendorId = e->controller->vendorId();
    *productId = e->controller->productId();
    return true;
}

bool FicTransferDevice(FicDeviceHandle handle, const char* command, char operation, uint32_t length, uint8_t* data)
{
    HandleTable& t = table();
    LockGuard<RecursiveMutex> lock(t.mutex);
    FicDeviceEntry* e = connectedEntry(t, handle);
    if (!e)
        return false;
    if (!command || !*command || !data || length < 1 || length > 65535 ||
        (operation != 's' && operation != 'g' && operation != 'l')) {
        e->status = kFicStatusBadRequest;
        return false;
    }
    std::string name;
    for (const char* p = command; *p && *p != '='; ++p)
        name.push_back(char(std::tolower(static_cast<unsigned char>(*p))));
    const uint8_t request = operation == 's' ? 0x01 : operation == 'g' ? 0x81 : 0x85;
    const int32_t status = e->controller->transferExtensionControl(name, request, data, uint16_t(length));
    if (status == kFicIOReturnSuccess) {
        e->status = kFicStatusUsable;
        return true;
    }
    if (status == kFicIOReturnNoDevice || status == kFicIOReturnNotAttached || !e->controller->isConnected())
        e->status = kFicStatusDisconnected;
    else if (status == kFicIOReturnBadArgument)
        e->status = kFicStatusBadRequest;
    else
        e->status = kFicStatusTransferFailed;
    return false;
}
