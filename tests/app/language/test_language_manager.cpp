/*
 * Drives the LanguageManagerV2 singleton through language switches and compares the texts it
 * gives, through vntr(), QCoreApplication::translate() and QML bindings, with texts read straight
 * from the .ts sources or written out in a table. A test gets its own manager by deleting the
 * singleton and asking for it again, either by hand or through Fixture, which also connects a
 * translator and a QML engine. Within one test the steps build on each other: current language,
 * key mode and signal counts carry over from line to line. The last two tests need no translator,
 * as they check the language codes, the system language mapping and the stored setting.
 */
#include "FileStoreManager.h"
#include "GlobalSettingManage.h"
#include "LanguageManagerV2.h"
#include "VnTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTranslator>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace {

// The translation of `key` as the .ts source states it: the oracle for what the
// compiled file must give back.
QString sourceTranslation(const QString& code, const QString& key)
{
    QFile f(QStringLiteral(VN_TS_DIR "/VANTRELSTUDIO_%1.ts").arg(code));
    // An unreadable file, an unknown key and an empty translation all come back as an empty
    // string, so isEmpty() on the result covers the three cases.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&f);
    // Holds the latest source text read. In a .ts message the source comes before its translation,
    // so the next translation element belongs to it. The context is not looked at: the first
    // message with this key wins.
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && source == key)
            return xml.readElementText();
    }
    // Also reached on malformed XML, because atEnd() turns true after a parse error.
    return {};
}

// Connects a fresh manager to a translator and engine that belong to the test. QML objects made
// from the engine must be declared after the Fixture, so that they are destroyed before it.
struct Fixture {
    Fixture()
    {
        // getInstance() has to hand out a new object after the delete; otherwise the language and
        // key mode of the previous test would leak into this one.
        delete LanguageManagerV2::getInstance();  // a fresh manager per test
        lm = LanguageManagerV2::getInstance();
        // The translator is still empty here, so translate() gives keys back until a language is
        // loaded. The application keeps only the pointer, hence the removal in the destructor.
        QCoreApplication::installTranslator(&translator);
        lm->setQTranslator(&translator);
        lm->setEngine(&engine);
    }
    ~Fixture()
    {
        // The destructor body runs before the members are destroyed, so the manager goes while the
        // engine and translator it was given still exist. EngineAndTranslatorEndedFirst covers the
        // opposite order.
        QCoreApplication::removeTranslator(&translator);
        delete lm;
    }
    QTranslator translator;
    QQmlEngine engine;
    LanguageManagerV2* lm = nullptr;
};

}  // namespace

// Does without Fixture, which would set a translator. A refused change must leave the language at
// its starting value, Language_Invalid, and say so in the log.
TEST(LanguageManagerV2, NoTranslatorWarnsAndKeepsLanguage)
{
    delete LanguageManagerV2::getInstance();
    vn::test::LogCapture log;
    auto* lm = LanguageManagerV2::getInstance();
    lm->setCurrentLanguage(zh_TW);
    EXPECT_EQ(lm->currentLanguage(), Language_Invalid);
    EXPECT_TRUE(log.contains("LanguageManagerV2: translator_ not initialized, skipping language change"));
    delete lm;
}

