/*
 * Decides whether a camera may output and opens, closes or retries its capture accordingly. A
 * change in who uses the camera goes through the gate, checkDeviceCanOuput: a pass opens the
 * capture, a refusal queues a status poll. The result of an open comes back to
 * on_startMediaCapturerDone, which either settles the camera or queues a reopen. The two queues
 * have their own timers and per-camera counters; the counters cap the attempts and return to 0 on
 * success.
 */
#include "PreviewVM.h"
#include "VnGlobalSignalSlot.h"

// Passes only the current camera, and only when it has a preview item and is connected over USB or
// Wi-Fi without its other transport holding it.
bool PreviewVM::checkDeviceCanOuput(quint32 deviceIndex) const
{
    const auto record = options_.peers->findVideoDeviceByIndex(deviceIndex);
    if (!record) {
        qWarning() << "can't find device.";
        return false;
    }
    if (record->deviceIndex() != currentCameraIndex_)
        return false;
    PreviewItem* item = getPreviewItem(deviceIndex);
    if (!item) {
        qWarning() << "previewItem is nullptr." << deviceIndex;
        return false;
    }
    qInfo().noquote() << QStringLiteral("connect sta:%1 tpye:%2 deviceInfo:%3")
                             .arg(int(record->connectedSta()))
                             .arg(int(record->connectedType()))
                             .arg(item->avDeviceInfo()->print());
    if (record->connectedSta() != CONNECTED_STA_CONNECTED)
        return false;
    // The used flag of the opposite link blocks: a camera on USB with isRistUsed set is refused,
    // and so is one on Wi-Fi with isUvcUsed set. Other connection types do not output.
    switch (record->connectedType()) {
    case USB_CONNECTED: return !record->isRistUsed();
    case WIFI_CONNECTED: return !record->isUvcUsed();
    default: return false;
    }
}

void PreviewVM::updateDeviceUsed2PreviewUsed(PreviewItem* item, const std::optional<VideoDeviceInfo>& info)
{
    if (!item || !info) {
        qCritical() << "info or item is nullptr.";
        return;
    }
    AvDeviceInfo* record = item->avDeviceInfoPtr();
    // Combined with the record's own isConnected, so a camera that is not connected never shows as
    // used.
    record->set_isRistUsed(info->isRistUsed() && record->isConnected());
    record->set_isUVCUsed(info->isUvcUsed() && record->isConnected());
}

// Holds network cameras to 1080p at 30 fps when their format is too heavy. Other cameras return at
// once.
void PreviewVM::checkCameraResFps(quint32 deviceIndex)
{
    if (!options_.peers->isNetDevice(deviceIndex))
        return;
    for (PreviewItem* item : previewItemList_) {
        if (item->cameraIndex() != deviceIndex)
            continue;
        const auto size = PushPullParam::resolutionTranslation(item->resolutionList()->select()->name());
        bool ok = false;
        // A fractional name such as "29.97" does not parse as an integer and counts as 0.
        int fps = item->fpsList()->select()->name().toInt(&ok);
        if (!ok)
            fps = 0;
        AvDeviceInfo* record = item->avDeviceInfoPtr();
        const QSize res = record->resolution();
        // A mismatch is only logged; the limit below looks at both sides, so either one can
        // trigger the reset.
        if (size.first != res.width() || size.second != res.height() || float(fps) != record->fps()) {
            qWarning() << "ui != avDeviceInfo";
            qWarning().noquote() << QStringLiteral("ui res:%1x%2 fps:%3").arg(size.first).arg(size.second).arg(fps);
            qWarning().noquote()
                << QStringLiteral("avinfo res:%1x%2 fps:%3").arg(res.width()).arg(res.height()).arg(record->fps());
        }
        // 3840x2160 is reset at any rate and 1920x1080 at 60 fps, while 1920x1080 at 50 or
        // 1280x720 at 60 stays.
        if (size.first > 1920 || (size.first == 1920 && fps == 60) || res.width() > 1920 ||
            (res.width() == 1920 && record->fps() == 60.0f)) {
            qInfo() << "init with 1080P 30fps";
            item->reInit({1920, 1080}, 30);
            jsonDebouncer_->emitImmediately();
        }
    }
}

// The isUsed argument is only logged. The decision rests on the device record looked up by key,
// which carries both used flags.
void PreviewVM::on_DeviceIsUsedChanged(QString deviceKey, bool isUsed)
{
    qInfo() << "deviceKey = " << deviceKey << "| isUsed = " << (isUsed ? "true" : "false");
    for (PreviewItem* item : previewItemList_) {
        if (item->deviceKey() != deviceKey)
            continue;
        const auto record = options_.peers->findVideoDeviceByKey(deviceKey);
        updateDeviceUsed2PreviewUsed(item, record);
        if (!record)
            continue;
        const quint32 index = record->deviceIndex();
        const quint32 countKey = item->cameraIndex();
        if (checkDeviceCanOuput(index)) {
            checkCameraResFps(index);
            emit VnGlobalSignalSlot::instance()->selectedCameraChanged(index, 0);
            cameraUsedRetryTimes_[countKey] = 0;
            cameraUsedRetryList_.removeAll(deviceKey);
            continue;
        }
        // A refused camera is closed only if it is the current one; closing for another camera
        // would concern a capture that is not selected.
        if (index == currentCameraIndex_)
            emit VnGlobalSignalSlot::instance()->selectedCameraChanged(0, index);
        const int count = cameraUsedRetryTimes_.value(countKey, 0);
        // Counts 0 to 59 each queue a poll; at 60 the polling ends until a pass through the gate
        // sets the count back.
        if (count >= kUsedRetryLimit) {
            qWarning().noquote() << QStringLiteral("deviceKey:%1 retry over.%2").arg(deviceKey).arg(count);
            continue;
        }
        cameraUsedRetryList_.append(deviceKey);
        qInfo().noquote() << QStringLiteral("retry deviceKey:%1 times:%2").arg(deviceKey).arg(count);
        cameraUsedRetryTimes_[countKey] = count + 1;
        // A running timer is left alone, so a new entry does not cut short the wait between polls.
        if (!cameraUsedRetryTimer_.isActive())
            cameraUsedRetryTimer_.start(0);
    }
}

