#include "CoreMediaSinkStream.h"

#include "FileStoreManager.h"
#include "VcamSocket.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace vn::vcam;

namespace {

// Full-queue sink-log lines of this process; at most five are written.
std::atomic<int64_t> fullQueueLogs{0};

std::string name4(std::string_view literal)
{
    return propertyName({CoreMediaSinkStream::fourCharCode(literal), CoreMediaSinkStream::fourCharCode("glob"), 0});
}

std::string textOf(const std::optional<PropertyState>& s)
{
    if (!s)
        return {};
    if (const auto* t = std::get_if<std::string>(&s->value))
        return *t;
    return {};
}

}  // namespace

CoreMediaSinkStream::CoreMediaSinkStream(Environment environment) : env_(std::move(environment))
{
    if (!env_.connect)
        env_.connect = [] { return connectToService(wire::Role::SinkClient); };
    if (!env_.openDefaults)
        env_.openDefaults = [] { return GroupDefaults::open(); };
    if (!env_.clock)
        env_.clock = &HostClock::instance();
    if (!env_.sleep)
        env_.sleep = [](uint64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); };
}

CoreMediaSinkStream::CoreMediaSinkStream() : CoreMediaSinkStream(Environment()) {}

CoreMediaSinkStream::~CoreMediaSinkStream() = default;

uint32_t CoreMediaSinkStream::fourCharCode(std::string_view literal)
{
    if (literal.size() != 4)
        return 0x3F3F3F3Fu;  // '????'
    uint32_t code = 0;
    for (char c : literal)
        code = (code << 8) | uint8_t(c);
    return code;
}

bool CoreMediaSinkStream::justAnswerStreams(const std::string& answer)
{
    if (answer.rfind("sc=", 0) != 0)
        return false;
    const std::string rest = answer.substr(3);
    if (rest.empty())
        return false;
    bool ok = false;
    const qlonglong n = QString::fromStdString(rest).toLongLong(&ok, 10);
    return ok && n > 0;
}

int64_t CoreMediaSinkStream::fullQueueLogCount()
{
    return fullQueueLogs.load();
}

uint64_t CoreMediaSinkStream::nowNs() const
{
    return env_.clock->nowNs();
}

void CoreMediaSinkStream::sinkLog(const QString& message)
{
    if (sinkLogPath_.isEmpty())
        sinkLogPath_ = env_.sinkLogPath.isEmpty() ? FileStoreManager::getLogPath() + QStringLiteral("vcam_sink.log")
                                                  : env_.sinkLogPath;
    QFile f(sinkLogPath_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line =
        QStringLiteral("[%1] %2\n").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")), message);
    f.write(line.toUtf8());
}

std::optional<DeviceInfo> CoreMediaSinkStream::findDevice(const std::shared_ptr<Connection>& c)
{
    if (!c)
        return std::nullopt;
    for (auto& d : c->devices())
        if (d.name.find(kDeviceName) != std::string::npos)
            return d;
    return std::nullopt;
}

bool CoreMediaSinkStream::isInstalled()
{
    return findDevice(env_.connect()).has_value();
}

CoreMediaSinkStream::StreamChoice CoreMediaSinkStream::chooseStreams(const std::vector<StreamInfo>& streams)
{
    StreamChoice choice;
    if (streams.empty())
        return choice;
    std::vector<size_t> single;
    for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i].formats.size() == 1)
            single.push_back(i);
    if (single.size() == 1) {
        choice.sink = single.front();
    } else {
        for (size_t i = 0; i < streams.size() && !choice.sink; ++i)
            if (streams[i].direction == Direction::Sink) {
                choice.sink = i;
                choice.rule = "direction";
            }
        if (!choice.sink) {
            choice.sink = streams.size() - 1;
            choice.rule = "last";
        }
    }
    for (size_t i = 0; i < streams.size(); ++i)
        if (i != *choice.sink) {
            choice.source = i;
            break;
        }
    return choice;
}