// One spy counts through the whole first part: 0 right after the switch, 1 once the event loop has
// run, and still 1 after a repeated and a failed change.
TEST(LanguageManagerV2, GermanRetranslatesAndAnnouncesOnNextTurn)
{
    Fixture fx;
    const QString german = sourceTranslation("de_DE", "Flip");
    // Guards the oracle: if the German text were empty or equal to the key, the comparisons below
    // could pass without any translation taking place.
    ASSERT_FALSE(german.isEmpty());
    ASSERT_NE(german, "Flip");

    QQmlComponent component(&fx.engine);
    // The binding depends on no property, so only a retranslation by the engine can change its
    // value.
    component.setData("import QtQml\nQtObject { property string t: qsTranslate(\"VANTRELSTUDIO\", \"Flip\") }", QUrl());
    std::unique_ptr<QObject> item(component.create());
    // The binding check needs the QtQml module (Debian qml6-module-qtqml-models).
    const bool haveQml = item != nullptr;
    // A missing module marks the test as failed but lets the checks without QML go on; any other
    // error from the component ends it here.
    if (!haveQml) {
        ASSERT_TRUE(component.errorString().contains("is not installed")) << component.errorString().toStdString();
        ADD_FAILURE() << "QtQml modules missing, binding retranslation not checked: " << component.errorString().toStdString();
    } else {
        EXPECT_EQ(item->property("t").toString(), "Flip");
    }

    QSignalSpy changed(fx.lm, &LanguageManagerV2::languageChanged);
    fx.lm->setCurrentLanguage(de_DE);
    EXPECT_EQ(fx.lm->currentLanguage(), de_DE);
    EXPECT_EQ(changed.count(), 0) << "announced on the next turn of the event loop";
    // Checked before the event loop runs: the new texts are already in place while the signal is
    // still pending.
    EXPECT_EQ(fx.lm->vntr("Flip"), german);
    EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", "Flip"), german);
    if (haveQml) {
        EXPECT_EQ(item->property("t").toString(), german) << "the engine retranslated its bindings";
    }
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(changed.count(), 1);

    // Same language again: nothing at all.
    fx.lm->setCurrentLanguage(de_DE);
    // Delivers anything queued; without this, a second announcement would still be waiting and the
    // count would pass regardless.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);

    // A value without a code: the load fails, keys show, the language stays.
    fx.lm->setCurrentLanguage(static_cast<LanguageType>(15));
    QCoreApplication::processEvents();
    // A failed load separates the two: the language stays German, yet the German texts are gone
    // and vntr() returns the key.
    EXPECT_EQ(fx.lm->currentLanguage(), de_DE);
    EXPECT_EQ(fx.lm->vntr("Flip"), "Flip");
    EXPECT_EQ(changed.count(), 1);

    // Every shipped language loads and translates its own name key.
    for (LanguageType lang : LanguageManagerV2::supportedLanguages()) {
        fx.lm->setCurrentLanguage(lang);
        EXPECT_EQ(fx.lm->currentLanguage(), lang);
        const QString code = LanguageManagerV2::language2string(lang);
        EXPECT_EQ(fx.lm->vntr("Settings"), sourceTranslation(code, "Settings")) << code.toStdString();
    }
}

// QML that translates through a function of its own: its bindings follow each switch at
// once, as the .ts files state the texts.
TEST(LanguageManagerV2, BindingsThroughAFunctionFollowTheSwitch)
{
    Fixture fx;
    QQmlComponent component(&fx.engine);
    // The key property never changes and qsTranslate is hidden inside tr(), so viaFunction is
    // evaluated again only if the engine refreshes bindings that reach a translation through a
    // call.
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "  property string key: 'Settings'\n"
                      "  function tr(k) { return qsTranslate('VANTRELSTUDIO', k) }\n"
                      "  property string viaFunction: tr(key)\n"
                      "  property string direct: qsTranslate('VANTRELSTUDIO', 'Settings')\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> o(component.create());
    ASSERT_TRUE(o) << component.errorString().toStdString();
    // The leading std::pair fixes the element type for the braced entries after it.
    for (const auto& [lang, code] : {std::pair{de_DE, "de_DE"}, {it_IT, "it_IT"}, {en_US, "en_US"}, {ja_JP, "ja_JP"}}) {
        fx.lm->setCurrentLanguage(lang);
        const QString want = sourceTranslation(code, "Settings");
        ASSERT_FALSE(want.isEmpty()) << code;
        // No events are processed between the switch and this read, so the bindings have to be
        // updated within setCurrentLanguage() itself.
        EXPECT_EQ(o->property("viaFunction").toString(), want) << code;
        EXPECT_EQ(o->property("direct").toString(), want) << code;
    }
    fx.lm->setKeyMode(true);
    EXPECT_EQ(o->property("viaFunction").toString(), "Settings");
}

TEST(LanguageManagerV2, FollowsTheStoredLanguageOnceInstalled)
{
    vn::test::PrivateHome home;
    Fixture fx;
    GlobalSettingManage::Instance()->updateLanguage(ja_JP, false);
    EXPECT_EQ(fx.lm->currentLanguage(), Language_Invalid) << "not followed before start-up installs it";
    LanguageManagerV2::followSettingLanguage();
    // A language other than the one stored above, so that this is a real change for the applier to
    // pass on.
    GlobalSettingManage::Instance()->updateLanguage(de_DE, false);
    EXPECT_EQ(fx.lm->currentLanguage(), de_DE);
    EXPECT_EQ(fx.lm->vntr("Flip"), sourceTranslation("de_DE", "Flip"));
    // The applier is static and would outlive this test; emptied here, it keeps updateLanguage()
    // in a later test from driving the manager.
    GlobalSettingManage::setLanguageApplier({});
}

