#pragma once

#include <QString>

#include <functional>

class PtzDeviceContext;

// The name of the user's choosing that a camera keeps (its alias): renaming, going back
// to the factory name, and the error text of a save the camera refused. GUI thread only.
class PtzDeviceName {
public:
    struct Events {
        std::function<void(QString)> deviceNameErrorChanged;
    };

    PtzDeviceName(const PtzDeviceContext& context, Events events);
    PtzDeviceName(const PtzDeviceName&) = delete;
    PtzDeviceName& operator=(const PtzDeviceName&) = delete;

    QString deviceNameError() const { return deviceNameError_; }
    void setDeviceNameError(const QString& v);

    void changeCustomDeviceName(QString deviceKey, QString name);
    void resetToFactoryName(QString deviceKey);
    void onSetDeviceAliasResult(QString deviceKey, bool success);

private:
    const PtzDeviceContext& context_;
    Events events_;
    QString deviceNameError_;
};
