/*
 * Turns output events from the platform audio backend into Qt signals. The constructor subscribes
 * and the destructor unsubscribes, with token_ holding the subscription. Each event reaches the
 * static callback with the listener as clientData. A change of the default output is looked up by
 * name and sent both from the listener and through the global hub; a change of the device list
 * goes to the hub only.
 */
#include "MacSpeakerListener.h"

#include "VnGlobalSignalSlot.h"

#include <QDebug>

using vn::os::audio::OutputEvent;

namespace {
const int kRegistered = qRegisterMetaType<MacSpeakerListener*>();
}

MacSpeakerListener::MacSpeakerListener(QObject* parent) : QObject(parent)
{
    registerListener();
}

MacSpeakerListener::~MacSpeakerListener()
{
    unregisterListener();
}

void MacSpeakerListener::registerListener()
{
    (void)kRegistered;
    // A non-zero token_ means already subscribed, so a second call adds no second listener and no
    // change is announced twice.
    auto backend = vn::os::audio::audioBackend();
    if (!backend || token_ != 0)
        return;
    token_ = backend->addOutputListener([this](OutputEvent e) { audioDeviceChangeCallback({e}, this); });
}

void MacSpeakerListener::unregisterListener()
{
    auto backend = vn::os::audio::audioBackend();
    if (backend && token_ != 0)
        backend->removeOutputListener(token_);
    token_ = 0;
}

int MacSpeakerListener::audioDeviceChangeCallback(const std::vector<OutputEvent>& events, void* clientData)
{
    if (events.empty() || !clientData)
        return 0;
    auto* self = static_cast<MacSpeakerListener*>(clientData);
    for (const auto e : events) {
        if (e == OutputEvent::DefaultOutputChanged) {
            const QString name = getDefaultOutputName();
            // Without a readable name neither signal goes out, so receivers never get an empty
            // one.
            if (!name.isEmpty()) {
                emit self->defaultAudioDeviceChanged(name);
                emit VnGlobalSignalSlot::instance()->systemDefaultSpeakerChanged(name);
            }
        } else if (e == OutputEvent::OutputDevicesChanged) {
            auto backend = vn::os::audio::audioBackend();
            // The count is only for the log: the signal goes out even without a backend, when it
            // reads 0.
            const size_t count = backend ? backend->outputDevices().size() : 0;
            qDebug() << "Current Audio Output device:" << count;
            emit VnGlobalSignalSlot::instance()->sigOutputDeviceCountChanged();
        }
    }
    return 0;
}

QString MacSpeakerListener::getDefaultOutputName()
{
    auto backend = vn::os::audio::audioBackend();
    vn::os::audio::AudioOutputEntry device;
    if (!backend || backend->defaultOutputDevice(device) != 0 || device.uid.empty()) {
        qWarning() << "Failed to get default output device.";
        return {};
    }
    if (device.name.empty()) {
        qWarning() << "Failed to get device name.";
        return {};
    }
    const QString name = QString::fromStdString(device.name);
    qDebug() << "Default audio output device changed to:" << name;
    return name;
}
