/*
 * Supplies the audio model with its real collaborators and its process-wide slot.
 * programNeighbours() turns the program's singletons into callbacks, createForProgram() builds a
 * model over them and connects outside signals to it, and Instance() reads the slot, whose factory
 * is makeModel(). The callbacks look their singletons up when called, not when the table is
 * filled.
 */
#include "AudioVM.h"
#include "AvDeviceManager.h"
#include "FileStoreManager.h"
#include "LanguageManagerV2.h"
#include "NetDeviceManager.h"
#include "UsbDeviceManager.h"
#include "VideoDeviceManage.h"
#include "VnGlobalSignalSlot.h"
#include "WirelessTransport.h"

#include <QMediaDevices>
#include <QTimer>

#include <cassert>

AudioVM::Neighbours AudioVM::programNeighbours()
{
    Neighbours n;
    n.configuredDevices = [] { return VideoDeviceManage::Instance()->getAllConfiguredDevices(); };
    n.thirdPartyMics = [] {
        // Without a USB manager the answer is an empty list, so the caller needs no null check.
        UsbDeviceManager* usb = UsbDeviceManager::instance();
        return usb ? usb->get3rdMicDevices() : QList<VnMicDevice>{};
    };
    n.netDeviceKnown = [](quint32 index) {
        NetDeviceManager* net = NetDeviceManager::instance();
        return net && net->getNetDevice(index) != nullptr;
    };
    // The AV layer is reached only after its construction, which builds this model.
    n.setInputVolumePercent = [](quint32 mic, double percent) {
        AvDeviceManager::instance()->setInputVolumePercent(mic, percent);
    };
    n.setAudioDelay = [](quint32 mic, double seconds) { AvDeviceManager::instance()->setAudioDelay(mic, seconds); };
    n.enableMonitoring = [](bool on) { AvDeviceManager::instance()->enableMonitoring(on); };
    n.setOutputVolumePercent = [](double percent) { AvDeviceManager::instance()->setOutputVolumePercent(percent); };
    n.speakerChanged = [](const QAudioDevice& device) { emit VnGlobalSignalSlot::instance()->speakerChanged(device); };
    n.enumerateOutputs = [] {
        // Captures nothing, so the pool thread that runs it touches no model state.
        return std::make_pair(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs());
    };
    n.usesVntp = [](quint32 index) { return WirelessTransport::usesVntp(index); };
    n.configDir = FileStoreManager::getConfigPath();
    return n;
}

namespace {

AudioVM* makeModel()
{
    return AudioVM::createForProgram().release();
}

constinit vn::Installed<AudioVM> g_installed{"AudioVM", &makeModel};

}  // namespace

AudioVM& AudioVM::Instance()
{
    AudioVM* vm = g_installed.get();
    // Precondition: the slot yields a model. Code that may run after the model is gone asks
    // installed().get() and tests for null instead.
    assert(vm);
    return *vm;
}

vn::Installed<AudioVM>& AudioVM::installed()
{
    return g_installed;
}

std::unique_ptr<AudioVM> AudioVM::createForProgram()
{
    auto model = std::make_unique<AudioVM>(programNeighbours());
    // Returning the unique_ptr moves only the pointer, not the object, so this address stays good
    // for the connections and the timer below. The model is their receiver or context, so Qt drops
    // them when it is destroyed.
    AudioVM* vm = model.get();
    VideoDeviceManage* registry = VideoDeviceManage::Instance();
    connect(registry, &VideoDeviceManage::sigDeviceConnectedTypeChanged, vm, &AudioVM::on_DeviceConnectedTypeChanged);
    connect(registry, &VideoDeviceManage::sigDeviceConnectedStaChanged, vm, &AudioVM::on_DeviceConnectedStaChanged);
    connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, vm, &AudioVM::retranslateOptions);
    if (UsbDeviceManager* usb = UsbDeviceManager::instance()) {
        connect(usb, &UsbDeviceManager::micDeviceListChanged, vm, &AudioVM::on_micDeviceListChanged);
        // Single-shot: Qt drops the connection at the first emission, so it runs the slot at most
        // once.
        connect(usb, &UsbDeviceManager::firstMicEnumDone, vm, &AudioVM::on_firstMicEnumDone, Qt::SingleShotConnection);
    }
    connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::macMonitorUnavailableChanged, vm,
            &AudioVM::setMonitorUnavailable);
    // The AV layer is made after the model: its capture answers wait one turn.
    QTimer::singleShot(0, vm, [vm] { vm->connectCaptureAnswers(AvDeviceManager::instance()); });
    return model;
}
