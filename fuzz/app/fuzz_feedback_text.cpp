// The feedback input filter on arbitrary UTF-16 text: the result is a subsequence of
// the input and holds none of the removed classes.
#include "FeedbackText.h"
#include "FuzzQuiet.h"

using vn::fuzz::check;

// Filters the input, then walks input and result together with one index that only moves forward.
// Two bytes make one UTF-16 unit and an odd last byte is dropped, so 5 bytes give 2 units.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in(reinterpret_cast<const QChar*>(data), int(size / 2));
    const QString out = feedback_text::filterSpecialCharacters(in);
    qsizetype j = 0;
    for (const QChar c : out) {
        // For input "a+b" and result "ab", 'a' matches at 0, '+' is skipped and 'b' matches at 2.
        // Stepping past each match stops one input character from vouching for two in the result.
        while (j < in.size() && in[j] != c)
            ++j;
        check(j < in.size(), "a subsequence of the input");
        ++j;
        const char16_t u = c.unicode();
        // Tested by range because this block also holds characters categorised as plain letters,
        // such as U+2115, which the category test below lets through.
        check(!(u >= 0x2100 && u <= 0x214F), "no letter-like symbols");
        check(!c.isSurrogate(), "no surrogates");
        const QChar::Category cat = c.category();
        check(cat != QChar::Symbol_Math && cat != QChar::Symbol_Currency && cat != QChar::Symbol_Modifier &&
                  cat != QChar::Symbol_Other && cat != QChar::Mark_NonSpacing && cat != QChar::Letter_Modifier &&
                  cat != QChar::Other_Format && cat != QChar::Other_PrivateUse && cat != QChar::Other_NotAssigned,
              "no removed class");
        if (cat == QChar::Other_Control)
            check(u == u'\t' || u == u'\n' || u == u'\r', "only tab and line breaks of the controls");
    }
    check(feedback_text::filterSpecialCharacters(out) == out, "filtering twice changes nothing");
    return 0;
}
