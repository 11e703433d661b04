// Version comparisons and ranges on arbitrary texts: both comparisons are
// antisymmetric and reflexive, and a range's bounds are inclusive exactly as the
// single comparison says.
#include "FuzzQuiet.h"
#include "VnDeviceUpgrade.h"

using vn::fuzz::check;

// Splits the input at '|' into up to three texts: the first two are compared with each other and
// then serve as the lower and upper bound of a range around the third. The first text is used once
// more as a URL, whose extracted file name must hold no path separator and be neither "." nor
// "..".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        vn::fuzz::silenceQtLogging();
        return true;
    }();
    (void)once;
    const QString all = QString::fromUtf8(vn::fuzz::bytesOf(data, size));
    const QStringList parts = all.split(QLatin1Char('|'));
    // value() gives an empty string for a missing part, so an input without '|' also tests empty
    // versions and bounds.
    const QString a = parts.value(0), b = parts.value(1), c = parts.value(2);
    using namespace VnDeviceUpgrade;
    check(compareVersionString(a, b) == -compareVersionString(b, a), "compareVersionString not antisymmetric");
    check(compareSingleVersion(a, b) == -compareSingleVersion(b, a), "compareSingleVersion not antisymmetric");
    check(compareVersionString(a, a) == 0 && compareSingleVersion(a, a) == 0, "not reflexive");
    QString v = c;
    const bool inside = isInVerRange({a, b}, v);
    // An empty bound leaves its side of the range open.
    const bool expected =
        (a.isEmpty() || compareSingleVersion(a, c) != 1) && (b.isEmpty() || compareSingleVersion(b, c) != -1);
    check(inside == expected, "range test differs from the comparison");
    const QString name = getFileNameFromUrl(a);
    check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String("..") &&
              name != QLatin1String("."),
          "file name with a separator");
    return 0;
}
