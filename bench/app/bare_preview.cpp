// A bare Qt Quick window with a VideoOutput fed by the simulated camera's generated
// picture, read and decoded by FFmpeg on a thread of its own: the reference for the
// start-up bench. Prints, with milliseconds since the epoch:
//   shown <ms>            the window's first expose
//   first-frame <ms>      the first swap after a camera frame reached the sink
//   slow <ms> <took> <receiver> <event>   a GUI-thread event of 50 ms or more
//   frames <ms> <swaps> <shown>   every second, since the start: swaps, and swaps that
//                         followed a new camera frame in the sink
// Arguments: width height fps [window-width window-height [fill]] (default 1920 1080 30 1440
// 760 fit). fill "stretch" stretches the picture over the whole window, as the program's
// preview item does; otherwise it is fitted inside it (VideoOutput's default).
#include "VnCaptureInput.h"
#include "VnSimCaptureInput.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Wall-clock time rather than a counter of this process, so the lines can be matched with times
// another process noted, such as the moment it launched this one.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void say(const char* what, qint64 ms)
{
    std::printf("%s %lld\n", what, static_cast<long long>(ms));
    // Output to a pipe is fully buffered, so without the flush a reader would get the lines late
    // or lose them if the process is killed.
    std::fflush(stdout);
}

class App : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    // Times the delivery of one event. Time spent in nested deliveries counts for the outer event
    // too, so one slow handler can produce several lines, the innermost first.
    bool notify(QObject* receiver, QEvent* event) override
    {
        // Name and type are read before the delivery because handling the event may destroy the
        // receiver.
        const char* name = receiver ? receiver->metaObject()->className() : "null";
        const int type = event ? int(event->type()) : -1;
        QElapsedTimer t;
        t.start();
        const bool r = QGuiApplication::notify(receiver, event);
        const qint64 took = t.elapsed();
        // Qt also calls notify() on other threads that deliver events; thread() is the one the
        // application object lives in, the GUI thread.
        if (took >= 50 && QThread::currentThread() == thread()) {
            // valueToKey gives null for a type without a name in the enum, such as a user event,
            // which is then printed as "?".
            const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            std::printf("slow %lld %lld %s %s\n", static_cast<long long>(nowMs()), static_cast<long long>(took), name,
                        typeName ? typeName : "?");
            std::fflush(stdout);
        }
        return r;
    }
};

