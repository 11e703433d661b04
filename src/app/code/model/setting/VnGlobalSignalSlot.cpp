#include "VnGlobalSignalSlot.h"

#include "DesktopShell.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

VnGlobalSignalSlot* makeHub()
{
    return new VnGlobalSignalSlot();
}

constinit vn::Installed<VnGlobalSignalSlot> g_installed{"VnGlobalSignalSlot", &makeHub};

}  // namespace

VnGlobalSignalSlot* VnGlobalSignalSlot::instance()
{
    return g_installed.get();
}

vn::Installed<VnGlobalSignalSlot>& VnGlobalSignalSlot::installed()
{
    return g_installed;
}

VnGlobalSignalSlot::VnGlobalSignalSlot()
{
    qInfo() << "VnGlobalSignalSlot()";
}

VnGlobalSignalSlot::~VnGlobalSignalSlot()
{
    qInfo() << "~VnGlobalSignalSlot()";
}

void VnGlobalSignalSlot::openDesktopPath(QString path)
{
    if (path.isEmpty())
        return;
    const QString normalised = QDir::cleanPath(path);
    const QFileInfo info(normalised);
    if (!info.exists()) {
        qWarning() << "VnGlobalSignalSlot: Path does not exist:" << normalised;
        return;
    }
    vn::os::DesktopShell* shell = vn::os::DesktopShell::instance();
    if (info.isDir()) {
        shell->openFolder(info.absoluteFilePath());
        return;
    }
    if (!info.isFile())
        return;
    const QString nativePath = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    qInfo() << "nativePath = " << nativePath;
    if (!shell->revealFile(nativePath)) {
        qWarning() << "Failed to reveal file in Finder on macOS.";
        shell->openFolder(info.absolutePath());
    }
}

void VnGlobalSignalSlot::requestMainWindowWidthChange(int widthDelta)
{
    emit sigMainWindowWidthChange(widthDelta);
}

void VnGlobalSignalSlot::setSliderManualState(bool isManual, bool isExpanded)
{
    setSliderManualMode(isManual);
    setSliderManualExpanded(isExpanded);
}

void VnGlobalSignalSlot::exitSliderManualMode()
{
    if (!sliderManualMode_)
        return;
    sliderManualMode_ = false;
    emit sliderManualModeChanged(false);
}

void VnGlobalSignalSlot::setActiveMenu(const QString& key)
{
    activeMenu_ = key;
    emit activeMenuChanged(activeMenu_);
}

void VnGlobalSignalSlot::setOBSCanvasResolution(const std::pair<int, int>& resolution)
{
    if (resolution == obsCanvasResolution_)
        return;
    obsCanvasResolution_ = resolution;
    emit OBSCanvasResolutionChanged(obsCanvasResolution_);
}
