/*
 * Builds the start-up steps that join the audio model to the AV layer, the media controller and
 * QML. binding() only registers callbacks, model() makes the object and keeps it in the caller's
 * slot, and rows() exposes it to QML. The callbacks look the model up when they run, so binding()
 * does not need it to exist yet.
 */
#include "AudioStartup.h"

#include "AudioVM.h"
#include "AvDeviceManager.h"
#include "InstalledStep.h"
#include "UsbDeviceManager.h"
#include "VnMediaController.h"

#include <QQmlContext>

#include <algorithm>

namespace audio_vm {

vn::startup::Step binding()
{
    return {kAudioModel, [] {
                AvDeviceManager::setAudioModelBinder([](AvDeviceManager* av) {
                    AudioVM& vm = AudioVM::Instance();
                    // Asked through the slot: the model goes before the AV device manager.
                    av->setMicModeLookup([](quint32 micIndex) -> std::optional<MicPickupMode> {
                        AudioVM* model = AudioVM::installed().get();
                        return model ? model->micMode(micIndex) : std::nullopt;
                    });
                    av->setThirdPartyMicCheck([](quint32 micIndex) {
                        UsbDeviceManager* usb = UsbDeviceManager::instance();
                        if (!usb)
                            return false;
                        const QList<VnMicDevice> mics = usb->get3rdMicDevices();
                        // With microphones 3 and 7 listed, index 7 answers true and 5 false; an
                        // empty list answers false.
                        return std::any_of(mics.begin(), mics.end(),
                                           [micIndex](const VnMicDevice& m) { return m.index == micIndex; });
                    });
                    // Unique, so binding the same pair again adds no second connection and a mode
                    // change still arrives once.
                    QObject::connect(&vm, &AudioVM::micModeChanged, av, &AvDeviceManager::onMicModeChanged,
                                     Qt::UniqueConnection);
                });
                VnMediaController::setProgramMicLookups(
                    [](quint32 micIndex) { return AudioVM::Instance().getMicVolume(micIndex); },
                    [](quint32 micIndex) { return AudioVM::Instance().getMicDelay(micIndex); });
                return true;
            }};
}

vn::startup::Step model(std::unique_ptr<AudioVM>& slot)
{
    return vn::startup::installedStep(kAudioModelObject, slot, [] { return AudioVM::createForProgram(); });
}

vn::startup::QmlEntries rows()
{
    // A context property takes no ownership, so the model must outlive its use from QML.
    return {{vn::startup::qmlRow(13),
             [](QQmlContext* root) { root->setContextProperty(QStringLiteral("audioVM"), &AudioVM::Instance()); },
             {}}};
}

}  // namespace audio_vm