// Reads the input and hands each decoded NV12 picture to the sink until stopped.
void feed(const vn::os::capture::CaptureInput& in, QVideoSink* sink, QObject* gui, std::atomic<bool>& stop,
          std::atomic<bool>& delivered, std::atomic<bool>& fresh)
{
    AVDictionary* options = nullptr;
    for (const auto& [k, v] : in.options)
        av_dict_set(&options, k.c_str(), v.c_str(), 0);
    AVFormatContext* fmt = nullptr;
    // On failure FFmpeg frees the context itself and sets fmt to null, so the early return has
    // just the options left to free.
    if (avformat_open_input(&fmt, in.url.c_str(), av_find_input_format(in.format.c_str()), &options) < 0) {
        std::fprintf(stderr, "cannot open %s\n", in.url.c_str());
        av_dict_free(&options);
        return;
    }
    // Opening leaves the options that nobody took in the dictionary, so it needs freeing after a
    // success as well.
    av_dict_free(&options);
    avformat_find_stream_info(fmt, nullptr);
    const AVCodecParameters* par = fmt->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, par);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The stop flag is looked at once per packet, so ending can wait for a read in progress. End
    // of stream or a read error also ends the loop, and the window then stays on its last picture.
    while (!stop.load() && av_read_frame(fmt, pkt) >= 0) {
        if (avcodec_send_packet(dec, pkt) == 0) {
            // One packet may yield no picture or several, so the decoder is drained until it asks
            // for more input.
            while (avcodec_receive_frame(dec, frame) == 0) {
                if (frame->format != AV_PIX_FMT_NV12)
                    continue;
                QVideoFrame out(QVideoFrameFormat(QSize(frame->width, frame->height), QVideoFrameFormat::Format_NV12));
                if (out.map(QVideoFrame::WriteOnly)) {
                    for (int plane = 0; plane < 2; ++plane) {
                        // NV12 has a full-height luma plane and a half-height plane of interleaved
                        // chroma: 1080 rows, then 540 rows of the same byte width.
                        const int rows = plane == 0 ? frame->height : frame->height / 2;
                        // The two buffers may pad their rows differently. Copying the smaller
                        // stride stays inside both: with strides of 1984 and 1920 bytes, 1920 are
                        // copied and each side still steps by its own stride.
                        const int bytes = std::min(out.bytesPerLine(plane), frame->linesize[plane]);
                        for (int y = 0; y < rows; ++y)
                            std::memcpy(out.bits(plane) + y * out.bytesPerLine(plane),
                                        frame->data[plane] + y * frame->linesize[plane], size_t(bytes));
                    }
                    out.unmap();
                    // The sink is set on the GUI thread, so the picture is posted there. The
                    // lambda holds its own QVideoFrame, which shares the pixels and keeps them
                    // alive after this iteration's variable is gone.
                    QMetaObject::invokeMethod(
                        gui,
                        [sink, out, &delivered, &fresh] {
                            sink->setVideoFrame(out);
                            // Both flags are raised after the sink has the picture, so a swap that
                            // sees them comes after the hand-over. This one stays true for good,
                            // while fresh is cleared by the swap that counts it.
                            delivered.store(true);
                            fresh.store(true);
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        av_packet_unref(pkt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
}

}  // namespace

int main(int argc, char** argv)
{
    // Taken before the application object exists, so that the cost of starting Qt falls between
    // this time and "shown".
    const qint64 launched = nowMs();
    // The platform plugin reads this while App is constructed, so it has to be set before that. A
    // value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    App app(argc, argv);
    const int width = argc > 1 ? std::atoi(argv[1]) : 1920;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1080;
    const int fps = argc > 3 ? std::atoi(argv[3]) : 30;
    // The window size is taken as a pair: with four arguments the fourth is ignored and the window
    // stays 1440 x 760.
    const int windowWidth = argc > 5 ? std::atoi(argv[4]) : 1440;
    const int windowHeight = argc > 5 ? std::atoi(argv[5]) : 760;
    say("launched", launched);

    avdevice_register_all();
    vn::os::capture::SimCaptureInputBackend backend;
    backend.addCamera("bench-camera");
    const auto input = backend.videoInput("bench-camera", width, height, fps);
    if (!input)
        return 2;

    const bool stretch = argc > 6 && std::strcmp(argv[6], "stretch") == 0;
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(QByteArray("import QtQuick\nimport QtMultimedia\n"
                                 "Rectangle { color: 'black'\n"
                                 "  VideoOutput { objectName: 'out'; anchors.fill: parent; fillMode: ") +
                          (stretch ? "VideoOutput.Stretch" : "VideoOutput.PreserveAspectFit") + " } }\n",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 3;
    }
    view.setContent(QUrl(), &component, root);
    auto* output = root->findChild<QObject*>(QStringLiteral("out"));
    // The sink belongs to the VideoOutput and is merely borrowed here, so the reader thread must
    // end before the view goes.
    auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
    if (!sink)
        return 3;
    // Swaps come from the render thread.
    std::atomic<bool> shownSaid{false};
    // This slot and the first swap both try to report the window; exchange() lets whichever comes
    // first print the line, once.
    QObject::connect(&view, &QWindow::visibleChanged, &view, [&] {
        if (view.isExposed() && !shownSaid.exchange(true))
            say("shown", nowMs());
    });
    std::atomic<bool> delivered{false};
    std::atomic<bool> fresh{false};
    std::atomic<bool> firstSaid{false};
    std::atomic<long long> swaps{0};
    std::atomic<long long> shown{0};
    // A direct connection runs this on the thread that emits the signal, so a busy GUI thread
    // can't delay the times. That is why the state it shares with the GUI thread is atomic.
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            if (!shownSaid.exchange(true))
                say("shown", nowMs());
            if (delivered.load() && !firstSaid.exchange(true))
                say("first-frame", nowMs());
            ++swaps;
            // Clearing the flag counts a picture at its first swap and not at repeats: 60 swaps a
            // second over a 30 fps camera add about 30. Two pictures arriving between swaps count
            // as one.
            if (fresh.exchange(false))
                ++shown;
        },
        Qt::DirectConnection);
    view.resize(windowWidth, windowHeight);
    view.show();

    QTimer counts;
    QObject::connect(&counts, &QTimer::timeout, &view, [&] {
        // Running totals, so the rate over a second is the difference between two successive
        // lines.
        std::printf("frames %lld %lld %lld\n", static_cast<long long>(nowMs()), swaps.load(), shown.load());
        std::fflush(stdout);
    });
    counts.start(1000);

    std::atomic<bool> stop{false};
    // Opening the camera and decoding run beside the window's start and don't hold up the GUI
    // thread.
    std::thread reader([&] { feed(*input, sink, &view, stop, delivered, fresh); });
    const int rc = app.exec();
    // The thread uses the input, the sink and these flags by reference or pointer, so it is joined
    // before main's locals are destroyed.
    stop.store(true);
    reader.join();
    return rc;
}
