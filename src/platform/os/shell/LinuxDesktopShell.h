#pragma once

#include "DesktopShell.h"

namespace vn::os {

// xdg-open, started detached. A file is revealed by opening its folder: xdg-open has
// no way to select an item.
class LinuxDesktopShell : public DesktopShell {
public:
    explicit LinuxDesktopShell(QString program = QStringLiteral("xdg-open"));

    bool openFolder(const QString& absolutePath) override;
    bool revealFile(const QString& absoluteFilePath) override;

private:
    QString program_;
};

}  // namespace vn::os
