/*
 * Keeps a list of Wi-Fi networks for Qt views and mirrors the computer's own network state beside
 * it. Networks come in through the registry's signal and fill the rows, while the Wi-Fi name and
 * encryption come from peers signals or from property writes. The host setters share one
 * recomputation, which derives whether there is a network and whether it is Wi-Fi, and changes are
 * passed back to the peers.
 */
#include "WirelessNetworkModel.h"

#include "VideoDeviceManage.h"
#include "VmProperty.h"

// Both pointers may be null. The registry is only connected to, not kept, while peers_ is tested
// again before each later use.
WirelessNetworkModel::WirelessNetworkModel(VideoDeviceManage* registry, WirelessPeers* peers, QObject* parent)
    : QAbstractListModel(parent), peers_(peers)
{
    if (registry)
        connect(registry, &VideoDeviceManage::networkAdded, this, &WirelessNetworkModel::addNetwork);
    if (peers_) {
        connect(peers_, &WirelessPeers::wifiNameReady, this, &WirelessNetworkModel::setHostWifiName);
        connect(peers_, &WirelessPeers::wifiEncryptReady, this, &WirelessNetworkModel::setIsComputerWifiEncrypt);
    }
}

int WirelessNetworkModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant WirelessNetworkModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    const WirelessNetworkInfo& n = rows_.at(index.row());
    switch (role) {
    case SsidRole: return n.ssid();
    case MacAddressRole: return n.macAddress();
    case SignalStrengthRole: return n.signalStrength();
    case IsConnectedRole: return n.isConnected();
    case IsEncryptedRole: return n.isEncrypted();
    default: return {};
    }
}

QHash<int, QByteArray> WirelessNetworkModel::roleNames() const
{
    return {{SsidRole, "ssid"},
            {MacAddressRole, "macAddress"},
            {SignalStrengthRole, "signalStrength"},
            {IsConnectedRole, "isConnected"},
            {IsEncryptedRole, "isEncrypted"}};
}

// The first report of an SSID wins. A later one with the same name is dropped even if its MAC
// address or signal strength differs, so two access points sharing a name show as one row.
void WirelessNetworkModel::addNetwork(const WirelessNetworkInfo& network)
{
    for (const WirelessNetworkInfo& n : std::as_const(rows_))
        if (n.ssid() == network.ssid())
            return;
    // Views must hear of the insertion before rows_ grows. With 3 rows, the new one is announced
    // as row 3.
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(network);
    endInsertRows();
    emit countChanged();
}

void WirelessNetworkModel::clearAllNetWork()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
    emit countChanged();
}

// A non-empty Wi-Fi name counts as being on Wi-Fi, and a cable alone is enough for a usable
// network. Wired with an empty name thus gives hasNetwork_ true and useWifi_ false. Peers are told
// only when useWifi_ flips.
void WirelessNetworkModel::updateHostNetwork()
{
    const bool wired = peers_ && peers_->isWiredConnected();
    setHasNetwork(wired || !hostWifiName_.isEmpty());
    const bool useWifi = !hostWifiName_.isEmpty();
    if (useWifi != useWifi_) {
        useWifi_ = useWifi;
        emit computerWifiTypeChanged();
        if (peers_)
            peers_->setHostIsComputerUseWifi(useWifi);
    }
}

void WirelessNetworkModel::setHostWifiName(const QString& name)
{
    if (!vn::vm::assign(hostWifiName_, name))
        return;
    // The derived flags are updated before the name signal, so its listeners already read matching
    // values.
    updateHostNetwork();
    emit hostWifiNameChanged();
}

void WirelessNetworkModel::setIsComputerWifiEncrypt(bool value)
{
    if (!vn::vm::assign(encrypt_, value))
        return;
    updateHostNetwork();
    emit computerWifiEncryptChanged();
    if (peers_)
        peers_->setHostIsComputerWifiEncrypt(value);
}

// A value set here lasts until the next updateHostNetwork. Set to true while the name is empty, it
// returns to false at the next encryption change.
void WirelessNetworkModel::setIsComputerUseWifi(bool value)
{
    if (!vn::vm::assign(useWifi_, value))
        return;
    emit computerWifiTypeChanged();
    if (peers_)
        peers_->setHostIsComputerUseWifi(value);
}

VN_VM_SETTER(WirelessNetworkModel, setHasNetwork, bool, hasNetwork_, hasNetworkChanged)

void WirelessNetworkModel::getHostNetwork()
{
    if (peers_)
        peers_->getHostNetwork();
}

bool WirelessNetworkModel::isNetworkReachable()
{
    return peers_ && peers_->isNetworkReachable();
}