// Start-up owns the engine and the translator and ends them before the manager.
TEST(LanguageManagerV2, EngineAndTranslatorEndedFirst)
{
    // Built by hand because Fixture ends the manager first; the unique_ptrs let the engine and
    // then the translator end at chosen points.
    delete LanguageManagerV2::getInstance();
    auto* lm = LanguageManagerV2::getInstance();
    auto translator = std::make_unique<QTranslator>();
    auto engine = std::make_unique<QQmlEngine>();
    QCoreApplication::installTranslator(translator.get());
    lm->setQTranslator(translator.get());
    lm->setEngine(engine.get());
    lm->setCurrentLanguage(de_DE);
    ASSERT_EQ(lm->vntr("Flip"), sourceTranslation("de_DE", "Flip"));

    engine.reset();
    // French rather than German again, so a text left over from the earlier load cannot pass.
    lm->setCurrentLanguage(fr_FR);
    EXPECT_EQ(lm->currentLanguage(), fr_FR);
    EXPECT_EQ(lm->vntr("Flip"), sourceTranslation("fr_FR", "Flip"));

    // A QTranslator takes itself out of the application when destroyed. From here on vntr() falls
    // back to the key, and a language change is refused with the language left at fr_FR.
    translator.reset();
    EXPECT_EQ(lm->vntr("Flip"), "Flip");
    vn::test::LogCapture log;
    lm->setCurrentLanguage(ja_JP);
    EXPECT_EQ(lm->currentLanguage(), fr_FR);
    EXPECT_TRUE(log.contains("translator_ not initialized"));
    EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", "Flip"), "Flip");
    delete lm;
}

TEST(LanguageManagerV2, KeyModeVntrAndMissingKeys)
{
    Fixture fx;
    fx.lm->setCurrentLanguage(en_US);
    EXPECT_EQ(fx.lm->vntr("Min60"), sourceTranslation("en_US", "Min60"));
    // A key with an empty translation gives an empty text, unlike an unknown key, which gives
    // itself. In key mode below, the same key shows as "Empty".
    EXPECT_EQ(fx.lm->vntr("Empty"), "");
    EXPECT_EQ(fx.lm->vntr("NoSuchKey"), "NoSuchKey");

    QSignalSpy changed(fx.lm, &LanguageManagerV2::languageChanged);
    QSignalSpy keyMode(fx.lm, &LanguageManagerV2::keyModeChanged);
    fx.lm->setKeyMode(true);
    EXPECT_EQ(keyMode.count(), 1);
    // wait() counts only signals that arrive while it runs, so entering key mode must announce
    // through the event loop, not inside setKeyMode(). The spy is then cleared to count the next
    // switch alone.
    ASSERT_TRUE(changed.wait(2000));
    changed.clear();
    fx.lm->setCurrentLanguage(ja_JP);
    EXPECT_EQ(changed.count(), 1) << "key mode announces at once";
    // Key mode still records the language, so leaving it brings up Japanese texts without another
    // switch.
    EXPECT_EQ(fx.lm->currentLanguage(), ja_JP);
    EXPECT_EQ(fx.lm->vntr("Flip"), "Flip");
    EXPECT_EQ(fx.lm->vntr("Empty"), "Empty");

    fx.lm->setKeyMode(false);
    EXPECT_EQ(keyMode.count(), 2);
    EXPECT_EQ(fx.lm->vntr("Flip"), sourceTranslation("ja_JP", "Flip"));
    // Languages 10 to 14 carry fewer keys: a missing one shows in English, in C++ and in
    // what QML asks the application; a key English lacks too stays the key.
    fx.lm->setCurrentLanguage(fi_FI);
    // Together these show that Hour2 is missing in fi_FI and present in English; without that, the
    // fallback checks would prove nothing.
    ASSERT_TRUE(sourceTranslation("fi_FI", "Hour2").isEmpty());
    ASSERT_FALSE(sourceTranslation("en_US", "Hour2").isEmpty());
    EXPECT_EQ(fx.lm->vntr("Hour2"), sourceTranslation("en_US", "Hour2"));
    // translate() asks only installed translators, so the English fallback must be reachable there
    // as well as in vntr().
    EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", "Hour2"), sourceTranslation("en_US", "Hour2"));
    EXPECT_EQ(fx.lm->vntr("Flip"), sourceTranslation("fi_FI", "Flip"));
    EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", "Flip"), sourceTranslation("fi_FI", "Flip"));
    EXPECT_EQ(fx.lm->vntr("NoSuchKey"), "NoSuchKey");
    // Back to English and into key mode: nothing of the English beneath is left asked.
    fx.lm->setCurrentLanguage(en_US);
    EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", "Flip"), sourceTranslation("en_US", "Flip"));
    fx.lm->setKeyMode(true);
    // Hour2 came from the English fallback a moment ago; were that still installed, its English
    // text would show here in place of the key.
    EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", "Hour2"), "Hour2");
    fx.lm->setCurrentLanguage(fi_FI);
    EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", "Hour2"), "Hour2");
}

