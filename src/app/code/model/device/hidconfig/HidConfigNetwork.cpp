// Network settings over USB: the camera's station information, its Wi-Fi scan list and
// the saved-network history, asked on a thread of its own because the answer is
// awaited (a synchronous exchange of up to 232 polls).

#include "HidConfigNetwork.h"

#include "DeviceControlManage.h"
#include "HidConfigDispatch.h"
#include "HidConfigManage.h"
#include "UsbHidCtrl.h"
#include "VideoDeviceManage.h"
#include "VnHidCmdHelper.h"
#include "VnThreadName.h"

#include <QDebug>

#include <condition_variable>
#include <deque>
#include <mutex>

using namespace hidconfig;
using H = VnHidCmdHelper;

// Asks waiting for the history thread, in the order they came.
struct HidConfigNetwork::SsidHistoryQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<QString, QString>> asks;  // device key, SSID
    bool stop = false;
};

HidConfigNetwork::~HidConfigNetwork()
{
    stopSsidHistory();
}

void HidConfigNetwork::sendGetStaNetInfo(const QString& deviceKey)
{
    if (!context_.hid().isHidReady(deviceKey)) {
        qInfo().noquote() << "[HID][Ready] defer STA query until HID is open. deviceKey=" << deviceKey;
        return;
    }
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl)
        return;
    H::hidCmdSendGetStaInfo(ctrl.get(), false, context_.hid().getCallback(deviceKey, QString()), kSendTimeout);
}

void HidConfigNetwork::sendGetSsidHistory(const QString& deviceKey, QString ssid)
{
    std::call_once(ssidHistoryStart_, [this] {
        ssidHistory_ = std::make_shared<SsidHistoryQueue>();
        ssidHistoryThread_ = std::thread([this] { ssidHistoryLoop(); });
    });
    {
        std::lock_guard<std::mutex> lock(ssidHistory_->mutex);
        if (ssidHistory_->stop)
            return;
        const std::pair<QString, QString> ask(deviceKey, ssid);
        // The same ask still waiting is answered by the one queued.
        for (const auto& waiting : ssidHistory_->asks)
            if (waiting == ask)
                return;
        ssidHistory_->asks.push_back(ask);
    }
    ssidHistory_->wake.notify_one();
}

void HidConfigNetwork::ssidHistoryLoop()
{
    vnSetThreadName("[USB][HID ssidHistory]");
    SsidHistoryQueue& q = *ssidHistory_;
    for (;;) {
        std::pair<QString, QString> ask;
        {
            std::unique_lock<std::mutex> lock(q.mutex);
            q.wake.wait(lock, [&] { return q.stop || !q.asks.empty(); });
            if (q.stop)
                return;
            ask = std::move(q.asks.front());
            q.asks.pop_front();
        }
        runSsidHistory(ask.first, ask.second);
    }
}

void HidConfigNetwork::stopSsidHistory()
{
    if (!ssidHistory_)
        return;
    {
        std::lock_guard<std::mutex> lock(ssidHistory_->mutex);
        ssidHistory_->stop = true;
        ssidHistory_->asks.clear();
    }
    ssidHistory_->wake.notify_all();
    // The running ask ends with its exchange (at most its polls).
    if (ssidHistoryThread_.joinable())
        ssidHistoryThread_.join();
}

namespace {

// Whether a stored key looks like a key: its length, its zero and control bytes, UTF-8.
bool plausibleKey(const quint8* key, quint8 length)
{
    if (length == 0)
        return true;
    if (length < 8 || length > 63) {
        qWarning().noquote() << "VnHidCmdHelper::CMD_GET_SSID_HISTORY, invalid password length:" << length;
        return false;
    }
    int nulls = 0, controls = 0;
    for (quint8 i = 0; i < length; ++i) {
        const quint8 c = key[i];
        if (c == 0)
            ++nulls;
        else if (c < 32 && c != 9 && c != 10 && c != 13)
            ++controls;
    }
    if (nulls > length / 3 || controls > length / 3) {
        qWarning().noquote() << "VnHidCmdHelper::CMD_GET_SSID_HISTORY, too many null/control chars, nullCount:" << nulls
                             << "| controlCharCount:" << controls << "| pskLen:" << length;
        return false;
    }
    if (QString::fromUtf8(reinterpret_cast<const char*>(key), length).contains(QChar(0xFFFD))) {
        qWarning().noquote()
            << "VnHidCmdHelper::CMD_GET_SSID_HISTORY, detected invalid UTF-8 data (replacement char found)";
        return false;
    }
    return true;
}

}  // namespace

