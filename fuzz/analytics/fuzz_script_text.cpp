// The cleaning of generated script texts on arbitrary UTF-8: the result is trimmed and
// a piece of the input, and a text without a heading line only loses leading blank
// lines and surrounding white space.
#include "../app/FuzzQuiet.h"
#include "InspirationSceneVM.h"

using vn::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in = QString::fromUtf8(vn::fuzz::bytesOf(data, size));
    const QString out = InspirationSceneVM::cleanScriptText(in);
    check(out == out.trimmed(), "trimmed");
    check(in.contains(out), "a piece of the input");
    const QString first = in.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!(first.startsWith(QStringLiteral("【")) && first.endsWith(QStringLiteral("】"))))
        check(out == in.trimmed(), "without a heading only white space goes");
    return 0;
}
