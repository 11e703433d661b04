/*
 * Owns the canvas items and turns registry signals into item refreshes, record flags and the
 * global selectedCameraChanged signal. makePreviewVM() copies the options when it builds the view
 * model, so configure() has to run before that to have an effect. The constructor connects what
 * works without items, and initView() adds the item together with the connections that serve it. A
 * newly controlled camera and a status change of a camera that can output both pass through
 * on_controlledDeviceChanged(). Layer moves trade previewZ values between the items' AvDeviceInfo
 * records.
 */
#include "PreviewVM.h"

#include "FileStoreManager.h"
#include "PreviewFormats.h"
#include "VmProperty.h"
#include "VnGlobalSignalSlot.h"

#include <QMetaType>

namespace {

struct LayerRow {
    int movement;
    const char* key;
};
// The numbers are shared with the switch in itemLayerChanged() and go on to moveSceneItem(), so
// they must change together.
const LayerRow kLayerRows[] = {{0, "BringForward"}, {1, "SendBackward"}, {2, "BringToFront"}, {3, "SendToBack"}};

// A function-local static is built on first use, so configure() doesn't depend on the order in
// which globals are initialized.
PreviewVM::Options& configured()
{
    static PreviewVM::Options options;
    return options;
}

PreviewVM* makePreviewVM()
{
    // A copy, so that moving it into the view model leaves the stored options intact.
    PreviewVM::Options options = configured();
    if (options.peers)
        return new PreviewVM(std::move(options));
    auto* peers = new PreviewNoPeers();
    options.peers = peers;
    auto* vm = new PreviewVM(std::move(options));
    // Deleted with the view model, after its items.
    peers->setParent(vm);
    return vm;
}

// constinit makes the compiler reject any initialization at run time, so the object is ready
// before other globals are built.
constinit vn::Installed<PreviewVM> g_installed{"PreviewVM", &makePreviewVM};

}  // namespace

void PreviewVM::configure(Options options)
{
    configured() = std::move(options);
}

PreviewVM* PreviewVM::Instance()
{
    return g_installed.get();
}

vn::Installed<PreviewVM>& PreviewVM::installed()
{
    return g_installed;
}

const QMap<int, QString>& PreviewVM::layerOpt()
{
    // Built once, on the first call. QMap sorts by key, so entries come out in movement order
    // however the rows stand.
    static const QMap<int, QString> map = [] {
        QMap<int, QString> m;
        for (const LayerRow& row : kLayerRows)
            m.insert(row.movement, QString::fromLatin1(row.key));
        return m;
    }();
    return map;
}

// The timers read options_.clock because the parameter has already been moved from. This needs
// options_ to be declared ahead of them in the class, since members are initialized in declaration
// order.
PreviewVM::PreviewVM(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), layerList_(std::make_unique<ComboxList>()),
      cameraOpenRetryTimer_(options_.clock), cameraUsedRetryTimer_(options_.clock)
{
    // Qt needs the type registered to carry it through queued connections.
    qRegisterMetaType<PreviewVM::AreaClipState>();
    const QString folder = options_.configFolder.isEmpty() ? FileStoreManager::getConfigPath() : options_.configFolder;
    // Both "/data/cfg" and "/data/cfg/" give "/data/cfg/Preview.json".
    jsonFilePath_ = folder + (folder.endsWith('/') ? "" : "/") + QStringLiteral("Preview.json");
    qInfo().noquote() << QStringLiteral("jsonFilePath:%1").arg(jsonFilePath_);
    readJson();
    jsonDebouncer_ = new Debouncer(
        options_.saveMs, [this] { writeJson(); }, this, options_.clock);
    layerList_->initByQMap(layerOpt());
    emit layerListChanged();

    PreviewPeers* peers = options_.peers;
    connect(peers, &PreviewPeers::controlledDeviceChanged, this, &PreviewVM::on_controlledDeviceChanged);
    // The lambda drops the signal's arguments, as the whole list is updated whichever camera
    // changed.
    connect(peers, &PreviewPeers::sigDeviceConnectedTypeChanged, this, [this] { updateAvDeviceList(); });
    connect(peers, &PreviewPeers::sigDeviceConnectedStaChanged, this, [this] { updateAvDeviceList(); });
    connect(&cameraOpenRetryTimer_, &vn::ClockTimer::timeout, this, &PreviewVM::cameraOpenRetryTimeout);
    connect(&cameraUsedRetryTimer_, &vn::ClockTimer::timeout, this, &PreviewVM::cameraUsedRetryTimeout);
}

