/*
 * Sets up the camera's provider and its single device in the constructor, which either finishes
 * with the device added or aborts the process. After that the object holds no changing state:
 * connects and disconnects are logged, the manufacturer string is the one property answered, and
 * property writes are accepted without effect.
 */
#include "ExtensionProviderSource.h"

#include "VirtualCameraLogger.h"

#include <cstdio>
#include <cstdlib>

using namespace vn::vcam;

namespace {
void log(const QString& message, const char* level = "INFO")
{
    VirtualCameraLogger::write(message, QStringLiteral("provider"), QString::fromLatin1(level));
}
}  // namespace

ExtensionProviderSource::ExtensionProviderSource(SerialQueue* clientQueue,
                                                 ExtensionDeviceSource::Environment environment)
{
    provider_ = std::make_shared<Provider>(this, clientQueue);
    deviceSource_ = ExtensionDeviceSource::create(QString::fromLatin1(kDeviceName), std::move(environment));
    const Error e = provider_->addDevice(deviceSource_->device());
    if (e.ok()) {
        log(QStringLiteral("Virtual camera device added"));
        return;
    }
    const QString text = QStringLiteral("Failed to add device: ") + QString::fromStdString(e.localizedDescription());
    log(text, "ERROR");
    // Abort runs no destructors or exit handlers, so the log is flushed by hand first, and the
    // reason goes to stderr as well.
    VirtualCameraLogger::flush();
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::abort();
}

Error ExtensionProviderSource::connect(const ClientRef&)
{
    log(QStringLiteral("Client connected"));
    return Error::none();
}

void ExtensionProviderSource::disconnect(const ClientRef&)
{
    log(QStringLiteral("Client disconnected"));
}

PropertyNames ExtensionProviderSource::availableProperties()
{
    return {prop::providerManufacturer()};
}

PropertyStates ExtensionProviderSource::providerProperties(const PropertyNames& names)
{
    PropertyStates out;
    // Only requested names are answered; a request without the manufacturer gets an empty result.
    if (names.count(prop::providerManufacturer()))
        out[prop::providerManufacturer()] = {std::string(kManufacturer)};
    return out;
}

Error ExtensionProviderSource::setProviderProperties(const PropertyValues&)
{
    return Error::none();
}
