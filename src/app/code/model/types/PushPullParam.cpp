/*
 * Maps stream resolution names to pixel sizes through one fixed table and builds a streaming
 * format on top of it. The static translations and both setResolution overloads read
 * resolutionMap, so a new resolution starts there. The name list in is16_9Resolution and the
 * enum-ordered list in the VideoResolution translation are separate and have to be kept in step
 * with it by hand. Misses are answered differently: false, an empty string, 0x0 or 1920x1080,
 * depending on the call.
 */
#include "PushPullParam.h"

const QMap<QString, std::pair<int, int>>& PushPullParam::resolutionMap()
{
    // Built on the first call and shared from then on, which is why handing out a reference is
    // sound. Keys are matched exactly, including case.
    static const QMap<QString, std::pair<int, int>> map = {
        {QStringLiteral("4K"), {3840, 2160}},  {QStringLiteral("2K"), {2560, 1440}},
        {QStringLiteral("1080P"), {1920, 1080}}, {QStringLiteral("960P"), {1820, 960}},
        {QStringLiteral("720P"), {1280, 720}}, {QStringLiteral("600P"), {800, 600}},
        {QStringLiteral("576P"), {1024, 576}}, {QStringLiteral("480P"), {864, 486}},
        {QStringLiteral("360P"), {640, 360}},
    };
    return map;
}

PushPullParam::PushPullParam(uint width, uint height, uint fps, uint maxBitrate, uint defaultBitrate,
                             uint minBitrate)
    : width_(width), height_(height), fps_(fps), maxBitrate_(maxBitrate), defaultBitrate_(defaultBitrate),
      minBitrate_(minBitrate)
{
    // The initialisers have already stored the size, so this call only has to find its name. A
    // pair outside the table, such as 1000x1000, leaves an empty name and a 0x0 size, while fps
    // and the bit rates keep the values passed in.
    if (!setResolution(width, height)) {
        width_ = 0;
        height_ = 0;
    }
}

bool PushPullParam::setResolution(uint width, uint height)
{
    const QString name = resolutionTranslation(std::pair<int, int>(int(width), int(height)));
    if (name.isEmpty()) {
        return false;
    }
    name_ = name;
    return true;
}

bool PushPullParam::setResolution(const QString& name)
{
    const auto& map = resolutionMap();
    auto it = map.constFind(name);
    if (it == map.constEnd()) {
        return false;
    }
    width_ = uint(it->first);
    height_ = uint(it->second);
    return true;
}

QString PushPullParam::resolutionTranslation(const std::pair<int, int>& size)
{
    const auto& map = resolutionMap();
    // Linear search by value. The sizes in the table are all different, so at most one name can
    // match.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value() == size) {
            return it.key();
        }
    }
    return {};
}

std::pair<int, int> PushPullParam::resolutionTranslation(const QString& name)
{
    // An unknown name yields 1920x1080, so a caller cannot tell a miss from 1080P here.
    return resolutionMap().value(name, {1920, 1080});
}

QSize PushPullParam::resolutionTranslation2QSize(const QString& name)
{
    const auto s = resolutionTranslation(name);
    return QSize(s.first, s.second);
}

std::pair<int, int> PushPullParam::resolutionTranslation(const VideoResolution& resolution)
{
    // Indexed by the enum's numeric value, so the order must follow VideoResolution: 1 gives 2K
    // and thus 2560x1440. 960P, 600P and 576P have no enum value.
    static const char* const names[] = {"4K", "2K", "1080P", "720P", "480P", "360P"};
    const int i = static_cast<int>(resolution);
    if (i < 0 || i > 5) {
        return {0, 0};
    }
    return resolutionMap().value(QLatin1String(names[i]));
}

// Any value other than 60 becomes 30, so 25 gives 30.
int PushPullParam::fpsTranslation(const VideoFps& fps) { return static_cast<int>(fps) == 60 ? 60 : 30; }

bool PushPullParam::is16_9Resolution() const
{
    // 960P (1820x960, about 1.90) and 600P (800x600, about 1.33) are left out; 480P belongs
    // because 864x486 is exactly 16:9.
    static const QStringList names = {QStringLiteral("4K"),   QStringLiteral("2K"),   QStringLiteral("1080P"),
                                      QStringLiteral("720P"), QStringLiteral("576P"), QStringLiteral("480P"),
                                      QStringLiteral("360P")};
    return names.contains(name_);
}

QString PushPullParam::print() const
{
    // Each piece fills its own placeholder, so a percent marker inside the name is not replaced by
    // a later number.
    return QStringLiteral("name:%1 ").arg(name_) + QStringLiteral("width:%1 ").arg(width_) +
           QStringLiteral("height:%1 ").arg(height_) + QStringLiteral("fps:%1 ").arg(fps_) +
           QStringLiteral("maxBitrate:%1 ").arg(maxBitrate_) + QStringLiteral("defaultBitrate:%1 ").arg(defaultBitrate_) +
           QStringLiteral("minBitrate:%1 ").arg(minBitrate_);
}

bool PushPullParam::operator==(const PushPullParam& o) const
{
    return name_ == o.name_ && width_ == o.width_ && height_ == o.height_ && fps_ == o.fps_ &&
           maxBitrate_ == o.maxBitrate_ && defaultBitrate_ == o.defaultBitrate_ && minBitrate_ == o.minBitrate_;
}

bool PushPullParam::operator>(const PushPullParam& o) const
{
    // Height decides first, then width, then fps: 1280x720 at 30 ranks above 1024x576 at 60. Bit
    // rates do not count, so two formats can be unequal with neither greater.
    if (height_ != o.height_) {
        return height_ > o.height_;
    }
    if (width_ != o.width_) {
        return width_ > o.width_;
    }
    return fps_ > o.fps_;
}