PreviewVM::~PreviewVM()
{
    // The save callback calls writeJson() on this object, which must not happen once its members
    // are gone.
    jsonDebouncer_->flushOnDestroy = false;
    disconnect();
    // Cuts the peers' signals before the items go, so no slot walks a half-deleted list. The peers
    // must still exist here; the default ones do, being a child that QObject's destructor deletes
    // later.
    disconnect(options_.peers, nullptr, this, nullptr);
    for (PreviewItem* item : previewItemList_) {
        disconnect(item, nullptr, this, nullptr);
        delete item;
    }
    previewItemList_.clear();
}

// Meant to run once: another call would append a further item and connect the slots below again.
void PreviewVM::initView(QQmlEngine*)
{
    // The item has no parent; previewItemList_ owns it and the destructor deletes it.
    auto* item = new PreviewItem(options_.peers, options_.itemTiming);
    connect(item, &PreviewItem::sigFirewallBlocking, this, [this] { emit sigShowFirewallWarningDlg(); });
    previewItemList_.append(item);
    // Set before the list is announced, so receivers find the item already on the controlled
    // camera.
    item->setCameraIndex(options_.peers->controlledDevice().second);
    emit previewItemListChanged(previewItemList_);

    PreviewPeers* peers = options_.peers;
    connect(peers, &PreviewPeers::sigDeviceIsUvcUsedChanged, this, &PreviewVM::on_DeviceIsUsedChanged);
    connect(peers, &PreviewPeers::sigDeviceIsRistUsedChanged, this, &PreviewVM::on_DeviceIsUsedChanged);
    // Direct connections run in the order they were made, so updateAvDeviceList() from the
    // constructor runs before this slot and the next.
    connect(peers, &PreviewPeers::sigDeviceConnectedTypeChanged, this, &PreviewVM::on_DeviceConnectedTypeChanged);
    connect(peers, &PreviewPeers::sigDeviceConnectedStaChanged, this, &PreviewVM::on_DeviceConnectedStaChanged);
    connect(peers, &PreviewPeers::sigUvcParamChanged, this, &PreviewVM::onUvcParamChanged);
}

void PreviewVM::onUvcParamChanged(QString deviceKey, FilterParamKey filterParamKey, FilterParam filterParam)
{
    if (filterParamKey != FilterParamKey::Zoom || !options_.peers->findVideoDeviceByKey(deviceKey))
        return;
    PreviewItem* target = nullptr;
    for (PreviewItem* item : previewItemList_) {
        if (item->deviceKey() == deviceKey) {
            target = item;
            break;
        }
    }
    // A report for the controlled camera still reaches the first item when no item carries its
    // key; initView() itself sets an index but no key.
    if (!target && !previewItemList_.isEmpty() && deviceKey == options_.peers->controlledDevice().first)
        target = previewItemList_.first();
    if (!target)
        return;
    const UVCParameter param = filterParam.getParam();
    target->applyDeviceZoomParam(param);
    // The order is max, min, value, and the numbers are narrowed to int.
    emit sigDeviceZoomChanged(int(param.max), int(param.min), int(param.val));
}

VN_VM_SETTER(PreviewVM, setSingleViewModel, bool, singleViewModel_, singleViewModelChanged)
VN_VM_SETTER(PreviewVM, setLandscapeMode, bool, landscapeMode_, landscapeModeChanged)
VN_VM_SETTER(PreviewVM, setCurrentCameraIndex, quint32, currentCameraIndex_, currentCameraIndexChanged)

PreviewItem* PreviewVM::getPreviewItem(quint32 cameraIndex) const
{
    // If several items show the same camera, the first in the list is returned.
    for (PreviewItem* item : previewItemList_) {
        if (item->cameraIndex() == cameraIndex)
            return item;
    }
    return nullptr;
}

void PreviewVM::setPreviewIndexIns(int index, QQuickItem* item)
{
    if (index < 0 || index >= previewItemList_.size())
        return;
    previewItemList_[index]->setItem(item);
}

void PreviewVM::on_dragReleaseGeometry(QPointF, QString) {}

