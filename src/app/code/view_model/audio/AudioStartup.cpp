/*
 * Ties the audio view model to its users at start-up: one function returns a step that hands
 * microphone mode, volume and delay lookups to the device manager and media controller, the other
 * a table row that publishes the view model to QML.
 */
#include "AudioStartup.h"

#include "AudioVM.h"
#include "AvDeviceManager.h"
#include "VnMediaController.h"

#include <QQmlContext>

namespace audio_vm {

vn::startup::Step binding()
{
    return {kAudioModel, [] {
                AvDeviceManager::setAudioModelBinder([](AvDeviceManager* av) {
                    AudioVM& vm = AudioVM::Instance();
                    av->setMicModeLookup([&vm](quint32 micIndex) { return vm.micMode(micIndex); });
                    // UniqueConnection keeps a repeated binding of the same manager from
                    // delivering each change twice.
                    QObject::connect(&vm, &AudioVM::micModeChanged, av, &AvDeviceManager::onMicModeChanged,
                                     Qt::UniqueConnection);
                });
                VnMediaController::setProgramMicLookups(
                    [](quint32 micIndex) { return AudioVM::Instance().getMicVolume(micIndex); },
                    [](quint32 micIndex) { return AudioVM::Instance().getMicDelay(micIndex); });
                return true;
            }};
}

vn::startup::QmlEntries rows()
{
    return {{vn::startup::qmlRow(13),
             [](QQmlContext* root) { root->setContextProperty(QStringLiteral("audioVM"), &AudioVM::Instance()); },
             {}}};
}

}  // namespace audio_vm
