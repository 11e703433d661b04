#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The virtual camera's log folder inside the shared app-group folder, and the "vcam"
// link to it inside the application's log folder. GUI thread.

// The app-group log folder ("<group container>/Logs/vcam"), or "" when there is no
// group container.
QString vcamAppGroupLogDirectory();
// True when "vcam" in logDir is, on return, a link to the app-group log folder.
bool ensureVcamLogDirectoryLink(const QString& logDir);

namespace vcam_log_link {
// The group container: the data folder named by the build's app-group identifier.
// A set value replaces it ("" = no container); nullopt restores the default.
void setGroupContainerOverride(std::optional<QString> container);
QString groupContainer();
// The link step with the folder and the clock given.
bool ensureLink(const QString& logDir, const QString& groupLogDir, qint64 nowMs);
}  // namespace vcam_log_link