void PreviewVM::on_controlledDeviceChanged(std::pair<QString, quint32> device, std::pair<QString, quint32> oldDevice)
{
    qInfo() << "oldIndex, newIndex" << oldDevice.second << device.second << " key = " << oldDevice.first
            << device.first;
    PreviewPeers* peers = options_.peers;
    // In single view the first item is switched over before anything else, so the lookups by index
    // below see the list after the switch.
    if (singleViewModel_ && !previewItemList_.isEmpty()) {
        previewItemList_[0]->reInitByVideoDeviceInfo(peers->findVideoDeviceByKey(device.first));
        peers->avDeviceInfoAdd(device.second, device.first);
        updateAvDeviceInfo(device.second);
    }
    if (PreviewItem* old = getPreviewItem(oldDevice.second))
        old->avDeviceInfo()->set_isOutPut(false);
    if (PreviewItem* item = getPreviewItem(device.second)) {
        // Output is off while the camera is refreshed. The input parameters are built after that,
        // from the record as the refresh left it.
        item->avDeviceInfo()->set_isOutPut(false);
        item->refreshClick();
        peers->setInputParams(item->cameraIndex(), item->avDeviceInfo()->buildInputParams());
    }
    // Must come before the check and the signals below, which read currentCameraIndex_. A camera
    // that can't output is announced as 0, while currentCameraIndex_ keeps its index.
    setCurrentCameraIndex(device.second);
    peers->switchRawPreviewCamera(device.second);
    if (checkDeviceCanOuput(device.second)) {
        checkCameraResFps(currentCameraIndex_);
        emit VnGlobalSignalSlot::instance()->selectedCameraChanged(currentCameraIndex_, oldDevice.second);
    } else {
        emit VnGlobalSignalSlot::instance()->selectedCameraChanged(0, oldDevice.second);
    }
}

void PreviewVM::on_DeviceConnectedTypeChanged(QString deviceKey, ConnectedType type, ConnectedSta, quint32)
{
    qInfo() << "deviceKey = " << deviceKey << "| type = " << int(type);
    // No break after a match: every item with this key is refreshed.
    for (PreviewItem* item : previewItemList_) {
        if (item->deviceKey() == deviceKey)
            item->refreshClick();
    }
}

void PreviewVM::on_DeviceConnectedStaChanged(QString deviceKey, ConnectedSta sta, ConnectedType connectedType,
                                             quint32 deviceIndex)
{
    qInfo() << "deviceIndex = " << deviceIndex << " currentCameraIndex_ = " << currentCameraIndex_
            << " sta = " << int(sta) << "connectedType = " << int(connectedType);
    if (sta == CONNECTED_STA_CONNECTED) {
        if (PreviewItem* item = getPreviewItem(deviceIndex))
            item->refreshClick();
    }
    if (const auto record = options_.peers->getAvDeviceInfo(deviceKey)) {
        // A camera that left outputs nothing; its capture opens anew when it is back.
        if (sta != CONNECTED_STA_CONNECTED)
            record->set_isOutPut(false);
        // Any state other than connected counts as not connected.
        record->set_isConnected(sta == CONNECTED_STA_CONNECTED);
    }
    // Runs after the record's flags are set, so a switch works with the new state. It passes 0 as
    // the old index because no other camera is being left; if the current camera can't output, 0
    // is announced as the selection.
    if (checkDeviceCanOuput(deviceIndex))
        on_controlledDeviceChanged({deviceKey, deviceIndex}, {QString(), 0});
    else if (deviceIndex == currentCameraIndex_)
        emit VnGlobalSignalSlot::instance()->selectedCameraChanged(0, deviceIndex);
}

// Empties and hides the item but keeps it in the list, so pointers to it stay valid and it can be
// used again.
void PreviewVM::removeItem(int index)
{
    if (index < 0)
        return;
    if (index > 0) {
        qWarning() << "remove failed. index " << index << "| PREVIEWITEMMAX" << kPreviewItemMax;
        return;
    }
    if (previewItemList_.isEmpty())
        return;
    PreviewItem* item = previewItemList_[0];
    // multiVisible serves as the mark of an item in use, so a second removal stops here with a
    // warning.
    if (!item->multiVisible()) {
        qWarning() << "index is already remove";
        return;
    }
    item->setDeviceKey(QString());
    item->setMultiVisible(false);
}

