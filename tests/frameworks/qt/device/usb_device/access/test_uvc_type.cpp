// Type strings, value scans and formats of UVC control values.
#include "UVCType.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <limits>

namespace {

// Parses type strings into UVCType layouts, scans text into UVCValue buffers, and checks the
// bytes, formatted text and messages that come out. type() returns null for a string that does not
// parse, so the helpers that dereference a value need a valid type string. single() reads the raw
// bytes of a one-field value, which checks a scan without relying on the formatter. Messages go to
// stderr, and a test that checks them captures the output around a single call.
std::shared_ptr<const UVCType> type(const char* text)
{
    return UVCType::uvcTypeWithCString(text);
}

// A value of the type with the text scanned in without bounds.
UVCValue value(const char* typeText, const char* text)
{
    // Copies the value out of the returned pointer, so each caller gets a buffer of its own to
    // change.
    UVCValue v = *UVCValue::uvcValueWithType(type(typeText));
    EXPECT_TRUE(v.scanCString(text, 0)) << text;
    return v;
}

// Fields are packed in order without padding, so an offset is the sum of the sizes before it.
TEST(UvcTypeString, LayoutsOfTheTypeStrings)
{
    const auto b = type("{B}");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->fieldCount(), 1u);
    EXPECT_EQ(b->byteSize(), 1u);

    const auto panTilt = type("{S4 pan; S4 tilt}");
    ASSERT_TRUE(panTilt);
    EXPECT_EQ(panTilt->byteSize(), 8u);
    // Name lookup ignores case. The offset is 4 because pan takes the first four bytes.
    EXPECT_EQ(panTilt->offsetToFieldWithName("TILT"), 4);
    // An index equal to the field count gives the offset just past the last field, here the full
    // size of 8; one further gives -1.
    EXPECT_EQ(panTilt->offsetToFieldAtIndex(2), 8);
    EXPECT_EQ(panTilt->offsetToFieldAtIndex(3), -1);
    EXPECT_EQ(panTilt->typeWithName("pan"), kUVCTypeComponentSigned32);
    EXPECT_EQ(panTilt->indexOfFieldWithName("roll"), -1);

    // There is no 10-byte type: this reads as U1 followed by a field named "0".
    const auto u10 = type("{U10}");
    ASSERT_TRUE(u10);
    EXPECT_EQ(u10->fieldCount(), 1u);
    EXPECT_EQ(u10->fieldTypeAtIndex(0), kUVCTypeComponentUnsigned8);
    EXPECT_EQ(*u10->fieldNameAtIndex(0), "0");

    const auto window = type("{U2 window-top; U2 window-left; U2 window-bottom; U2 window-right; U2 num-steps; M2 "
                             "num-steps-units}");
    ASSERT_TRUE(window);
    // Six fields of two bytes each; M2 is as wide as U2.
    EXPECT_EQ(window->byteSize(), 12u);
    EXPECT_EQ(window->typeWithName("num-steps-units"), kUVCTypeComponentBitmap16);
}

// A bad string gives null and a warning that quotes it. The number in the warning is a character
// position for syntax errors, as 1 for the S in "{S3 pan}", but a field index for a repeated name.
TEST(UvcTypeString, BadStringsWarnAndGiveNone)
{
    struct Case {
        const char* text;
        const char* warning;
    };
    const Case cases[] = {
        {"S4 pan}", "WARNING: No opening brace found: S4 pan}"},
        {"{S3 pan}", "WARNING: Invalid type string at 1 in: {S3 pan}"},
        {"{S4 pan; U2 pan}", "WARNING: Repeated use of type name at index 1 in '{S4 pan; U2 pan}'"},
        {"{S4", "WARNING: Early end to type string at 3 in: {S4"},
        {"{}", "WARNING: Invalid type string at 2 in: {}"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(type(c.text)) << c.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.warning), std::string::npos) << c.text << " printed: " << err;
    }
}

// Two types are equal when their component types match in order; a sign that differs, S4 against
// U4, is enough to make them unequal.
TEST(UvcTypeString, EqualityIgnoresNames)
{
    EXPECT_TRUE(type("{S4 pan; S4 tilt}")->isEqual(*type("{S4 a; S4 b}")));
    EXPECT_FALSE(type("{S4 pan; S4 tilt}")->isEqual(*type("{S4 pan; U4 tilt}")));
    // 14 is not a component type code, so no type is made; its byte size below is 0 for the same
    // reason.
    EXPECT_FALSE(UVCType::uvcTypeWithFieldNamesAndTypes({{"x", 14}}));
    const char* names[] = {"Blue", "red"};
    const int types[] = {kUVCTypeComponentUnsigned16, kUVCTypeComponentUnsigned16};
    const auto t = UVCType::uvcTypeWithFieldCount(2, names, types);
    ASSERT_TRUE(t);
    // Names are stored in lower case, which fits the lookup that ignores case.
    EXPECT_EQ(*t->fieldNameAtIndex(0), "blue");
    EXPECT_EQ(UVCTypeComponentByteSize(14), 0u);
    EXPECT_STREQ(UVCTypeComponentVerboseName(kUVCTypeComponentBitmap8), "unsigned 8-bit bitmap");
}