// The expected texts are written out here instead of being read from the .ts files, so a wrong
// text in a source file fails as well.
TEST(LanguageManagerV2, TitleBarTooltipsInEveryLanguage)
{
    // Mini layout, open preview, close preview, global settings.
    struct Row {
        LanguageType lang;
        const char* texts[4];
    };
    static const Row rows[] = {
        {en_US, {"Compact Layout", "Open Separate Preview Window", "Close Separate Preview Window", "Global Settings"}},
        {zh_CN, {"紧凑布局", "打开独立预览窗口", "关闭独立预览窗口", "全局设置"}},
        {zh_TW, {"緊湊版面", "開啟獨立預覽視窗", "關閉獨立預覽視窗", "全域設定"}},
        {ja_JP,
         {"コンパクトレイアウト", "プレビューを別ウィンドウで開く", "別ウィンドウのプレビューを閉じる", "全体設定"}},
        {de_DE,
         {"Kompaktes Layout", "Separates Vorschaufenster öffnen", "Separates Vorschaufenster schließen",
          "Globale Einstellungen"}},
        {fr_FR,
         {"Disposition compacte", "Ouvrir la fenêtre d'aperçu séparée", "Fermer la fenêtre d'aperçu séparée",
          "Paramètres généraux"}},
        {es_ES,
         {"Diseño compacto", "Abrir ventana de vista previa independiente",
          "Cerrar ventana de vista previa independiente", "Configuración global"}},
        {it_IT,
         {"Layout compatto", "Apri finestra di anteprima separata", "Chiudi finestra di anteprima separata",
          "Impostazioni globali"}},
        {po_PO,
         {"Esquema compacto", "Abrir janela de pré-visualização separada", "Fechar janela de pré-visualização separada",
          "Definições globais"}},
        {ta_TA, {"เค้าโครงแบบกะทัดรัด", "เปิดหน้าต่างแสดงตัวอย่างแยก", "ปิดหน้าต่างแสดงตัวอย่างแยก", "การตั้งค่าทั่วไป"}},
        {va_VA, {"Bố cục thu gọn", "Mở cửa sổ xem trước riêng", "Đóng cửa sổ xem trước riêng", "Cài đặt chung"}},
        {in_IN,
         {"Tata Letak Ringkas", "Buka Jendela Pratinjau Terpisah", "Tutup Jendela Pratinjau Terpisah",
          "Pengaturan Global"}},
        {ml_ML,
         {"Susun Atur Padat", "Buka Tetingkap Pratonton Berasingan", "Tutup Tetingkap Pratonton Berasingan",
          "Tetapan Global"}},
        {fi_FI,
         {"Compact na Layout", "Buksan ang Hiwalay na Preview Window", "Isara ang Hiwalay na Preview Window",
          "Mga Pandaigdigang Setting"}},
    };
    // The order must match Row::texts, since one index is used for both.
    static const char* const keys[4] = {"TooltipMiniLayout", "TooltipOpenPreviewWindow", "TooltipExitPreviewWindow",
                                        "TooltipGlobalSettings"};
    // Makes a newly supported language fail until it has a row of its own.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(LanguageManagerV2::supportedLanguages().size()));

    Fixture fx;
    for (const Row& row : rows) {
        fx.lm->setCurrentLanguage(row.lang);
        const std::string code = LanguageManagerV2::language2string(row.lang).toStdString();
        ASSERT_EQ(fx.lm->currentLanguage(), row.lang) << code;
        for (int i = 0; i < 4; ++i) {
            const std::string want = row.texts[i];
            EXPECT_EQ(fx.lm->vntr(keys[i]).toStdString(), want) << code << " " << keys[i];
            // What the QML page's qsTranslate sees.
            EXPECT_EQ(QCoreApplication::translate("VANTRELSTUDIO", keys[i]).toStdString(), want)
                << code << " " << keys[i];
        }
    }
}

