#pragma once

#include "VnUsbDevice.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// What the colour-grading view model calls in the device layer (the camera's colour
// link and its HID channel) and the reports it follows. GUI thread; reports from other
// threads arrive queued.
class ColorGradingPeers : public QObject {
    Q_OBJECT
public:
    // Colour link of one USB camera; the open outcome arrives as sigOpenResult.
    virtual void openLink(const VnUsbDevice& device) = 0;
    virtual void closeLink() = 0;
    virtual bool isLinkOpen() const = 0;
    virtual int sendSimpleHslSet(const QByteArray& data) = 0;
    virtual int sendSimpleHslGet() = 0;
    virtual int sendCubeSet(const QByteArray& data) = 0;
    virtual int sendReset(quint8 selector) = 0;

    // HID channel.
    virtual std::optional<VnUsbDevice> usbDeviceOf(const QString& deviceKey) = 0;
    virtual void sendSetLut3dMode(const QString& deviceKey, quint8 mode) = 0;
    virtual void sendGetVideoFilterIntensity(const QString& deviceKey) = 0;
    virtual void sendSetVideoFilterIntensity(const QString& deviceKey, quint8 value) = 0;

signals:
    void sigOpenResult(bool ok);
    void sigSimpleHslRecv(QByteArray data);
    void sigResetFactoryResult(QString deviceKey, bool isSuccess, bool isRestart);
    void sigLut3dModeSetResult(QString deviceKey, quint8 code);
    void sigVideoFilterIntensityRecv(QString deviceKey, quint8 val);
    void sigStartOrDone(bool isStart);
};
