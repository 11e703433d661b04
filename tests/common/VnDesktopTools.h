#pragma once

// The desktop tools program tests drive the program with on their Xvfb display: a tool run
// to its end, xdotool's input and ImageMagick's screenshot of the whole screen.

#include "VnTestSupport.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vn::test {

// Runs a tool to its end; true when it exited with 0 within the time.
inline bool runTool(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess q;
    q.start(program, args);
    return finishProcess(q, timeoutMs) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

inline bool xdotool(const QStringList& args)
{
    return runTool("xdotool", args);
}

// A left click at a point of the screen.
inline bool clickAt(QPoint at)
{
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The whole screen, saved at `path`; null when it failed.
inline QImage screenshot(const QString& path)
{
    return runTool("import", {"-window", "root", path}) ? QImage(path) : QImage();
}

}  // namespace vn::test