std::optional<std::string> CoreMediaSinkStream::readCanvasSize(const std::shared_ptr<Connection>& c,
                                                               const std::string& device)
{
    const auto s = c->property(device, name4("cvsz"));
    if (!s || !std::holds_alternative<std::string>(s->value))
        return std::nullopt;
    return std::get<std::string>(s->value);
}

void CoreMediaSinkStream::waitForCanvasApplied(const std::shared_ptr<Connection>& c, const std::string& device)
{
    auto defaults = env_.openDefaults();
    if (!defaults)
        return;
    const int64_t w = defaults->integerForKey("ResolutionNextWidth");
    const int64_t h = defaults->integerForKey("ResolutionNextHeight");
    if (w <= 0 || h <= 0)
        return;
    const std::string expected = std::to_string(w) + "x" + std::to_string(h);
    std::optional<std::string> latest = readCanvasSize(c, device);
    if (!latest || latest->empty() || *latest == expected)
        return;
    const uint64_t begin = nowNs();
    const uint64_t limit = uint64_t(kCanvasWaitSec * 1e9);
    while (nowNs() - begin < limit) {
        if (auto v = readCanvasSize(c, device)) {
            latest = v;
            if (*v == expected)
                return;
        }
        env_.sleep(kCanvasPollNs);
    }
    const QString text = QStringLiteral("canvas %1 not applied within %2s, latest %3")
                             .arg(QString::fromStdString(expected))
                             .arg(kCanvasWaitSec, 0, 'f', 1)
                             .arg(QString::fromStdString(latest.value_or(std::string())));
    qCritical().noquote() << text;
    sinkLog(text);
}

bool CoreMediaSinkStream::start()
{
    const std::shared_ptr<Connection> c = env_.connect();
    const std::optional<DeviceInfo> device = findDevice(c);
    if (!device) {
        qCritical() << "start: virtual camera device not found";
        sinkLog(QStringLiteral("start: virtual camera device not found"));
        return false;
    }
    sinkLog(QStringLiteral("start: device %1").arg(QString::fromStdString(device->uuid)));
    waitForCanvasApplied(c, device->uuid);
    // The streams may have been rebuilt at the new size: list them now.
    std::vector<StreamInfo> streams;
    if (const auto again = findDevice(c))
        streams = again->streams;
    if (streams.empty())
        sinkLog(QStringLiteral("device %1 has no streams").arg(QString::fromStdString(device->uuid)));
    const StreamChoice choice = chooseStreams(streams);
    QStringList listed;
    for (const auto& s : streams)
        listed << QStringLiteral("%1 dir=%2 formats=%3")
                      .arg(QString::fromStdString(s.uuid))
                      .arg(int(s.direction))
                      .arg(s.formats.size());
    if (!streams.empty()) {
        sinkLog(QStringLiteral("device %1 streams [%2] sink=%3 source=%4%5")
                    .arg(QString::fromStdString(device->uuid), listed.join(QStringLiteral(", ")),
                         QString::fromStdString(streams[*choice.sink].uuid),
                         choice.source ? QString::fromStdString(streams[*choice.source].uuid) : QStringLiteral("none"),
                         *choice.rule ? QStringLiteral(" (by %1)").arg(QLatin1String(choice.rule)) : QString()));
    }
    if (!choice.sink || !choice.source) {
        qCritical() << "start: virtual camera streams not found";
        sinkLog(QStringLiteral("start: virtual camera streams not found"));
        return false;
    }
    const std::string sink = streams[*choice.sink].uuid;
    deviceId_ = device->uuid;
    streamId_ = sink;
    sourceStream_ = streams[*choice.source].uuid;
    queue_ = c;
    const Error err = c->startStream(sink);
    sinkLog(QStringLiteral("start: sink %1 queue capacity 1 status %2")
                .arg(QString::fromStdString(sink), QLatin1String(statusName(err.status))));
    if (err.ok()) {
        isStarting_ = true;
        return true;
    }
    qCritical().noquote() << QStringLiteral("start: CMIODeviceStartStream failed: %1").arg(int(err.status));
    queue_.reset();
    deviceId_.reset();
    streamId_.reset();
    sourceStream_.reset();
    return false;
}

