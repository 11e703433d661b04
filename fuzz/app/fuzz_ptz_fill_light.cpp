// The fill light's colour texts on arbitrary input: parseHslStr, and the favourite path
// with a palette colour and a favourites list that the device could have sent. A valid
// text always lies in range and reads back the same; a favourite is only ever sent in
// range, for a list with room and without it.
#include "FakePtzPeers.h"
#include "FuzzQuiet.h"
#include "PtzDeviceOptVM.h"
#include "RegistryFakes.h"

#include <QCoreApplication>

namespace {

struct World {
    World()
    {
        registry = &fx.make();
        fx.installAll(*registry);
        VideoDeviceInfo d = makeDevice("LX", 0x0129, 1, 1, 4);
        DeviceCtrlConfig c;
        c.fillLightConfig = FillLightConfig{};
        d.setDeviceCtrlConfig(c);
        registry->addVideoDevice(d);
        registry->setControlledDevice({"LX", 4});
        fx.advance(500);
        vm = std::make_unique<PtzDeviceOptVM>(registry, &peers, fx.clock.clock());
    }
    RegistryFixture fx;
    VideoDeviceManage* registry = nullptr;
    FakePtzPeers peers;
    std::unique_ptr<PtzDeviceOptVM> vm;
};

void checkSentInRange(const QStringList& calls)
{
    for (const QString& call : calls) {
        const QString hsl = call.section(QLatin1Char(' '), -1);
        int h = -1, s = -1, l = -1;
        vn::fuzz::check(PtzDeviceOptVM::parseHslStr(hsl, h, s, l), "a sent colour is a valid text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        vn::fuzz::silenceQtLogging();
        vn::fuzz::usePrivateHome();
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static World world;
    if (size == 0)
        return 0;

    // The first byte: the ambient preset and whether the text is a palette colour;
    // the rest: the text, then after a line break the favourites, one per line.
    const quint8 control = data[0];
    const QString all = QString::fromUtf8(vn::fuzz::bytesOf(data + 1, size - 1));
    const QStringList lines = all.split(QLatin1Char('\n'));
    const QString text = lines.first();

    int h = -1, s = -1, l = -1;
    if (PtzDeviceOptVM::parseHslStr(text, h, s, l)) {
        vn::fuzz::check(h >= 0 && h <= 360 && s >= 0 && s <= 100 && l >= 0 && l <= 100, "valid text in range");
        int h2 = -1, s2 = -1, l2 = -1;
        const QString again = QStringLiteral("%1,%2,%3").arg(h).arg(s).arg(l);
        vn::fuzz::check(PtzDeviceOptVM::parseHslStr(again, h2, s2, l2) && h2 == h && s2 == s && l2 == l,
                        "a valid text reads back the same");
    }

    FillLightConfig light;
    light.enabled = true;
    light.lightMode = 3;
    light.ambientColor = control & 0x0F;
    if (control & 0x10)
        light.paletteHsl = text;
    light.favoriteHslColors = lines.mid(1, 9);
    DeviceCtrlConfig c;
    c.fillLightConfig = light;
    world.registry->updateDeviceCtrlConfig("LX", c);

    world.peers.take();
    world.peers.newPresetRgb = control & 0x20;
    world.peers.deviceRgbForFavorite = control & 0x40;
    const bool sent = world.vm->addFillLightFavoriteColor(text);
    const QStringList calls = world.peers.take();
    vn::fuzz::check(sent == !calls.isEmpty(), "the answer says whether a save was sent");
    if (sent) {
        vn::fuzz::check(calls.size() == 1, "one save");
        vn::fuzz::check(light.favoriteHslColors.size() < PtzDeviceOptVM::kFillLightFavoriteColorsMax,
                        "a save only with room");
        if (!light.paletteHsl.isEmpty())
            vn::fuzz::check(!light.favoriteHslColors.contains(light.paletteHsl), "a save never repeats a favourite");
    }
    checkSentInRange(calls);

    (void)world.vm->getFillLightFavoriteUiColor(text);
    world.vm->removeFillLightFavoriteColor(text);
    world.vm->changeFillLightPaletteHsl(QString(), text);
    QStringList colours;
    for (const QString& call : world.peers.take())
        if (call.startsWith(QLatin1String("deleteFavorite")) || call.startsWith(QLatin1String("palette")))
            colours << call;
    checkSentInRange(colours);
    return 0;
}
