#pragma once

#include <QString>

namespace picture_files {

// "[^a-zA-Z0-9_-]" replaced by "_".
QString safeFileName(const QString& name);

// Deletes path only when it names an existing regular file whose canonical path lies
// inside folder; true when it was deleted. Paths come from the user-editable device list.
bool removeInside(const QString& path, const QString& folder);

}  // namespace picture_files