TEST(LanguageManagerV2, CodesAndSystemLanguageMap)
{
    EXPECT_EQ(LanguageManagerV2::language2string(Language_NotChosen), "");
    EXPECT_EQ(LanguageManagerV2::language2string(po_PO), "po_PO");
    // Codes are matched with their case: "EN_US" is not en_US.
    EXPECT_EQ(LanguageManagerV2::string2language("EN_US"), Language_Invalid);
    EXPECT_EQ(LanguageManagerV2::string2language("ta_TA"), ta_TA);
    // QList equality includes the order, so moving a language within the list fails too.
    EXPECT_EQ(LanguageManagerV2::supportedLanguages(),
              (QList<LanguageType>{zh_CN, zh_TW, en_US, ja_JP, fr_FR, de_DE, it_IT, es_ES, po_PO, ta_TA, va_VA, in_IN,
                                   ml_ML, fi_FI}));
    struct Case {
        QStringList ui;
        QString locale;
        bool domestic;
        LanguageType expected;
    };
    // The first UI language decides: zh-Hant-TW before en-US gives zh_TW. With no UI languages the
    // locale is used, and with neither, domestic gives zh_CN. The flag matters for some Chinese
    // inputs: zh-HK gives zh_CN when it is set and en_US when it is not, while zh-Hans-CN gives
    // zh_CN even without it.
    const QList<Case> cases = {
        {{"zh-Hant-TW", "en-US"}, "", true, zh_TW},
        {{"zh-Hans-CN"}, "", false, zh_CN},
        {{"zh-HK"}, "", false, en_US},
        {{"zh-HK"}, "", true, zh_CN},
        {{"pt-BR"}, "", true, po_PO},
        {{"fil-PH"}, "", true, fi_FI},
        {{"en-GB"}, "", true, en_US},
        {{"de-DE", "en-US"}, "", true, de_DE},
        {{"th-TH"}, "", true, ta_TA},
        {{}, "zh_CN", false, en_US},
        {{}, "de_DE", true, de_DE},
        {{}, "", true, zh_CN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageManagerV2::detectLanguage(c.ui, c.locale, c.domestic), c.expected)
            << c.ui.join(',').toStdString() << " / " << c.locale.toStdString();
}

TEST(LanguageManagerV2, ConfigLanguageUsesStoredValueOrDetection)
{
    vn::test::PrivateHome home;
    {
        // The inner scope closes the file, which flushes it, before the setting is read. The name
        // is appended directly, so getConfigPath() must end in a separator.
        QFile f(FileStoreManager::getConfigPath() + "languageSetting.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"language": 7})");
    }
    EXPECT_EQ(LanguageManagerV2::getConfigLanguage(), es_ES) << "a stored language 1 to 14 is used unchanged";
    // The detected language depends on the machine running the test, so only its range is checked;
    // the value then serves as the reference for the loop below.
    const LanguageType detected = LanguageManagerV2::getLocalLanguage();
    EXPECT_GE(detected, en_US);
    EXPECT_LE(detected, fi_FI);
    // The values just outside 1 to 14 at both ends, and a negative one: each must fall back to
    // detection instead of being returned.
    for (int notALanguage : {0, 15, -1}) {
        GlobalSettingManage::Instance()->updateLanguage(static_cast<LanguageType>(notALanguage), false);
        EXPECT_EQ(LanguageManagerV2::getConfigLanguage(), detected) << notALanguage;
    }
}
