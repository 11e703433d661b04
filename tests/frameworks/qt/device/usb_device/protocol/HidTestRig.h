/*
 * Joins a control channel to a simulated HID camera so that tests can look at both ends of a
 * command. HidRig adds a device to its own backend, attaches the camera model to it and opens the
 * same path through the factory. Requests end up decoded in the camera, replies reach the sender's
 * CallbackLog, and what the channel's receive callback delivers collects in received. Both logs
 * take a mutex, since the channel runs its own threads.
 */
#pragma once

// A channel over a simulated HID camera, with recorded callbacks.

#include "UsbHidCtrl.h"
#include "UsbHidCtrlFactory.h"
#include "VnHidCmdHelper.h"
#include "VnHidCmdRecvFsms.h"
#include "VnSimHidCamera.h"
#include "VnSimHidDevice.h"

#include <mutex>
#include <vector>

using vn::sim::Bytes;

struct CallbackLog {
    std::mutex mutex;
    std::vector<std::pair<RetType, Bytes>> calls;

    HidCmdCallback callback()
    {
        // The log must outlive its pending sends, because the lambda holds this. A null data
        // pointer is recorded as empty Bytes.
        return [this](RetType r, const quint8* d, quint16 n) {
            std::lock_guard<std::mutex> lock(mutex);
            calls.emplace_back(r, d ? Bytes(d, d + n) : Bytes());
        };
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
};

class HidRig {
public:
    // v1 swaps only the receive state machine; protocolVer stays 2 until a test assigns it.
    explicit HidRig(vn::sim::SimCameraState model, bool v1 = false)
    {
        // The provider is shared by all rigs and captures this, so the newest rig answers for
        // every channel and the destructor has to clear it.
        VnHidCmdHelper::setHidProtocolVerProvider([this](quint16, quint16) { return protocolVer; });
        device = backend.addDevice("/dev/hidraw5", 0x1A2B, 0x00C4, L"SIM-SN", 0xFF00);
        camera = std::make_shared<vn::sim::SimHidCamera>(std::move(model));
        camera->attach(device);
        UsbHidCtrlTiming timing;
        timing.sendIntervalMs = 1;
        timing.idleSleepMs = 1;
        std::shared_ptr<VnHidCmdRecvFsm> fsm;
        if (v1)
            fsm = std::make_shared<VnHidCmdV1RecvFsm>();
        else
            fsm = std::make_shared<VnHidCmdV2RecvFsm>();
        ctrl = UsbHidCtrlFactory::fromDevice(
            backend.openPath("/dev/hidraw5"), fsm,
            [this](quint16, quint16, std::string, const char* data, size_t len) {
                std::lock_guard<std::mutex> lock(mutex);
                received.emplace_back(data, data + len);
            },
            {}, timing);
    }
    ~HidRig()
    {
        // The channel's threads end before the members its callback writes go.
        ctrl.reset();
        VnHidCmdHelper::setHidProtocolVerProvider({});
    }

    std::vector<Bytes> receivedCopy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    // Payload of the last request the camera decoded.
    Bytes lastPayload() const
    {
        const auto r = camera->requests();
        return r.empty() ? Bytes{} : r.back().payload;
    }
    Bytes lastHead() const
    {
        const auto r = camera->requests();
        return r.empty() ? Bytes{} : r.back().head;
    }

    quint16 protocolVer = 2;
    vn::sim::SimHidBackend backend;
    std::shared_ptr<vn::sim::SimHidDevice> device;
    std::shared_ptr<vn::sim::SimHidCamera> camera;
    std::shared_ptr<UsbHidCtrl> ctrl;
    std::mutex mutex;
    std::vector<Bytes> received;
};
