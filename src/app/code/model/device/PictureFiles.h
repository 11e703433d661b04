#pragma once

#include <QString>

namespace picture_files {

// "[^a-zA-Z0-9_-]" replaced by "_".
QString safeFileName(const QString& name);

// Deletes path only when it names an existing regular file whose canonical path lies
// inside folder; true when it was deleted. Paths come from the user-editable device list.
bool removeInside(const QString& path, const QString& folder);

// A saved picture that is no longer wanted: an existing file is removed through
// removeInside, logged under owner ("[Name]") whether it went or was kept.
void dropPicture(const QString& path, const QString& folder, const char* owner);

}  // namespace picture_files
