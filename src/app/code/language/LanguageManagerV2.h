#pragma once

#include "SettingEnums.h"
#include "VnInstalled.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QQmlEngine;
class QTranslator;

// Switches the UI between its fourteen languages: loads ":/res2/data/language/
// VANTRELSTUDIO_<code>.qm" into the application's translator, with the English texts
// beneath it for what a language does not translate, retranslates the QML engine and
// announces the change on the next event-loop turn. GUI thread only.
class LanguageManagerV2 : public QObject {
    Q_OBJECT
    Q_PROPERTY(LanguageType currentLanguage READ currentLanguage WRITE setCurrentLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool keyMode READ keyMode WRITE setKeyMode NOTIFY keyModeChanged)

public:
    // The process's manager: the one the start-up installed; null once the start-up took
    // it down. With make-on-first-use on (tests) and nothing installed: made on the first
    // call, and made anew after that one was deleted.
    static LanguageManagerV2* getInstance();
    // Where the start-up installs the one it owns.
    static vn::Installed<LanguageManagerV2>& installed();
    LanguageManagerV2();
    ~LanguageManagerV2() override;

    static const QList<LanguageType>& supportedLanguages();
    static QString language2string(LanguageType lang);
    static LanguageType string2language(const QString& code);

    LanguageType currentLanguage() const { return currentLanguage_; }
    void setCurrentLanguage(const LanguageType& lang);
    bool keyMode() const { return keyMode_; }
    void setKeyMode(bool on);

    QString vntrV2(const char* key) const;
    QString vntr(const char* key) const { return vntrV2(key); }

    // Neither is owned; both may go before the manager does.
    void setEngine(QQmlEngine* engine);
    void setQTranslator(QTranslator* translator);

    static LanguageType getConfigLanguage();
    static LanguageType getLocalLanguage();
    // The fragment table over one language tag; Language_Invalid when none matches.
    static LanguageType languageFromTag(const QString& tag);
    // The detection itself: first preferred language, else the locale name, then the
    // edition's fallback (Simplified Chinese for the domestic edition, else English).
    static LanguageType detectLanguage(const QStringList& uiLanguages, const QString& localeName, bool domestic);

    // From now on a change of the stored language (GlobalSettingManage) switches the UI
    // language through getInstance(); start-up calls it once.
    static void followSettingLanguage();

signals:
    void languageChanged();
    void keyModeChanged();

private:
    void emitLanguageChangedLater();
    // Loads the English texts once; false when they cannot be read.
    bool loadEnglish();

    QPointer<QTranslator> translator_;
    // Beneath translator_ while a language other than English is shown.
    std::unique_ptr<QTranslator> english_;
    bool englishInstalled_ = false;
    LanguageType currentLanguage_ = Language_Invalid;
    bool keyMode_ = false;
    QPointer<QQmlEngine> engine_;
};
