/*
 * Filters text one UTF-16 unit at a time against a list of allowed categories, so a category that
 * is not listed is dropped.
 */
#include "FeedbackText.h"

namespace feedback_text {

QString filterSpecialCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Must come before the category test: the block holds letters, such as U+2102, that the
        // switch would keep.
        if (u >= 0x2100 && u <= 0x214F)
            continue;
        // These are control characters, which the default branch below would drop.
        if (u == u'\t' || u == u'\n' || u == u'\r') {
            out.append(c);
            continue;
        }
        switch (c.category()) {
        case QChar::Number_DecimalDigit:
        case QChar::Separator_Space:
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Other:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other: out.append(c); break;
        default: break;
        }
    }
    return out;
}

}  // namespace feedback_text