void CoreMediaSinkStream::stop()
{
    if (!isStarting_)
        return;
    isStarting_ = false;
    if (deviceId_ && streamId_ && queue_) {
        sinkLog(QStringLiteral("stop: sink %1").arg(QString::fromStdString(*streamId_)));
        queue_->stopStream(*streamId_);
    }
    queue_.reset();
    deviceId_.reset();
    streamId_.reset();
    sourceStream_.reset();
}

int CoreMediaSinkStream::render(const QImage& input)
{
    const QImage image = (input.format() == QImage::Format_ARGB32 || input.format() == QImage::Format_RGB32)
                             ? input
                             : input.convertToFormat(QImage::Format_ARGB32);
    const size_t row = size_t(image.width()) * 4;
    return renderWith(image.width(), image.height(), [&image, row](uint8_t* base, int bytesPerRow) {
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(base + size_t(y) * size_t(bytesPerRow), image.constScanLine(y), row);
    });
}

int CoreMediaSinkStream::renderWith(int w, int h, const std::function<void(uint8_t*, int)>& fill)
{
    if (!queue_ || !streamId_)
        return kNoQueue;
    if (queue_->queueFull(*streamId_)) {
        qInfo().noquote() << QStringLiteral("fullness: %1").arg(1.0, 0, 'f', 6);
        int64_t n = fullQueueLogs.load();
        while (n <= 4 && !fullQueueLogs.compare_exchange_weak(n, n + 1)) {
        }
        if (n <= 4)
            sinkLog(QStringLiteral("render: queue full (capacity 1), count %1").arg(n + 1));
        stop();
        start();
        return kQueueFull;
    }
    if (pixelBuffer_ && videoFormatDescription_ && pixelBuffer_->width() == w && pixelBuffer_->height() == h) {
        uint8_t* base = pixelBuffer_->lock(false);
        if (!base) {
            qCritical() << "render error: pixel buffer memory gone";
            return kEnqueueFailed;
        }
        fill(base, int(pixelBuffer_->bytesPerRow()));
        pixelBuffer_->unlock();
        SampleBuffer sb;
        Status st = makeSampleBuffer(pixelBuffer_, *videoFormatDescription_, nowNs(), &sb);
        if (st == Status::Ok)
            st = queue_->enqueue(*streamId_, sb);
        if (st != Status::Ok) {
            qCritical().noquote() << QStringLiteral("render error: %1").arg(QLatin1String(statusName(st)));
            return kEnqueueFailed;
        }
        return kSent;
    }
    videoFormatDescription_.reset();
    pixelBuffer_ = w > 0 && h > 0 ? PixelBuffer::create(w, h) : nullptr;
    if (pixelBuffer_)
        videoFormatDescription_ = makeVideoFormatDescription(kPixelFormatBGRA, w, h);
    return kNewBuffer;
}

int64_t CoreMediaSinkStream::streamingCount()
{
    if (!isStarting_ || !queue_ || !deviceId_)
        return 0;
    const auto s = queue_->property(*deviceId_, name4("scnt"));
    if (!s)
        return 0;
    if (const auto* n = std::get_if<int64_t>(&s->value))
        return *n;
    return 0;
}

bool CoreMediaSinkStream::justProperty()
{
    if (!sourceStream_ || !queue_)
        return false;
    const std::string name = name4("just");
    const auto before = queue_->property(*sourceStream_, name);
    if (!before)
        return false;
    if (before->writable)
        queue_->setProperty(*sourceStream_, name, std::string("random"));
    return justAnswerStreams(textOf(queue_->property(*sourceStream_, name)));
}