// Handles one queued key per tick. It only refreshes the item and asks the camera for its usage;
// opening is left to on_DeviceIsUsedChanged.
void PreviewVM::cameraUsedRetryTimeout()
{
    // An empty queue ends the polling instead of ticking on for nothing.
    if (cameraUsedRetryList_.isEmpty()) {
        cameraUsedRetryTimer_.stop();
        return;
    }
    const QString key = cameraUsedRetryList_.takeFirst();
    for (PreviewItem* item : previewItemList_) {
        if (item->deviceKey() != key)
            continue;
        qInfo().noquote() << QStringLiteral("Do retry deviceKey:%1").arg(key);
        item->refreshClick();
        options_.peers->sendHidFuncUsageSta(key);
        qInfo() << "cameraUsedRetryTimeout: HID poll sent for deviceKey:" << key;
        break;
    }
    cameraUsedRetryTimer_.start(options_.retryMs);
}

// Takes the outcome of an open. Success marks the matching items as output, but a failure does not
// clear the mark, so a failed report for a capture that is already open still counts as open.
void PreviewVM::on_startMediaCapturerDone(bool success, quint32 index)
{
    bool matched = false;
    bool open = false;
    for (PreviewItem* item : previewItemList_) {
        if (item->cameraIndex() != index)
            continue;
        AvDeviceInfo* record = item->avDeviceInfoPtr();
        if (success)
            record->set_isOutPut(true);
        // Emitted by hand so that listeners hear of the outcome even when the value stayed the
        // same.
        emit record->isOutPutChanged(record->isOutPut());
        if (!matched) {
            matched = true;
            open = record->isOutPut();
        }
    }
    if (!matched)
        open = success;
    qInfo().noquote() << QStringLiteral("index:%1 suc:%2 alreadyOpen:%3").arg(index).arg(success).arg(open);
    if (open) {
        cameraOpenRetryTimes_[index] = 0;
        cameraOpenRetryList_.removeAll(index);
        for (PreviewItem* item : previewItemList_) {
            if (item->cameraIndex() != index)
                continue;
            AvDeviceInfo* record = item->avDeviceInfoPtr();
            record->set_isStreamStartFailed(false);
            // The values are unchanged; the signals make listeners handle flip and clip again now
            // that the capture runs. On a record tied by connectAvDeviceInfo they also ask for a
            // save.
            emit record->hFlipChanged(record->hFlip());
            emit record->vFlipChanged(record->vFlip());
            emit record->areaClipChanged(record->areaClip());
        }
        if (const auto device = options_.peers->findVideoDeviceByIndex(index))
            options_.peers->sendGetSdcardRecordSupportVideoParam(device->deviceKey());
        return;
    }
    const int count = cameraOpenRetryTimes_.value(index, 0);
    // The first three failures find counts 0, 1 and 2 and are retried; the fourth finds 3 and
    // marks the stream as failed.
    if (count >= kOpenRetryLimit) {
        qWarning().noquote() << QStringLiteral("index:%1 retry over.%2").arg(index).arg(count);
        // No retry is left: the preview says so and offers its refresh.
        for (PreviewItem* item : previewItemList_)
            if (item->cameraIndex() == index)
                item->avDeviceInfoPtr()->set_isStreamStartFailed(true);
        return;
    }
    qInfo().noquote() << QStringLiteral("retry index:%1 times:%2").arg(index).arg(count);
    cameraOpenRetryTimes_[index] = count + 1;
    cameraOpenRetryList_.append(index);
    if (!cameraOpenRetryTimer_.isActive())
        cameraOpenRetryTimer_.start(0);
}

void PreviewVM::cameraOpenRetryTimeout()
{
    if (cameraOpenRetryList_.isEmpty()) {
        cameraOpenRetryTimer_.stop();
        return;
    }
    const quint32 index = cameraOpenRetryList_.takeFirst();
    // Checked again because the current camera or its connection may have changed since the retry
    // was queued.
    if (index == currentCameraIndex_ && checkDeviceCanOuput(index)) {
        for (PreviewItem* item : previewItemList_) {
            if (item->cameraIndex() == index && item->avDeviceInfo()->userVisible()) {
                qInfo().noquote() << QStringLiteral("Do retry cameraIndex:%1").arg(index);
                checkCameraResFps(index);
                // Close first, then open: the pair restarts the capture of the same camera. A
                // preview the user has hidden is not reopened.
                emit VnGlobalSignalSlot::instance()->selectedCameraChanged(0, index);
                emit VnGlobalSignalSlot::instance()->selectedCameraChanged(index, 0);
                break;
            }
        }
        cameraOpenRetryTimer_.start(options_.retryMs);
        return;
    }
    // Forgetting the count gives the camera its full three retries the next time it is opened.
    cameraOpenRetryTimes_.remove(index);
}
