/*
 * Builds the virtual camera's objects from the bottom up at start-up and takes them down in
 * reverse. Each layer holds a plain pointer to the one below: the video manager to the camera
 * manager, the virtual camera to the video manager. An owner must therefore outlive whatever was
 * built over it, which fixes the order of both halves of the step.
 */
#include "VirtualCameraStartup.h"

#include "CameraExtensionProgram.h"
#include "CoreMediaSinkStream.h"
#include "MacVirtualCamera.h"
#include "VcamClock.h"
#include "VirtualCameraManager.h"
#include "VirtualVideoManager.h"
#include "VnMediaController.h"

#include <QDebug>

namespace vcam_startup {

// Defined here because the header only forward-declares the member types, and unique_ptr needs
// them complete.
Managers::Managers() = default;

Managers::~Managers()
{
    // The video manager's destructor waits for queued reconnects, which still call the camera
    // manager.
    video.reset();
    camera.reset();
    if (clock)
        vn::uninstallOwned(clock);
}

vn::startup::Step cameraExtension(std::unique_ptr<Managers>& managers, std::unique_ptr<MacVirtualCamera>& slot)
{
    // Both halves capture the two owners by reference, so these must outlive the step.
    return {kCameraExtension,
            [&managers, &slot] {
                managers = std::make_unique<Managers>();
                vn::installOwned(managers->clock, std::make_unique<vn::vcam::HostClock>());
                managers->camera = std::make_unique<VirtualCameraManager>(std::make_unique<CoreMediaSinkStream>(),
                                                                          CameraExtensionProgram::createForSession());
                // openDefaults stays unset, so the video manager falls back to the app group's
                // defaults.
                VirtualVideoManager::Environment frames;
                frames.camera = managers->camera.get();
                managers->video = std::make_unique<VirtualVideoManager>(std::move(frames));
                MacVirtualCamera::Environment environment;
                environment.manager = managers->video.get();
                vn::installOwned(slot, std::make_unique<MacVirtualCamera>(std::move(environment)));
                MacVirtualCamera* camera = slot.get();
                VnMediaController::setProgramVirtualCamera(camera);
                camera->installCameraExtension();
                return true;
            },
            [&managers, &slot] {
                // The media controller lets go of its pointer before the camera is destroyed.
                VnMediaController::setProgramVirtualCamera(nullptr);
                vn::uninstallOwned(slot);
                managers.reset();
            }};
}

void closingStopWork()
{
    MacVirtualCamera::Instance()->stopWork();
}

VirtualCameraSettingsPort* settingsPort()
{
    // Borrowed: the owner is the start-up's slot, so callers must not delete it.
    return MacVirtualCamera::Instance();
}

}  // namespace vcam_startup
