#include "VnRecorderInputTrace.h"

#include <QDateTime>
#include <QFile>
#include <QtDebug>

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace {

QByteArray csvLine(std::initializer_list<qint64> values)
{
    QByteArray line;
    bool first = true;
    for (qint64 v : values) {
        if (!first)
            line += ',';
        line += QByteArray::number(v);
        first = false;
    }
    line += '\n';
    return line;
}

}  // namespace

VnRecorderInputTrace::VnRecorderInputTrace(const QString& basePath)
    : basePath_(basePath),
      videoCsv_("frame,bytes,pts,time_base_num,time_base_den,wall_ms,format,sample_rate,samples\n"),
      audioCsv_("byte_offset,bytes,pts,time_base_num,time_base_den,wall_ms,format,sample_rate,samples\n")
{
    luma_.reserve(qsizetype(kFrameBytes) * kMaxFrames);
    samples_.reserve(kMaxAudioBytes);
}

void VnRecorderInputTrace::addVideoFrame(const AVFrame* frame)
{
    if (!frame || videoKept_ >= kMaxFrames || !frame->data[0] || frame->width < kWidth || frame->height < kHeight ||
        (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_NV12)) {
        ++videoSkipped_;
        return;
    }
    videoCsv_ += csvLine({videoKept_, kFrameBytes, frame->pts, frame->time_base.num, frame->time_base.den,
                          QDateTime::currentMSecsSinceEpoch(), frame->format, 0, 0});
    ++videoKept_;
    const qsizetype at = luma_.size();
    luma_.resize(at + kFrameBytes);
    char* out = luma_.data() + at;
    for (int i = 0; i < kHeight; ++i) {
        const uint8_t* row = frame->data[0] + qsizetype(i * frame->height / kHeight) * frame->linesize[0];
        for (int j = 0; j < kWidth; ++j)
            *out++ = static_cast<char>(row[j * frame->width / kWidth]);
    }
}

void VnRecorderInputTrace::addAudioFrame(const AVFrame* frame)
{
    const int b = frame ? av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format)) : 0;
    const int k = frame ? frame->ch_layout.nb_channels : 0;
    const int n = frame ? frame->nb_samples : 0;
    const qsizetype bytes = qsizetype(b) * n;
    if (b <= 0 || k <= 0 || n <= 0 || !frame->data[0] || samples_.size() + bytes > kMaxAudioBytes) {
        ++audioSkipped_;
        return;
    }
    audioCsv_ += csvLine({samples_.size(), bytes, frame->pts, frame->time_base.num, frame->time_base.den,
                          QDateTime::currentMSecsSinceEpoch(), frame->format, frame->sample_rate, n});
    const auto* in = reinterpret_cast<const char*>(frame->data[0]);
    if (k == 1 || av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format))) {
        samples_.append(in, bytes);
        return;
    }
    const qsizetype at = samples_.size();
    samples_.resize(at + bytes);
    char* out = samples_.data() + at;
    for (int i = 0; i < n; ++i)
        std::memcpy(out + qsizetype(i) * b, in + qsizetype(i) * b * k, b);
}

bool VnRecorderInputTrace::writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(data) == data.size();
    return file.flush() && written;
}

void VnRecorderInputTrace::save()
{
    const bool savedVideo =
        writeFile(basePath_ + ".input-video.gray", luma_) && writeFile(basePath_ + ".input-video.csv", videoCsv_);
    const bool savedAudio =
        writeFile(basePath_ + ".input-audio.pcm", samples_) && writeFile(basePath_ + ".input-audio.csv", audioCsv_);
    qInfo() << "[REC-INPUT-TRACE]" << basePath_ << "videoFrames" << videoKept_ << "audioBytes" << samples_.size()
            << "videoSkipped" << videoSkipped_ << "audioSkipped" << audioSkipped_ << "savedVideo"
            << (savedVideo ? "true" : "false") << "savedAudio" << (savedAudio ? "true" : "false");
}
