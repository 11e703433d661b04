/*
 * Keeps the UI language: it maps languages to codes and file names, swaps the translators and
 * picks a language from the stored setting or the system. A switch passes through
 * setCurrentLanguage(), which needs the translator set first and tells QML only when an engine is
 * set. Key mode takes the translators out so that texts show their keys, and leaving it runs the
 * same switch again. vntrV2() serves C++ callers with the same order of fallbacks.
 */
#include "LanguageManagerV2.h"

#include "GlobalSettingManage.h"
#include "VnApplication.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QQmlEngine>
#include <QTimer>
#include <QTranslator>

namespace {

// Made on first use (tests only); a test deletes it for a fresh one.
LanguageManagerV2* g_instance = nullptr;

LanguageManagerV2* makeManager()
{
    return new LanguageManagerV2;
}

// Initialised at compile time, so it is ready before other files' static objects are constructed.
constinit vn::Installed<LanguageManagerV2> g_installed{"LanguageManagerV2", &makeManager};

const char* const kContext = "VANTRELSTUDIO";
const QString kFolder = QStringLiteral(":/res2/data/language/");

struct Code {
    LanguageType lang;
    const char* code;
};
// The code is also part of the .qm file name, so a changed code loads a different file.
const Code kCodes[] = {
    {en_US, "en_US"}, {zh_CN, "zh_CN"}, {zh_TW, "zh_TW"}, {ja_JP, "ja_JP"}, {de_DE, "de_DE"},
    {fr_FR, "fr_FR"}, {es_ES, "es_ES"}, {it_IT, "it_IT"}, {po_PO, "po_PO"}, {ta_TA, "ta_TA"},
    {va_VA, "va_VA"}, {in_IN, "in_IN"}, {ml_ML, "ml_ML"}, {fi_FI, "fi_FI"},
};

}  // namespace

LanguageManagerV2* LanguageManagerV2::getInstance()
{
    if (g_installed.installed() || !vn::makeOnFirstUse())
        return g_installed.get();
    if (!g_instance)
        g_instance = new LanguageManagerV2;
    return g_instance;
}

vn::Installed<LanguageManagerV2>& LanguageManagerV2::installed()
{
    return g_installed;
}

LanguageManagerV2::LanguageManagerV2() = default;

LanguageManagerV2::~LanguageManagerV2()
{
    // Only the manager made on first use clears the pointer; getInstance() can then make another.
    if (g_instance == this)
        g_instance = nullptr;
}

const QList<LanguageType>& LanguageManagerV2::supportedLanguages()
{
    // A new language goes in here and in kCodes, and must lie inside the enum range that
    // getConfigLanguage() accepts.
    static const QList<LanguageType> list{zh_CN, zh_TW, en_US, ja_JP, fr_FR, de_DE, it_IT,
                                          es_ES, po_PO, ta_TA, va_VA, in_IN, ml_ML, fi_FI};
    return list;
}

QString LanguageManagerV2::language2string(LanguageType lang)
{
    for (const Code& c : kCodes)
        if (c.lang == lang)
            return QString::fromLatin1(c.code);
    return QString();
}

LanguageType LanguageManagerV2::string2language(const QString& code)
{
    for (const Code& c : kCodes)
        if (code == QLatin1String(c.code))
            return c.lang;
    return Language_Invalid;
}

void LanguageManagerV2::setEngine(QQmlEngine* engine)
{
    engine_ = engine;
}

void LanguageManagerV2::setQTranslator(QTranslator* translator)
{
    translator_ = translator;
}

void LanguageManagerV2::emitLanguageChangedLater()
{
    // With this as the context object, the call is dropped if the manager is destroyed before the
    // timer fires.
    QTimer::singleShot(0, this, [this] {
        qDebug() << "LanguageManagerV2: languageChanged";
        emit languageChanged();
    });
}

bool LanguageManagerV2::loadEnglish()
{
    // The translator is kept even when loading failed, so a failure is not retried: later calls
    // find it empty and return false.
    if (english_)
        return !english_->isEmpty();
    english_ = std::make_unique<QTranslator>();
    if (!english_->load(QStringLiteral("VANTRELSTUDIO_en_US.qm"), kFolder))
        qWarning() << "LanguageManagerV2: English texts not loaded";
    return !english_->isEmpty();
}

