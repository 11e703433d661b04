#pragma once

#include "DesktopShell.h"

#include <QList>
#include <QPair>

namespace vn::os {

// Test backend: records every call as ("openFolder" | "revealFile", path) and answers
// with the configured results.
class RecordingDesktopShell : public DesktopShell {
public:
    bool openFolder(const QString& absolutePath) override
    {
        calls << qMakePair(QStringLiteral("openFolder"), absolutePath);
        return openFolderResult;
    }
    bool revealFile(const QString& absoluteFilePath) override
    {
        calls << qMakePair(QStringLiteral("revealFile"), absoluteFilePath);
        return revealFileResult;
    }

    QList<QPair<QString, QString>> calls;
    bool openFolderResult = true;
    bool revealFileResult = true;
};

}  // namespace vn::os
