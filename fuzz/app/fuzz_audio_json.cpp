// "Audio.json" on arbitrary bytes, through the audio view model's reader: no crash;
// levels 0 to 100, delays 0 to 3 s and modes 0 to 2 after reading; every row's applied
// master-mute flag equals the read "masterMute", and a row muted by it holds mode 2
// and volume 0.
#include "AudioVM.h"
#include "FuzzQuiet.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

namespace {

using vn::fuzz::check;

QTemporaryDir* g_dir = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = vn::fuzz::bytesOf(data, size);
    const QString path = g_dir->path() + "/Audio.json";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonValue saved = doc.isObject() ? doc.object().value("masterMute") : QJsonValue();
    const bool masterMute = saved.isBool() && saved.toBool();

    vn::ManualClock clock;
    AudioVM::Neighbours n;
    n.configDir = g_dir->path();
    n.clock = clock.clock();
    n.watchOutputs = false;
    AudioVM vm(n);
    check(vm.masterMute() == masterMute, "masterMute as read");
    check(vm.outputSoundValue() >= 0 && vm.outputSoundValue() <= 100, "output level in range");
    check(vm.outputMuteStoreValue() >= 0 && vm.outputMuteStoreValue() <= 100, "output store in range");
    const QJsonArray rows = doc.isObject() ? doc.object().value("inputArray").toArray() : QJsonArray();
    check(vm.inputDeviceList().size() == rows.size(), "one row per saved element");
    for (qsizetype i = 0; i < vm.inputDeviceList().size(); ++i) {
        const AudioInputItem* row = vm.inputDeviceList().at(i);
        for (const int v : {row->value(), row->muteStoreValue(), row->masterStoreValue()})
            check(v >= 0 && v <= 100, "row level in range");
        check(row->delay() >= 0.0 && row->delay() <= 3.0, "delay in range");
        check(int(row->mode()) <= 2 && int(row->masterStoreMode()) <= 2, "mode in range");
        check(row->masterMuteApplied_ == masterMute, "applied flag equals masterMute");
        if (!masterMute)
            continue;
        check(row->mode() == VnMic::MuteMode, "mode 2 under the master mute");
        // A row saved in another mode was muted by the reader.
        // The reader holds a saved mode to 0..2, so any mode of 2 or more reads as muted.
        const QJsonValue mode = rows.at(i).toObject().value("mode");
        bool numeric = false;
        const int text = mode.isString() ? mode.toString().toInt(&numeric) : 0;
        const bool savedMuted =
            (mode.isDouble() && std::isfinite(mode.toDouble()) && mode.toDouble() >= 2.0) || (numeric && text >= 2);
        if (!savedMuted)
            check(row->value() == 0, "a row muted on read holds volume 0");
    }
    return 0;
}