void PreviewVM::itemLayerChanged(int index, int selectIndex)
{
    if (index != 0 || previewItemList_.isEmpty()) {
        qWarning() << "index = " << index;
        return;
    }
    PreviewItem* item = previewItemList_[0];
    const int z = item->avDeviceInfo()->previewZ();
    int target = 0;
    switch (selectIndex) {
    case 0: target = z + 1; break;
    case 1: target = z - 1; break;
    case 2:
        // The target is the highest previewZ among the visible items, the moved one included. If
        // it is already on top, the target is its own z and nothing is traded.
        for (PreviewItem* it : previewItemList_) {
            if (it->multiVisible())
                target = std::max(target, it->avDeviceInfo()->previewZ());
        }
        break;
    case 3: target = 0; break;
    default: qWarning() << "selectIndex = " << selectIndex; return;
    }
    // The scene receives the movement code; the target z computed above concerns the previewZ
    // values alone.
    options_.peers->moveSceneItem(item->cameraIndex(), selectIndex);
    itemLaterToZ(index, target);
}

// The caller must pass a valid index, as it is used without a test. itemLayerChanged() passes 0
// after checking that the list isn't empty.
void PreviewVM::itemLaterToZ(int index, int toZ)
{
    PreviewItem* moved = previewItemList_[index];
    qInfo() << "index = " << moved->cameraIndex() << " toZ = " << toZ;
    // Sending back an item at z 0 asks for -1 and ends here with its z unchanged.
    if (toZ < 0 || toZ > kPreviewItemMax - 1) {
        qWarning() << "No need to change.Target Z = " << toZ;
        return;
    }
    int z = moved->avDeviceInfo()->previewZ();
    // Moves one level at a time, trading places so that the others keep their order. With A, B, C
    // at 0, 1, 2, moving A to 2 trades with B, then with C, and leaves B, C, A. A level that no
    // other item holds is passed over without a change.
    while (z != toZ) {
        const int next = z < toZ ? z + 1 : z - 1;
        for (PreviewItem* other : previewItemList_) {
            if (other != moved && other->avDeviceInfo()->previewZ() == next) {
                other->avDeviceInfo()->set_previewZ(z);
                moved->avDeviceInfo()->set_previewZ(next);
                break;
            }
        }
        z = next;
    }
    for (int i = 0; i < previewItemList_.size(); ++i) {
        PreviewItem* it = previewItemList_[i];
        if (it->multiVisible())
            qInfo() << "Index = " << i << "cameraIndex = " << it->cameraIndex()
                    << " z = " << it->avDeviceInfo()->previewZ();
    }
}

bool PreviewVM::isConvexQuadrilateral(QPointF p0, QPointF p1, QPointF p2, QPointF p3) const
{
    return preview_formats::isConvexQuadrilateral(p0, p1, p2, p3);
}

// An active clip wins over a selection in progress when both flags are set.
PreviewVM::AreaClipState PreviewVM::stateOf(const AvDeviceInfo& info)
{
    if (info.areaClip())
        return AreaClipState::Active;
    return info.areaClipSelecting() ? AreaClipState::Selecting : AreaClipState::Off;
}

void PreviewVM::onAvAreaClipStateChanged()
{
    // sender() is null when this is called directly and not through a signal, and the cast gives
    // null for another class; both cases end here.
    auto* info = qobject_cast<AvDeviceInfo*>(sender());
    if (!info)
        return;
    QString key;
    for (PreviewItem* item : previewItemList_) {
        if (item->avDeviceInfoPtr() == info) {
            key = item->deviceKey();
            break;
        }
    }
    // No item shows this record, or the one that does has no key, so the record's own key is used.
    if (key.isEmpty())
        key = info->deviceKey();
    const AreaClipState state = stateOf(*info);
    qInfo().noquote() << QStringLiteral("area clip state changed. deviceKey:%1 state:%2").arg(key).arg(int(state));
    emit sigAreaClipStateChanged(key, state);
}

// A key that no item carries, or an item without a record, gives Off.
PreviewVM::AreaClipState PreviewVM::areaClipState(const QString& deviceKey) const
{
    for (PreviewItem* item : previewItemList_) {
        if (item->deviceKey() == deviceKey && item->avDeviceInfo())
            return stateOf(*item->avDeviceInfo());
    }
    return AreaClipState::Off;
}
