#pragma once

#include "VnInstalled.h"

#include <QString>
#include <QStringList>

namespace vn::os {

// The desktop's file browser. Implementations: the Linux backend (xdg-open) and a
// recorder for tests. Calls return at once; nothing waits for the browser.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    // Shows a folder; false when the file browser could not be started.
    virtual bool openFolder(const QString& absolutePath) = 0;
    // Shows the folder of a file (with the file selected where the browser can);
    // false when the file browser could not be started.
    virtual bool revealFile(const QString& absoluteFilePath) = 0;

    // The process's backend: the one a test set, else the one the start-up installed (the
    // Linux one, made on the first call when make-on-first-use is on).
    static DesktopShell* instance();
    // Where the start-up installs the one it owns.
    static vn::Installed<DesktopShell>& installed();
    // Not owned; nullptr restores the default backend.
    static void setInstance(DesktopShell* shell);
};

}  // namespace vn::os
