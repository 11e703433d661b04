// "languageSetting.json" on arbitrary bytes, through the manager's loader: an
// unusable file means "not chosen", a numeric "language" is taken when whole and
// within 32 bits (else 0), and anything else leaves the language as it was.
#include "FuzzQuiet.h"
#include "GlobalSettingManage.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using vn::fuzz::check;

GlobalSettingManage* g_manager = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vn::fuzz::usePrivateHome();
    vn::fuzz::silenceQtLogging();
    static QCoreApplication app(*argc, *argv);
    g_manager = new GlobalSettingManage(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens the file in text mode, which drops carriage returns.
    QByteArray bytes = vn::fuzz::bytesOf(data, size);
    bytes.replace('\r', QByteArray());

    GlobalSettingInfo start = g_manager->settingInfo();
    start.setLanguage(ja_JP);
    g_manager->setSettingInfo(start, false);
    {
        QFile f(g_manager->languageFilePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }
    const bool loaded = g_manager->loadLanguageSettingConfig();
    const LanguageType lang = g_manager->settingInfo().language();

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) {
        check(!loaded && lang == Language_NotChosen, "an unusable file means not chosen");
        return 0;
    }
    const QJsonValue v = doc.object().value(QStringLiteral("language"));
    if (!v.isDouble()) {
        check(!loaded && lang == ja_JP, "a missing or non-numeric language leaves it");
        return 0;
    }
    const double d = v.toDouble();
    const bool whole = std::isfinite(d) && d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0;
    check(loaded, "a numeric language loads");
    check(qint64(lang) == (whole ? qint64(d) : 0), "whole 32-bit numbers are taken, others give 0");
    return 0;
}
