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

AudioVM::Neighbours AudioVM::programNeighbours()
{
    Neighbours n;
    n.configuredDevices = [] { return VideoDeviceManage::Instance()->getAllConfiguredDevices(); };
    n.thirdPartyMics = [] {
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
        return std::make_pair(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs());
    };
    n.usesVntp = [](quint32 index) { return WirelessTransport::usesVntp(index); };
    n.configDir = FileStoreManager::getConfigPath();
    return n;
}

AudioVM& AudioVM::Instance()
{
    static AudioVM* vm = [] {
        auto* model = new AudioVM(programNeighbours());
        VideoDeviceManage* registry = VideoDeviceManage::Instance();
        connect(registry, &VideoDeviceManage::sigDeviceConnectedTypeChanged, model,
                &AudioVM::on_DeviceConnectedTypeChanged);
        connect(registry, &VideoDeviceManage::sigDeviceConnectedStaChanged, model,
                &AudioVM::on_DeviceConnectedStaChanged);
        connect(LanguageManagerV2::getInstance(), &LanguageManagerV2::languageChanged, model,
                &AudioVM::retranslateOptions);
        if (UsbDeviceManager* usb = UsbDeviceManager::instance()) {
            connect(usb, &UsbDeviceManager::micDeviceListChanged, model, &AudioVM::on_micDeviceListChanged);
            connect(usb, &UsbDeviceManager::firstMicEnumDone, model, &AudioVM::on_firstMicEnumDone,
                    Qt::SingleShotConnection);
        }
        connect(VnGlobalSignalSlot::instance(), &VnGlobalSignalSlot::macMonitorUnavailableChanged, model,
                &AudioVM::setMonitorUnavailable);
        // The AV layer may be under construction now: its capture answers wait one turn.
        QTimer::singleShot(0, model, [model] { model->connectCaptureAnswers(AvDeviceManager::instance()); });
        return model;
    }();
    return *vm;
}
