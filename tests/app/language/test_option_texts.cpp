// The SD card's file-length buttons and the preview's layer menu in each of the fourteen
// languages, loaded through the language manager from the compiled files: every label is a
// text of its own (not its key) and no two labels of one list are the same.
#include "LanguageManagerV2.h"
#include "PreviewVM.h"
#include "SdCardOptVM.h"

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Each label is not its key, and the labels are distinct.
void expectOwnTexts(const QString& where, const QStringList& keys, const QStringList& labels)
{
    ASSERT_EQ(labels.size(), keys.size()) << where.toStdString();
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_NE(labels[i].toStdString(), keys[i].toStdString()) << where.toStdString() << ": the key is shown";
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
        << where.toStdString() << ": two labels alike: " << labels.join(" | ").toStdString();
}

}  // namespace

TEST(OptionTexts, SdCardLengthsAndLayerMenuAreOwnTextsInEveryLanguage)
{
    delete LanguageManagerV2::getInstance();
    LanguageManagerV2* lm = LanguageManagerV2::getInstance();
    QTranslator translator;
    QCoreApplication::installTranslator(&translator);
    lm->setQTranslator(&translator);

    const QStringList segKeys{"Min120", "Min60", "Min30", "Min15", "NoLimit"};
    ASSERT_EQ(LanguageManagerV2::supportedLanguages().size(), 14);
    for (LanguageType lang : LanguageManagerV2::supportedLanguages()) {
        const QString code = LanguageManagerV2::language2string(lang);
        lm->setCurrentLanguage(lang);
        ASSERT_EQ(lm->currentLanguage(), lang) << code.toStdString() << " not loaded";

        SdCardOptVM sd(nullptr, nullptr, {}, false);
        QStringList seg;
        for (ListItemConfig* item : sd.sdRecordSegDurationOptions())
            seg << item->label();
        expectOwnTexts(code + " SD-card file length", segKeys, seg);

        // The menu shows each label through the translation context, as QML translates it.
        QStringList layerKeys, layer;
        for (const QString& key : PreviewVM::layerOpt()) {
            layerKeys << key;
            layer << QCoreApplication::translate("VANTRELSTUDIO", key.toUtf8().constData());
        }
        EXPECT_EQ(PreviewVM::layerOpt().keys(), (QList<int>{0, 1, 2, 3}));
        expectOwnTexts(code + " layer menu", layerKeys, layer);
    }
    QCoreApplication::removeTranslator(&translator);
    delete lm;
}
