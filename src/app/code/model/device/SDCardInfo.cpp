#include "SDCardInfo.h"

#include "ChangedSetter.h"
#include "TimeStrUtils.h"
#include "TypeConversion.h"
#include "VnClock.h"

#include <QDebug>

#include <atomic>
#include <cmath>

namespace {

// Monotonic: a step of the wall clock must not add or remove recording time.
std::atomic<vn::Clock> g_clock{vn::Clock::steady()};

qint64 nowSecs()
{
    return g_clock.load().nowMs() / 1000;
}

}  // namespace

QString sdBytesToGbString(qint64 bytes)
{
    return TypeConversion::bytesToUnitString(bytes, TypeConversion::GB, 2);
}

QString sdRecordTimeString(int seconds)
{
    return TimeStrUtils::instance()->getRecordTimeStr(seconds);
}

quint8 SDCardInfo::spacePercent() const
{
    if (totalSpace == 0) {
        return 0;
    }
    const double pct = static_cast<double>(usedSpace) / static_cast<double>(totalSpace) * 100.0;
    return static_cast<quint8>(static_cast<qint64>(std::trunc(pct)) & 0xFF);
}

QJsonObject SDCardInfo::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("totalSpace"), totalSpace);
    o.insert(QStringLiteral("totalSpaceStr"), sdBytesToGbString(totalSpace));
    o.insert(QStringLiteral("usedSpace"), usedSpace);
    o.insert(QStringLiteral("usedSpaceStr"), sdBytesToGbString(usedSpace));
    o.insert(QStringLiteral("isMounted"), isMounted);
    o.insert(QStringLiteral("spacePercent"), int(spacePercent()));
    return o;
}

// Never read back from JSON.
bool SDCardInfo::fromJson(const QJsonObject&) { return true; }

SDCardRecordInfo::SDCardRecordInfo(QObject* parent) : QObject(parent) {}

SDCardRecordInfo::SDCardRecordInfo(const SDCardRecordInfo& other) : QObject(nullptr) { copyFrom(other); }

SDCardRecordInfo& SDCardRecordInfo::operator=(const SDCardRecordInfo& other)
{
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

void SDCardRecordInfo::copyFrom(const SDCardRecordInfo& o)
{
    sdRecordResolution_ = o.sdRecordResolution_;
    sdRecordFps_ = o.sdRecordFps_;
    sdRecordVideoFormat_ = o.sdRecordVideoFormat_;
    sdRecordVideoBitrate_ = o.sdRecordVideoBitrate_;
    sdRecordAudioFormat_ = o.sdRecordAudioFormat_;
    sdRecordAudioBitrate_ = o.sdRecordAudioBitrate_;
    sdRecordAudioChannel_ = o.sdRecordAudioChannel_;
    sdRecordSegDuration_ = o.sdRecordSegDuration_;
    recordTime_ = o.recordTime_;
    lastRecordTime_ = o.lastRecordTime_;
    totalRecordTime_ = o.totalRecordTime_;
    recordTimeStr_ = o.recordTimeStr_;
    sdRecordSta_ = o.sdRecordSta_;
}

void SDCardRecordInfo::setClockForTest(vn::Clock clock)
{
    g_clock.store(clock);
}

#define VN_SETTER(Name, field, Type) VN_CHANGED_SETTER(SDCardRecordInfo, Name, field, Type)

VN_SETTER(SdRecordResolution, sdRecordResolution, const std::optional<VideoResolution>&)
VN_SETTER(SdRecordFps, sdRecordFps, const std::optional<VideoFps>&)
VN_SETTER(SdRecordVideoFormat, sdRecordVideoFormat, const std::optional<VideoFormat>&)
VN_SETTER(SdRecordVideoBitrate, sdRecordVideoBitrate, int)
VN_SETTER(SdRecordAudioFormat, sdRecordAudioFormat, const std::optional<AudioFormat>&)
VN_SETTER(SdRecordAudioBitrate, sdRecordAudioBitrate, int)
VN_SETTER(SdRecordAudioChannel, sdRecordAudioChannel, int)
VN_SETTER(SdRecordSegDuration, sdRecordSegDuration, quint16)
VN_SETTER(RecordTime, recordTime, int)
VN_SETTER(LastRecordTime, lastRecordTime, int)
VN_SETTER(TotalRecordTime, totalRecordTime, int)
VN_SETTER(RecordTimeStr, recordTimeStr, const QString&)

#undef VN_SETTER

void SDCardRecordInfo::setSdRecordSta(const RecordSta& sta)
{
    if (sta == sdRecordSta_) {
        return;
    }
    sdRecordSta_ = sta;
    if (sta == RecordSta::Recording) {
        lastRecordTime_ = static_cast<int>(nowSecs());
    } else {
        totalRecordTime_ = 0;
    }
}

void SDCardRecordInfo::updateRecordingTime()
{
    if (sdRecordSta_ != RecordSta::Recording) {
        return;
    }
    const int now = static_cast<int>(nowSecs());
    totalRecordTime_ += now - lastRecordTime_;
    lastRecordTime_ = now;
}

QJsonObject SDCardRecordInfo::toJson() const
{
    QJsonObject o;
    if (sdRecordResolution_) {
        o.insert(QStringLiteral("sdRecordResolution"), int(*sdRecordResolution_));
    }
    if (sdRecordFps_) {
        o.insert(QStringLiteral("sdRecordFps"), int(*sdRecordFps_));
    }
    o.insert(QStringLiteral("sdRecordSegDuration"), int(sdRecordSegDuration_));
    o.insert(QStringLiteral("sdRecordSta"), int(sdRecordSta_));
    o.insert(QStringLiteral("recordTimeStr"), sdRecordTimeString(totalRecordTime_));
    return o;
}

// Never read back from JSON.
bool SDCardRecordInfo::fromJson(const QJsonObject&) { return true; }
