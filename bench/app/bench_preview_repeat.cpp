// What a paint pass of the canvas preview costs when it shows a new frame, and when it
// shows the same frame again (as the repaint pump does between new frames), on the
// renderer at hand (llvmpipe under Xvfb).
//
// One window of the given size holds the canvas item over a running libobs (a canvas of
// one colour source). Phases of SECONDS each, in this order:
//   idle     publishing paused, nothing repainted: libobs's canvas alone;
//   new      frames flow, the item's own pump repaints;
//   repeat   publishing paused, the item and the window repainted RATE times a second:
//            every pass repeats the shown frame and the window renders it whole;
//   idle     again; the idle rate is the mean of both.
// Per phase: paint passes, new frames shown, the process's cores, those of Qt's render
// thread and of Mesa's llvmpipe threads. Then the CPU a paint pass costs above idle, for a
// new frame and for a repeated one (process, render thread).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=xcb_egl
//     build/default/bench/bin/bench_preview_repeat [width height [seconds [rate]]]
// Defaults: 1440 x 760 (the program's preview item), 8 s, 30 repaints a second.
#include "CanvasPreviewItemMac.h"
#include "ObsCompat.h"
#include "VnOBSApp.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <obs.h>
#include <unistd.h>

namespace {

struct Cpu {
    double processMs = 0;
    double qsgMs = 0;
    double llvmpipeMs = 0;
};

double processMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Cpu sampleCpu()
{
    Cpu c;
    c.processMs = processMs();
    const double tickMs = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            continue;
        const double ms = double(f[11].toLongLong() + f[12].toLongLong()) * tickMs;
        if (name == "QSGRenderThread")
            c.qsgMs += ms;
        else if (name.startsWith("llvmpipe-"))
            c.llvmpipeMs += ms;
    }
    return c;
}

struct Phase {
    const char* name = "";
    double seconds = 0;
    int paints = 0;
    qint64 shown = 0;
    Cpu cpu;
};

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const int width = argc > 2 ? atoi(argv[1]) : 1440;
    const int height = argc > 2 ? atoi(argv[2]) : 760;
    const int seconds = argc > 3 ? atoi(argv[3]) : 8;
    const int rate = argc > 4 ? atoi(argv[4]) : 30;

    vn::test::PrivateHome home;
    VnOBSApp obsApp;
    QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant::fromValue(&obsApp));
    obsApp.initBeforeUI();
    if (!obsApp.initAfterUI()) {
        std::fprintf(stderr, "libobs did not start\n");
        return 1;
    }
    obs_video_info ovi{};
    obs_get_video_info(&ovi);
    obs_data_t* s = obs_data_create();
    obs_data_set_int(s, "color", 0xFF996633);
    obs_data_set_int(s, "width", ovi.base_width);
    obs_data_set_int(s, "height", ovi.base_height);
    const char* id = vn::obs::latestInputTypeId("color_source");
    obs_source_t* colour = obs_source_create(id ? id : "color_source", "canvas colour", s, nullptr);
    obs_data_release(s);
    if (OBSScene scene = obsApp.GetCurrentScene(); colour && scene)
        obs_scene_add(scene, colour);

    int status = 0;
    {
        QQuickWindow window;
        window.resize(width, height);
        window.show();
        auto* item = new CanvasPreviewItemMac();
        item->setParent(window.contentItem());
        item->setSize(QSizeF(width, height));
        item->setParentItem(window.contentItem());
        obsApp.setCanvasPreviewItem(item);
        item->notifyObsInitComplete();
        waitMs(3000);  // start-up and first frames

        QTimer repaint;
        repaint.setTimerType(Qt::PreciseTimer);
        QObject::connect(&repaint, &QTimer::timeout, item, [item, &window] {
            item->update();
            window.update();
        });
        auto run = [&](const char* name, bool publish, bool repaintAtRate) {
            Phase p;
            p.name = name;
            item->setFramePublishPaused(!publish);
            waitMs(1000);  // the pump settles
            if (repaintAtRate)
                repaint.start(1000 / rate);
            const Cpu a = sampleCpu();
            const int paints = item->paintCount();
            const qint64 shown = item->shownSeq();
            QElapsedTimer t;
            t.start();
            waitMs(seconds * 1000);
            const Cpu b = sampleCpu();
            p.seconds = double(t.elapsed()) / 1000.0;
            p.paints = item->paintCount() - paints;
            p.shown = item->shownSeq() - shown;
            p.cpu = {b.processMs - a.processMs, b.qsgMs - a.qsgMs, b.llvmpipeMs - a.llvmpipeMs};
            repaint.stop();
            return p;
        };
        const Phase phases[] = {run("idle", false, false), run("new", true, false), run("repeat", false, true),
                                run("idle", false, false)};
        QFile load(QStringLiteral("/proc/loadavg"));
        std::printf("load %s", load.open(QIODevice::ReadOnly) ? load.readAll().constData() : "?\n");
        std::printf("window %dx%d, canvas %ux%u at %.1f fps, %d s phases\n", width, height, ovi.base_width,
                    ovi.base_height, double(ovi.fps_num) / ovi.fps_den, seconds);
        std::printf("%-7s %7s %7s %7s %7s %9s %9s\n", "phase", "seconds", "paints", "new", "cores", "qsg", "llvmpipe");
        for (const Phase& p : phases)
            std::printf("%-7s %7.2f %7d %7lld %7.2f %9.2f %9.2f\n", p.name, p.seconds, p.paints,
                        static_cast<long long>(p.shown), p.cpu.processMs / p.seconds / 1000.0,
                        p.cpu.qsgMs / p.seconds / 1000.0, p.cpu.llvmpipeMs / p.seconds / 1000.0);
        const double idleRate =
            (phases[0].cpu.processMs / phases[0].seconds + phases[3].cpu.processMs / phases[3].seconds) / 2;
        const double idleQsg = (phases[0].cpu.qsgMs / phases[0].seconds + phases[3].cpu.qsgMs / phases[3].seconds) / 2;
        const double idleGl =
            (phases[0].cpu.llvmpipeMs / phases[0].seconds + phases[3].cpu.llvmpipeMs / phases[3].seconds) / 2;
        for (const Phase* p : {&phases[1], &phases[2]}) {
            if (p->paints <= 0) {
                std::printf("%s: no paint pass\n", p->name);
                status = 1;
                continue;
            }
            std::printf("%s frame: %.2f ms CPU per paint pass above idle (render thread %.2f ms, llvmpipe %.2f ms), "
                        "%d passes, %lld new\n",
                        p->name, (p->cpu.processMs - idleRate * p->seconds) / p->paints,
                        (p->cpu.qsgMs - idleQsg * p->seconds) / p->paints,
                        (p->cpu.llvmpipeMs - idleGl * p->seconds) / p->paints, p->paints,
                        static_cast<long long>(p->shown));
        }
        item->shutdownObsSide();
        obsApp.setCanvasPreviewItem(nullptr);
        delete item;
    }
    if (colour)
        obs_source_release(colour);
    base_set_log_handler(nullptr, nullptr);
    QCoreApplication::instance()->setProperty("VnOBSAppPtr", QVariant());
    return status;
}
