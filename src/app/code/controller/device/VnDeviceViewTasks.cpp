// The HID update queue and the image-parameter task thread of the device view.
#include "VnDeviceViewTasks.h"

#include "VnDeviceViewController.h"

VnDeviceViewTasks::VnDeviceViewTasks(VnDeviceViewController& front) : front_(front), gui_(front) {}

void VnDeviceViewTasks::enqueueUvcTask(std::function<void()> task)
{
    if (!uvcTaskPool_)
        uvcTaskPool_ = std::make_unique<VnTaskWorker>(1);
    uvcTaskPool_->post(std::move(task));
}

void VnDeviceViewTasks::waitForUvcTasks()
{
    if (uvcTaskPool_)
        uvcTaskPool_->waitForIdle();
}

void VnDeviceViewTasks::postResetComplete(int type)
{
    postToGui([this, type] { emit front_.sigResetComplete(VnDeviceViewController::ResetType(type)); });
}
