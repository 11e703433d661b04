/*
 * Picks the process's file browser backend and implements the Linux one, which hands a folder to a
 * detached program. A shell set through setInstance wins over the installed one, and setting
 * nullptr brings that back.
 */
#include "DesktopShell.h"

#include "LinuxDesktopShell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <atomic>

namespace vn::os {

namespace {

std::atomic<DesktopShell*> g_override{nullptr};

DesktopShell* makeLinuxShell()
{
    return new LinuxDesktopShell();
}

constinit vn::Installed<DesktopShell> g_installed{"DesktopShell", &makeLinuxShell};

}  // namespace

DesktopShell* DesktopShell::instance()
{
    if (DesktopShell* s = g_override.load())
        return s;
    return g_installed.get();
}

vn::Installed<DesktopShell>& DesktopShell::installed()
{
    return g_installed;
}

void DesktopShell::setInstance(DesktopShell* shell)
{
    g_override.store(shell);
}

LinuxDesktopShell::LinuxDesktopShell(QString program) : program_(std::move(program)) {}

bool LinuxDesktopShell::openFolder(const QString& absolutePath)
{
    // A path, never a URL: xdg-open treats it as a local file whatever it contains.
    return QProcess::startDetached(program_, {QDir::cleanPath(absolutePath)});
}

bool LinuxDesktopShell::revealFile(const QString& absoluteFilePath)
{
    // For /a/b/c.txt this passes /a/b. True means that the program was started, not that a window
    // opened.
    return QProcess::startDetached(program_, {QFileInfo(absoluteFilePath).absolutePath()});
}

}  // namespace vn::os
