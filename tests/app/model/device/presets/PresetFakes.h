#pragma once

// A capture side that writes real pictures on its own thread, and a registry with a
// private configuration folder.

#include "AvDeviceInfo.h"
#include "PresetCaptureSide.h"
#include "VnTestSupport.h"
#include "manage/RegistryFakes.h"

#include <QDir>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

class FakeCaptureSide final : public PresetCaptureSide {
public:
    struct Request {
        quint32 index = 0;
        QString dir;
        QString name;
        QString format;
    };

    void captureScreenshot(quint32 index, const QString& dir, const QString& name, const QString& format) override
    {
        requests.push_back({index, dir, name, format});
    }
    std::shared_ptr<AvDeviceInfo> avDeviceInfo(const QString& deviceKey) override
    {
        return deviceKey == avKey ? av : nullptr;
    }
    QMetaObject::Connection connectScreenshotSaved(QObject* receiver, ScreenshotSlot slot) override
    {
        receiver_ = receiver;
        slot_ = std::move(slot);
        return {};
    }

    // Writes the picture of request i as the AV side would and announces it from its thread.
    QString answer(int i, bool success = true)
    {
        const Request r = requests.at(i);
        const QString path = r.dir + "/" + r.name + ".jpeg";
        QPointer<QObject> receiver = receiver_;
        ScreenshotSlot slot = slot_;
        bool written = false;
        std::thread worker([&] {
            QImage image(48, 32, QImage::Format_RGB32);
            image.fill(QColor(20, 120, 200));
            written = image.save(path, "JPEG");
            const bool ok = success && written;
            QMetaObject::invokeMethod(
                receiver.data(), [slot, index = r.index, ok, path] { slot(index, ok, path); }, Qt::QueuedConnection);
        });
        worker.join();
        EXPECT_TRUE(written) << path.toStdString();
        return path;
    }
    // Announces a saved picture without writing one.
    void announce(quint32 index, bool success, const QString& path)
    {
        ScreenshotSlot slot = slot_;
        QMetaObject::invokeMethod(
            receiver_.data(), [slot, index, success, path] { slot(index, success, path); }, Qt::QueuedConnection);
    }

    std::vector<Request> requests;
    QString avKey;
    std::shared_ptr<AvDeviceInfo> av;

private:
    QPointer<QObject> receiver_;
    ScreenshotSlot slot_;
};

// Sets the device's UVC zoom value in the registry.
inline void setZoom(VideoDeviceManage& reg, const QString& key, qint64 zoom)
{
    VideoDeviceInfo d = *reg.findVideoDeviceByKey(key);
    QHash<FilterParamKey, FilterParam> params = d.uvcParams();
    FilterParam p(FilterParamKey::Zoom);
    p.setVal(zoom);
    params.insert(FilterParamKey::Zoom, p);
    d.setUvcParams(params);
    reg.updateVideoDeviceByKey(key, d);
}