void HidConfigNetwork::runSsidHistory(const QString& deviceKey, const QString& askedSsid)
{
    qInfo().noquote() << "Running sendGetSsidHistory in background thread, deviceKey:" << deviceKey
                      << ", ssid:" << askedSsid;
    QString ssid = askedSsid;
    if (ssid.isEmpty()) {
        const auto device = context_.registry()->findVideoDeviceByKey(deviceKey);
        if (!device || !device->connWifiInfo())
            return;
        ssid = device->connWifiInfo()->ssid();
    }
    auto ctrl = context_.hid().getUsbHidCtrlByKey(deviceKey);
    if (!ctrl || ssid.isEmpty())
        return;
    const QByteArray name = ssid.toUtf8();
    qInfo().noquote() << "VnHidCmdHelper::hidCmdSendGetSsidHistory.length:" << name.size() << "| ssidName:" << ssid;
    if (name.size() > 255) {
        // The length travels in one byte.
        qWarning().noquote() << "VnHidCmdHelper::hidCmdSendGetSsidHistory, SSID too long:" << name.size();
        return;
    }
    auto answered = [&](RetType ret, const quint8* data, quint16 length) {
        if (ret != RetType::Success) {
            qWarning().noquote() << "VnHidCmdHelper::hidCmdSendGetSsidHistory failed, result:" << int(ret)
                                 << "| ssid:" << ssid;
            return;
        }
        quint8 configured = 0;
        quint8 keyLength = 32;
        quint8 key[32] = {};
        const int parsed = H::hidCmdParseGetSsidHistory(data, length, configured, keyLength, key);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_SSID_HISTORY (sync callback), ssid:" << ssid
                          << "| isConnected:" << configured << "| pskLen:" << keyLength << "| ret:" << parsed;
        if (parsed != 0)
            return;
        const bool valid = configured != 0 && plausibleKey(key, keyLength);
        QString psk;
        if (valid && keyLength != 0)
            psk = QString::fromUtf8(reinterpret_cast<const char*>(key), keyLength);
        if (!valid)
            qWarning().noquote() << "VnHidCmdHelper::CMD_GET_SSID_HISTORY, clearing password due to invalid data";
        const bool saved = configured != 0;
        const bool encrypted = !psk.isEmpty() || !valid;
        // Changed in place: an entry device control writes meanwhile is kept.
        if (!context_.registry()->modifyDeviceConfiguringNetInfo(
                deviceKey, [&](ConfiguringNetInfo& info) { info.setSsidConfig(ssid, saved, encrypted, psk); }))
            return;
        qInfo().noquote() << "setNetInfoConfig, ssid:" << ssid << " | isConfigured:" << boolText(saved)
                          << " | isEncrypted:" << boolText(encrypted);
    };
    H::hidCmdSendGetSsidHistory(ctrl.get(), quint8(name.size()), reinterpret_cast<const quint8*>(name.constData()),
                                true, answered, HidConfigManage::kSsidHistoryPolls);
}

bool HidConfigNetwork::dispatchReply(const QString& deviceKey, quint32 value, const QByteArray& bytes, quint16 length)
{
    switch (value) {
    case dispatchValue(H::CMD_GET_STA_INFO): {
        NetStaInfo info;
        const int ret = H::hidCmdParseGetStaInfo(dataOf(bytes), length, info);
        const QByteArray mac(reinterpret_cast<const char*>(info.mac), sizeof info.mac);
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_STA_INFO_VAL,sta:" << info.state
                          << "| macAddr:" << QString::fromLatin1(mac.toHex(' ')) << "| ssidLen:" << info.ssidLen
                          << "| ret:" << ret;
        if (ret == -1)
            return true;
        const WirelessNetworkInfo wifi =
            WirelessNetworkInfo::fromStationInfo(QByteArray(reinterpret_cast<const char*>(&info), sizeof info));
        qInfo().noquote() << "macAddrString:" << wifi.macAddress() << "| ssid:" << wifi.ssid();
        context_.control()->updateDeviceNetworkInfo(deviceKey, wifi.macAddress(), wifi.ssid(), info.rssi);
        // Said over USB, so by the camera itself: what identifies it on the network.
        context_.registry()->learnNetCameraMac(deviceKey, wifi.macAddress());
        return true;
    }
    case dispatchValue(H::CMD_GET_SSID_HISTORY):
        // A late answer of the history exchange: its bytes carry a stored key.
        qInfo().noquote() << "VnHidCmdHelper::CMD_GET_SSID_HISTORY_VAL received in async mode (unexpected)";
        return true;
    default: return false;
    }
}
