/*
 * Compares the error texts in the compiled translation files with the mapper's own English table,
 * then checks that a lookup follows the installed translator. The first test queries each loaded
 * translator directly without installing it, while the second installs one and asks the mapper.
 */
#include "RpcErrorMapper.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

// Every key of the table has its text in each compiled translation (English until a
// language has its own), and textForKey follows the installed translator.
TEST(RpcErrorTexts, EveryLanguageHasEveryKey)
{
    const char* const languages[] = {"en_US", "zh_CN", "zh_TW", "ja_JP", "de_DE", "fr_FR", "es_ES",
                                     "it_IT", "po_PO", "ta_TA", "va_VA", "in_IN", "ml_ML", "fi_FI"};
    for (const char* lang : languages) {
        QTranslator t;
        ASSERT_TRUE(t.load(QStringLiteral("VANTRELSTUDIO_%1.qm").arg(lang), QStringLiteral(VN_QM_DIR))) << lang;
        int keys = 0;
        // Keys are found by probing codes 0 to 29999, where an empty result means the code has no
        // key.
        for (int code = 0; code < 30000; ++code) {
            const QString key = RpcErrorMapper::keyForCode(code);
            if (key.isEmpty())
                continue;
            ++keys;
            EXPECT_EQ(t.translate("VANTRELSTUDIO", key.toLatin1().constData()), RpcErrorMapper::englishText(key))
                << lang << " " << key.toStdString();
        }
        // Counts codes with a key, so two codes sharing one key count twice; extending the table
        // within that range changes this number.
        EXPECT_EQ(keys, 108);
    }
}

TEST(RpcErrorTexts, TextForKeyTakesTheInstalledTranslation)
{
    QTranslator de;
    ASSERT_TRUE(de.load(QStringLiteral("VANTRELSTUDIO_de_DE.qm"), QStringLiteral(VN_QM_DIR)));
    QCoreApplication::installTranslator(&de);
    EXPECT_EQ(RpcErrorMapper::textForKey("AccountErrTokenExpired"), "Your session has expired. Please sign in again.");
    QCoreApplication::removeTranslator(&de);
    EXPECT_EQ(RpcErrorMapper::textForKey("AccountErrPasswordIncorrect"),
              "The password is incorrect. Please try again.");
}