void LanguageManagerV2::setCurrentLanguage(const LanguageType& lang)
{
    if (lang == currentLanguage_)
        return;
    if (!translator_) {
        qWarning() << "LanguageManagerV2: translator_ not initialized, skipping language change";
        return;
    }
    // In key mode the choice is only recorded; setKeyMode(false) loads its texts.
    if (keyMode_) {
        currentLanguage_ = lang;
        emit languageChanged();
        return;
    }
    // Other threads translate through the installed translators under the application's
    // lock; loading rewrites the translator, so it is never loaded while installed.
    QCoreApplication::removeTranslator(translator_);
    if (englishInstalled_) {
        QCoreApplication::removeTranslator(english_.get());
        englishInstalled_ = false;
    }
    // For de_DE this gives VANTRELSTUDIO_de_DE.qm.
    const QString fileName = QStringLiteral("VANTRELSTUDIO_%1.qm").arg(language2string(lang));
    qDebug() << "Loading QM file:" << fileName;
    qDebug() << "Resource path exists:" << (QFile::exists(kFolder + fileName) ? "true" : "false");
    if (!translator_->load(fileName, kFolder))
        return;
    // The last installed is asked first: English answers what the language leaves out.
    if (lang != en_US && loadEnglish())
        englishInstalled_ = QCoreApplication::installTranslator(english_.get());
    QCoreApplication::installTranslator(translator_);
    qDebug() << QCoreApplication::translate(kContext, "Flip") << vntrV2("Flip");
    // Set only after a successful load, so asking again for a language that failed is not stopped
    // by the equality check above.
    currentLanguage_ = lang;
    if (engine_) {
        engine_->retranslate();
        emitLanguageChangedLater();
    }
}

void LanguageManagerV2::setKeyMode(bool on)
{
    if (on == keyMode_)
        return;
    keyMode_ = on;
    if (on) {
        if (translator_)
            QCoreApplication::removeTranslator(translator_);
        if (englishInstalled_) {
            QCoreApplication::removeTranslator(english_.get());
            englishInstalled_ = false;
        }
    } else if (translator_) {
        const LanguageType lang = currentLanguage_ == Language_Invalid ? getConfigLanguage() : currentLanguage_;
        // Gets past the equality check in setCurrentLanguage(). With de_DE current, the call would
        // otherwise return at once and leave the translators out.
        currentLanguage_ = Language_Invalid;
        setCurrentLanguage(lang);
        // A filled translator means the switch worked and has already retranslated the engine, if
        // there is one. A failed load leaves it empty, and the code below then refreshes the
        // texts.
        if (!translator_->isEmpty()) {
            emit keyModeChanged();
            return;
        }
    }
    if (engine_)
        engine_->retranslate();
    emitLanguageChangedLater();
    emit keyModeChanged();
}

QString LanguageManagerV2::vntrV2(const char* key) const
{
    const QString keyText = key ? QString::fromUtf8(key) : QString();
    if (keyMode_ || !translator_)
        return keyText;
    // Asks the translators directly, so the order has to match the installed one: the language,
    // then English, then the key itself.
    const QString t = translator_->translate(kContext, key);
    if (!t.isEmpty())
        return t;
    if (englishInstalled_) {
        const QString english = english_->translate(kContext, key);
        if (!english.isEmpty())
            return english;
    }
    // This key stands for no text: untranslated, it gives an empty string instead of the word.
    if (keyText == QLatin1String("Empty"))
        return t;
    return keyText;
}

LanguageType LanguageManagerV2::getConfigLanguage()
{
    const LanguageType stored = GlobalSettingManage::Instance()->settingInfo().language();
    // A stored value outside this range counts as no choice, and the system's language is used.
    if (stored >= en_US && stored <= fi_FI)
        return stored;
    return getLocalLanguage();
}

LanguageType LanguageManagerV2::languageFromTag(const QString& tag)
{
    static const struct {
        const char* fragment;
        const char* code;
    } kTable[] = {
        {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"}, {"en", "en_US"}, {"ja", "ja_JP"}, {"de", "de_DE"},
        {"fr", "fr_FR"},      {"es", "es_ES"},      {"it", "it_IT"}, {"pt", "po_PO"}, {"th", "ta_TA"},
        {"vi", "va_VA"},      {"id", "in_IN"},      {"ms", "ml_ML"}, {"fil", "fi_FI"},
    };
    if (tag.isEmpty())
        return Language_Invalid;
    // The first row found anywhere in the tag wins, and case matters: "zh-Hans-CN" gives zh_CN,
    // "fil-PH" gives fi_FI.
    for (const auto& row : kTable)
        if (tag.contains(QLatin1String(row.fragment)))
            return string2language(QLatin1String(row.code));
    return Language_Invalid;
}

LanguageType LanguageManagerV2::detectLanguage(const QStringList& uiLanguages, const QString& localeName, bool domestic)
{
    // Only the first preferred language counts. With "ko-KR" before "de-DE" no row matches, so the
    // result is zh_CN for the domestic edition and en_US otherwise.
    const QString tag = uiLanguages.isEmpty() ? localeName : uiLanguages.first();
    const LanguageType found = languageFromTag(tag);
    if (found != Language_Invalid)
        return found;
    return domestic ? zh_CN : en_US;
}

void LanguageManagerV2::followSettingLanguage()
{
    // Looks the manager up at each change instead of holding a pointer to one that may be
    // replaced.
    GlobalSettingManage::setLanguageApplier([](LanguageType lang) { getInstance()->setCurrentLanguage(lang); });
}

LanguageType LanguageManagerV2::getLocalLanguage()
{
    // The user's preferred UI languages of the system, first entry (for example de-DE).
    const QLocale system = QLocale::system();
    const VnApplication* app = VnApplication::Instance();
    // Without an application object the edition counts as domestic, so the fallback is zh_CN.
    return detectLanguage(system.uiLanguages(), system.name(), app ? app->getInternal() : true);
}
