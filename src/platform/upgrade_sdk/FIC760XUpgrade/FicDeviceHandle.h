#pragma once

// FIC device handles: counted 64-bit handles over the cameras' UVC controllers, a sticky
// connection status per handle, and named extension-unit transfers. Every call runs
// inside one process-wide recursive lock. No Qt.

#include "VnMutex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using FicDeviceHandle = uint64_t;

// IOKit statuses the layer tells apart.
inline constexpr int32_t kFicIOReturnSuccess = 0;
inline constexpr int32_t kFicIOReturnNoDevice = int32_t(0xE00002C0);
inline constexpr int32_t kFicIOReturnBadArgument = int32_t(0xE00002C2);
inline constexpr int32_t kFicIOReturnNotAttached = int32_t(0xE00002D9);

// One camera's UVC controller as the layer sees it.
class FicController {
public:
    virtual ~FicController() = default;
    virtual std::string deviceName() const = 0;
    virtual std::string serialNumber() const = 0;
    virtual uint32_t locationId() const = 0;
    virtual uint16_t vendorId() const = 0;
    virtual uint16_t productId() const = 0;
    virtual bool isConnected() const = 0;
    // SET_CUR (0x01), GET_CUR (0x81) or GET_LEN (0x85) of a named extension control;
    // an IOKit status.
    virtual int32_t transferExtensionControl(const std::string& name, uint8_t request, uint8_t* data,
                                             uint16_t length) = 0;
};

// The cameras the platform finds now; installed once by the program (or a test).
using FicControllerSource = std::function<std::vector<std::shared_ptr<FicController>>()>;
void FicSetControllerSource(FicControllerSource source);
std::vector<std::shared_ptr<FicController>> FicListControllers();

enum FicDeviceStatus : int {
    kFicStatusUsable = 0,
    kFicStatusNotHandle = 1,
    kFicStatusDisconnected = 2,
    kFicStatusTransferFailed = 3,
    kFicStatusBadRequest = 4,
};

FicDeviceHandle FicCreateDeviceHandle(std::shared_ptr<FicController> controller);
bool FicRetainDevice(FicDeviceHandle handle);
int FicCloseDevice(FicDeviceHandle handle);
int FicGetDeviceStatus(FicDeviceHandle handle);
bool FicGetDeviceIds(FicDeviceHandle handle, uint16_t* vendorId, uint16_t* productId);
// operation: 's' SET_CUR, 'g' GET_CUR, 'l' GET_LEN.
bool FicTransferDevice(FicDeviceHandle handle, const char* command, char operation, uint32_t length, uint8_t* data);

// The layer's lock, for callers that build a device list under it.
vn::RecursiveMutex& FicHandleLayerMutex();