// One text scanned into a one-field type. The value in expected is compared when ok is true, and
// min, max and step take effect when bounded is true.
struct ScanCase {
    const char* type;
    const char* text;
    bool ok;
    int64_t expected;  // read back as the single field
    // bounds: has, min, max, step
    bool bounded;
    int64_t min, max, step;
};

// Widens the first field to int64_t so that one comparison serves the types used here. The wider
// fields are copied out with memcpy because the value buffer is raw bytes and need not be aligned
// for them. Eight-byte fields have no case of their own, so the function is not meant for them.
int64_t single(const UVCValue& v)
{
    int64_t out = 0;
    switch (v.valueType()->fieldTypeAtIndex(0)) {
    case kUVCTypeComponentSigned8: out = *reinterpret_cast<const int8_t*>(v.valuePtr()); break;
    case kUVCTypeComponentSigned16: {
        int16_t x;
        std::memcpy(&x, v.valuePtr(), 2);
        out = x;
        break;
    }
    case kUVCTypeComponentUnsigned16:
    case kUVCTypeComponentBitmap16: {
        uint16_t x;
        std::memcpy(&x, v.valuePtr(), 2);
        out = x;
        break;
    }
    case kUVCTypeComponentSigned32: {
        int32_t x;
        std::memcpy(&x, v.valuePtr(), 4);
        out = x;
        break;
    }
    case kUVCTypeComponentUnsigned32: {
        uint32_t x;
        std::memcpy(&x, v.valuePtr(), 4);
        out = x;
        break;
    }
    // Covers the one-byte types without a sign: boolean, U1 and M1.
    default: out = v.valuePtr()[0]; break;
    }
    return out;
}

// Makes a limit by scanning the number as decimal text, so n must fit the type; without bounds a
// larger one would be clamped to the type's width.
UVCValue bound(const char* typeText, int64_t n)
{
    UVCValue v = *UVCValue::uvcValueWithType(type(typeText));
    EXPECT_TRUE(v.scanCString(std::to_string(n).c_str(), 0));
    return v;
}

TEST(UvcValueScan, ClampsSnapsMasksAndReadsWords)
{
    // A fraction is a share of the range: "0.5" of 0..100 gives 50, and "1e0" gives 100 because
    // the exponent makes it a fraction, not the integer 1. Steps count from the minimum: -3 lies
    // 61 above -64, which with step 4 snaps down to 60 and gives -4. With step 10, 14 leaves a
    // remainder of 4 and goes to 10, while 15 leaves 5 and goes to 20. For bitmaps the step is a
    // mask: 6 & 0x09 is 0 and 8 & 0x09 is 8.
    const ScanCase cases[] = {
        // Range 0..100 into U2: fraction, clamp, the words.
        {"{U2}", "0.5", true, 50, true, 0, 100, 1},
        {"{U2}", "150", true, 100, true, 0, 100, 1},
        {"{U2}", "minimum", true, 0, true, 0, 100, 1},
        {"{U2}", "maximum", true, 100, true, 0, 100, 1},
        {"{U2}", "1e0", true, 100, true, 0, 100, 1},
        // Negative text for an unsigned field is below the minimum, not a huge number.
        {"{U2}", "-5", true, 0, true, 0, 100, 1},
        {"{U2}", "-5", true, 0, false, 0, 0, 0},
        {"{U1}", "300", true, 255, false, 0, 0, 0},
        // Signed fields are limited to their width.
        {"{S1}", "200", true, 127, false, 0, 0, 0},
        {"{S2}", "-40000", true, -32768, false, 0, 0, 0},
        {"{S4}", "5000000000", true, 2147483647, false, 0, 0, 0},
        {"{S2}", "1000", true, 64, true, -64, 64, 1},
        // Resolution grid from the minimum; a remainder of half a step rounds up.
        {"{U1}", "14", true, 10, true, 0, 255, 10},
        {"{U1}", "15", true, 20, true, 0, 255, 10},
        {"{U1}", "254", true, 250, true, 0, 255, 10},
        {"{S2}", "-3", true, -4, true, -64, 64, 4},
        // Bitmaps are masked with the resolution value.
        {"{M1}", "8", true, 8, true, 0, 255, 0x09},
        {"{M1}", "6", true, 0, true, 0, 255, 0x09},
        // Booleans.
        {"{B}", "Yes", true, 1, false, 0, 0, 0},
        {"{B}", "false", true, 0, false, 0, 0, 0},
        {"{B}", "7", true, 1, false, 0, 0, 0},
        {"{B}", "off", false, 0, false, 0, 0, 0},
        // Fractions need a range.
        {"{U2}", "0.25", false, 0, false, 0, 0, 0},
        {"{U2}", "--3", false, 0, false, 0, 0, 0},
        {"{U2}", "abc", false, 0, false, 0, 0, 0},
        {"{U2}", "default", false, 0, false, 0, 0, 0},
    };
    for (const ScanCase& c : cases) {
        UVCValue v = *UVCValue::uvcValueWithType(type(c.type));
        // The limits are built for unbounded rows too, so their zeros must scan in every type
        // listed.
        UVCValue lo = bound(c.type, c.min), hi = bound(c.type, c.max), st = bound(c.type, c.step);
        const bool ok = c.bounded ? v.scanCString(c.text, 0, &lo, &hi, &st) : v.scanCString(c.text, 0);
        EXPECT_EQ(ok, c.ok) << c.type << " " << c.text;
        // The value is compared after a successful scan, as a failed one may leave the buffer
        // partly written.
        if (c.ok && ok) {
            EXPECT_EQ(single(v), c.expected) << c.type << " " << c.text;
        }
    }
}

