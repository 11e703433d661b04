#pragma once

#include <QObject>
#include <QtGlobal>

class VnNetDevice;

// One state of a network camera's control connection. The device holds exactly one and
// hands it every connection event and supply tick; a state may replace itself through
// VnNetDevice::switchState, after which it touches none of its own members.
// Operations answer 0 when they handled the event, -1 when they ignored it.
class NetDeviceState {
public:
    enum Id {
        Init = 0,
        Connecting = 1,
        Connected = 3,  // reserved: no transition enters it
        ConnectTimeout = 4,
        Verifying = 5,
        Verified = 6,
        VerifyFail = 7,
        VerifyTimeout = 8,
    };

    explicit NetDeviceState(VnNetDevice* device) : device_(device) {}
    virtual ~NetDeviceState() = default;
    NetDeviceState(const NetDeviceState&) = delete;
    NetDeviceState& operator=(const NetDeviceState&) = delete;

    virtual int getState() = 0;
    virtual int onEnter() { return 0; }
    virtual int connectManually() { return -1; }
    virtual int disconnectManually() { return -1; }
    virtual int onConnected() { return -1; }
    virtual int onDisconnected() { return -1; }
    virtual int onVerifyResp(bool) { return -1; }
    virtual int onHeartbeatResp() { return -1; }
    // nowMs: the registry clock's milliseconds.
    virtual int onTimerSupply(quint64) { return -1; }

protected:
    // Hands the device a new State; 0. Nothing of this state is touched afterwards.
    template <class State> int switchTo();
    // switchTo once now is past deadlineMs; 0 either way.
    template <class State> int switchAfter(quint64 now, quint64 deadlineMs);
    // Asks the camera to verify the application and waits for the answer in Verifying.
    int startVerifying();

    VnNetDevice* const device_;
};

class NetDeviceStateInit : public QObject, public NetDeviceState {
    Q_OBJECT
public:
    explicit NetDeviceStateInit(VnNetDevice* device) : NetDeviceState(device) {}
    int getState() override { return Init; }
    int connectManually() override;
};

class NetDeviceStateConnecting : public NetDeviceState {
public:
    using NetDeviceState::NetDeviceState;
    int getState() override { return Connecting; }
    int onEnter() override;
    int onConnected() override;
    int onTimerSupply(quint64 nowMs) override;

private:
    quint64 enterMs_ = 0;
};

class NetDeviceStateConnected : public NetDeviceState {
public:
    using NetDeviceState::NetDeviceState;
    int getState() override { return Connected; }
    int onEnter() override;
    int onTimerSupply(quint64) override { return 0; }
};

// The attempt is over: its socket is dropped at once, Init follows on the next tick.
class NetDeviceStateConnectTimeout : public NetDeviceState {
public:
    using NetDeviceState::NetDeviceState;
    int getState() override { return ConnectTimeout; }
    int onEnter() override;
    int onTimerSupply(quint64) override;
};

class NetDeviceStateVerifying : public NetDeviceState {
public:
    using NetDeviceState::NetDeviceState;
    int getState() override { return Verifying; }
    int onEnter() override;
    int onVerifyResp(bool ok) override;
    int onDisconnected() override;
    int onTimerSupply(quint64 nowMs) override;

private:
    // Verified once the link's peer is confirmed as well.
    int verifiedIfPeerAccepted();
    quint64 enterMs_ = 0;
    bool awaitingPeer_ = false;
};

class NetDeviceStateVerified : public NetDeviceState {
public:
    using NetDeviceState::NetDeviceState;
    int getState() override { return Verified; }
    int onEnter() override;
    int onHeartbeatResp() override;
    int disconnectManually() override;
    int onDisconnected() override;
    int onTimerSupply(quint64 nowMs) override;

private:
    void logHearbeat();

    quint64 lastHeartbeatMs_ = 0;
    quint64 lastAckMs_ = 0;
    int logCnt_ = 0;
};

// The camera refused the application; the connection was dropped on the way here.
class NetDeviceStateVerifyFail : public NetDeviceState {
public:
    using NetDeviceState::NetDeviceState;
    int getState() override { return VerifyFail; }
    int onDisconnected() override;
};

// No verify answer in time: the socket is closed on entry, its disconnect leads to Init.
class NetDeviceStateVerifyTimeout : public NetDeviceState {
public:
    using NetDeviceState::NetDeviceState;
    int getState() override { return VerifyTimeout; }
    int onEnter() override;
    int onDisconnected() override;
};