// A German locale uses a comma as its decimal sign, so number parsing that follows the locale
// would stop at the point in "0.5" and read 0.
TEST(UvcValueScan, FractionsReadWithAPointInACommaLocale)
{
    // setlocale returns null when the locale is not installed, and without it the test would prove
    // nothing.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/install-deps.sh generates it";
    for (const auto& [text, expected] : {std::pair{"0.5", 50}, std::pair{"0.25", 25}, std::pair{"2.5e-1", 25}}) {
        UVCValue v = *UVCValue::uvcValueWithType(type("{U2}"));
        UVCValue lo = bound("{U2}", 0), hi = bound("{U2}", 100), st = bound("{U2}", 1);
        EXPECT_TRUE(v.scanCString(text, 0, &lo, &hi, &st)) << text;
        EXPECT_EQ(single(v), expected) << text;
    }
    // The locale belongs to the whole process, so it is put back for the tests that run later.
    std::setlocale(LC_ALL, "C");
}

TEST(UvcValueScan, BooleanYesConsumesOneCharacterAndOffWarnsTwice)
{
    // "Yes" matches "y" first and consumes one character: in a list, "es" is then
    // scanned as the second field, and fails.
    UVCValue pair = *UVCValue::uvcValueWithType(type("{B a; B b}"));
    EXPECT_FALSE(pair.scanCString("{Yes, 0}", 0));
    // Fields are written as they are scanned, so a failed scan can still have changed the value.
    EXPECT_EQ(pair.valuePtr()[0], 1) << "the first field was written before the failure";
    ASSERT_TRUE(pair.scanCString("{y, 0}", 0));
    EXPECT_EQ(pair.stringValue(), "{a=true,b=false}");

    UVCValue b = *UVCValue::uvcValueWithType(type("{B}"));
    testing::internal::CaptureStderr();
    // The text is tried as a boolean word first and then as an integer, so a failure of both gives
    // two warnings. The same fallback lets "7" count as true.
    EXPECT_FALSE(b.scanCString("off", kUVCTypeScanFlagShowWarnings));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: Invalid boolean value at 'off'"), std::string::npos) << err;
    EXPECT_NE(err.find("WARNING: Unable to scan integer value at 'off'"), std::string::npos) << err;
}

// A list gives its fields either by position or by name. Names may come in any order, but each
// field has to be present in both forms.
TEST(UvcValueScan, FieldListsNamedAndInOrder)
{
    UVCValue v = *UVCValue::uvcValueWithType(type("{S4 pan; S4 tilt}"));
    ASSERT_TRUE(v.scanCString("{10, 20}", 0));
    EXPECT_EQ(v.stringValue(), "{pan=10,tilt=20}");

    ASSERT_TRUE(v.scanCString("{tilt=-7,pan=3}", 0));
    EXPECT_EQ(v.stringValue(), "{pan=3,tilt=-7}");

    testing::internal::CaptureStderr();
    // tilt is missing, so the scan fails although pan was valid.
    EXPECT_FALSE(v.scanCString("{pan=1}", kUVCTypeScanFlagShowWarnings));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: 1 named field was not provided"), std::string::npos) << err;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(v.scanCString("{roll=1,pan=2}", kUVCTypeScanFlagShowWarnings));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: Field name 'roll' not defined for this type"), std::string::npos) << err;

    // A bare number is refused for a type with two fields, unlike the word "maximum" below, which
    // fills each field from its own limit.
    EXPECT_FALSE(v.scanCString("10", 0)) << "a bare value for two fields";
    EXPECT_FALSE(v.scanCString("{10}", 0)) << "in-order list one field short";

    // Each field is clamped by its own bounds.
    UVCValue lo = *UVCValue::uvcValueWithType(v.valueType()), hi = lo;
    ASSERT_TRUE(lo.scanCString("{-100,-50}", 0));
    ASSERT_TRUE(hi.scanCString("{100,50}", 0));
    // pan is cut from 500 to its maximum of 100, and tilt is raised from -500 to its minimum of
    // -50. No step is given, so nothing is snapped.
    ASSERT_TRUE(v.scanCString("{pan=500,tilt=-500}", 0, &lo, &hi));
    EXPECT_EQ(v.stringValue(), "{pan=100,tilt=-50}");
    ASSERT_TRUE(v.scanCString("maximum", 0, &lo, &hi));
    EXPECT_EQ(v.stringValue(), "{pan=100,tilt=50}");
}

// The same successful scan is silent without flags and prints two lines with the info flag.
TEST(UvcValueScan, InformationLinesOnlyWithTheirFlag)
{
    UVCValue v = *UVCValue::uvcValueWithType(type("{U2}"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(v.scanCString("12", 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(v.scanCString("12", kUVCTypeScanFlagShowInfo));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "INFO: Defaulting to integer value at '12'\nINFO: Successfully scanned all fields for this type\n");
}

// The formatted text must scan back to an equal value, so the formatter and the scanner have to
// agree on each type.
TEST(UvcValueFormat, FormatsAndScansBack)
{
    struct Case {
        const char* type;
        const char* text;
        const char* formatted;
    };
    // The wide rows sit at or near the limits of their type; 18446744073709551615 is the largest
    // U8 and would not fit a signed 64-bit step on the way.
    const Case cases[] = {
        {"{B}", "1", "true"},
        {"{S1}", "-128", "-128"},
        {"{U1}", "255", "255"},
        {"{M2}", "65535", "65535"},
        {"{S2}", "-32768", "-32768"},
        {"{U4}", "4294967295", "4294967295"},
        {"{S8}", "-9223372036854775807", "-9223372036854775807"},
        {"{U8}", "18446744073709551615", "18446744073709551615"},
        {"{S1 zoom; B digital-zoom; U1 speed}", "{-3, t, 9}", "{zoom=-3,digital-zoom=true,speed=9}"},
    };
    for (const Case& c : cases) {
        const UVCValue v = value(c.type, c.text);
        EXPECT_EQ(v.stringValue(), c.formatted) << c.type;
        UVCValue back = *UVCValue::uvcValueWithType(v.valueType());
        ASSERT_TRUE(back.scanCString(v.stringValue().c_str(), 0)) << c.type;
        EXPECT_TRUE(back.isEqual(v)) << c.type;
    }
    const UVCValue v = value("{U2 blue; U2 red}", "{258, 1}");
    // 258 is 0x0102, stored low byte first as 02:01, and 1 follows as 01:00.
    EXPECT_NE(v.description().find("bytes: [02:01:01:00] }"), std::string::npos) << v.description();
    EXPECT_NE(type("{S4 pan; S4 tilt}")->description().find("needs-byte-swap: no; fields: { S4 pan; S4 tilt; } }"),
              std::string::npos);
    EXPECT_EQ(type("{U2}")->typeSummaryString(), "    single value, unsigned 16-bit integer\n");
}

// A limit whose type differs from the value's is left out instead of being read. The U1 limit
// holds one byte, so reading it as a U4 would run past its end.
TEST(UvcValueScan, BoundOfAnotherLayoutIsNotRead)
{
    UVCValue v = *UVCValue::uvcValueWithType(type("{U4}"));
    UVCValue small = bound("{U1}", 5);
    // A null limit is accepted as well and means no maximum.
    ASSERT_TRUE(v.scanCString("1000", 0, &small, nullptr));
    EXPECT_EQ(single(v), 1000);
}

}  // namespace
