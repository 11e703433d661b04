// Version manifest (the update server's reply) on arbitrary bytes: the parser
// accepts exactly the replies whose "platforms"/"linux" is an object, leaves the
// record untouched otherwise, and the offer decision only ever raises the flags.
#include "FuzzQuiet.h"
#include "ServerVersionInfo.h"
#include "VnApplication.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using vn::fuzz::check;

// Checks the parser against a second, simpler reading of the same JSON, then tries the version
// comparisons and the offer decision on the accepted record. The record is filled beforehand with
// a different tag in each leaf, so a leaf that was wrongly written, swapped or left alone shows up
// in the comparison. These marked leaves also start with the force flag set and an "en" note, so
// an accepted leaf has to be replaced whole: old values that survive a missing key fail the check.
ChannelVersionInfo marked(const char* tag)
{
    ChannelVersionInfo c;
    c.force_update = true;
    c.force_update_below_version = QString::fromLatin1(tag);
    c.version = QString::fromLatin1(tag);
    c.url = QString::fromLatin1(tag);
    c.md5 = QString::fromLatin1(tag);
    c.release_notes_i18n.insert(QStringLiteral("en"), QString::fromLatin1(tag));
    return c;
}

bool same(const ChannelVersionInfo& a, const ChannelVersionInfo& b)
{
    return a.force_update == b.force_update && a.force_update_below_version == b.force_update_below_version &&
           a.version == b.version && a.url == b.url && a.md5 == b.md5 && a.release_notes_i18n == b.release_notes_i18n;
}

// Compares need_upgrade and all four leaves, so a change in a leaf the caller did not mean to
// touch is found too.
bool same(const ServerVersionInfo& a, const ServerVersionInfo& b)
{
    return a.need_upgrade == b.need_upgrade && same(a.lnx.cn, b.lnx.cn) && same(a.lnx.intl, b.lnx.intl) &&
           same(a.win.cn, b.win.cn) && same(a.win.intl, b.win.intl);
}

// The leaf as the manifest describes it, read independently of the parser.
ChannelVersionInfo expectedLeaf(const QJsonValue& v)
{
    // A leaf that is missing or not an object is expected to be a default one, not the marked one
    // from before.
    ChannelVersionInfo c;
    if (!v.isObject())
        return c;
    const QJsonObject o = v.toObject();
    const QJsonValue force = o.value(QStringLiteral("force_update"));
    // Only a JSON true counts: the text "true" or the number 1 gives false.
    c.force_update = force.isBool() && force.toBool();
    auto text = [&](const char* key) {
        const QJsonValue t = o.value(QLatin1String(key));
        // Any other type gives a null string, which compares equal to an empty one.
        return t.isString() ? t.toString() : QString();
    };
    c.force_update_below_version = text("force_update_below_version");
    c.version = text("version");
    c.url = text("url");
    c.md5 = text("md5");
    // Notes of another type turn into an empty object here, so no entries are expected.
    const QJsonObject notes = o.value(QStringLiteral("release_notes_i18n")).toObject();
    for (const QString& k : notes.keys()) {
        const QJsonValue n = notes.value(k);
        // A language whose note is not a string keeps its key, with an empty text.
        c.release_notes_i18n.insert(k, n.isString() ? n.toString() : QString());
    }
    return c;
}

// The decision never touches anything but need_upgrade and the chosen leaf's force flag.
void checkOffer(const ServerVersionInfo& parsed, bool internal, const QString& running)
{
    // The decision writes to its argument, so it gets a copy and parsed stays the reference.
    ServerVersionInfo r = parsed;
    const bool offered = VnApplication::evaluateOffer(r, internal, running);
    ServerVersionInfo expected = parsed;
    if (offered) {
        expected.need_upgrade = true;
        // An internal build is judged by the cn leaf, any other by intl.
        ChannelVersionInfo& leaf = internal ? expected.lnx.cn : expected.lnx.intl;
        const ChannelVersionInfo& got = internal ? r.lnx.cn : r.lnx.intl;
        check(!leaf.force_update || got.force_update, "a force flag is never lowered");
        // Takes over the resulting flag, so the comparison below lets it rise but still holds
        // every other field fixed. Without an offer this is skipped and even the flag has to be
        // unchanged.
        leaf.force_update = got.force_update;
    }
    check(same(r, expected), "the decision changes only need_upgrade and the leaf's force flag");
    const QString& version = internal ? parsed.lnx.cn.version : parsed.lnx.intl.version;
    if (version.isEmpty() || version == running)
        check(!offered, "an empty or equal version is never an offer");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Invalid UTF-8 is replaced during this conversion. The check below parses this text again and
    // not the raw bytes, so both readings start from the same characters.
    const QString text = QString::fromUtf8(vn::fuzz::bytesOf(data, size));

    ServerVersionInfo before;
    before.lnx.cn = marked("linux.cn");
    before.lnx.intl = marked("linux.intl");
    before.win.cn = marked("win.cn");
    before.win.intl = marked("win.intl");
    ServerVersionInfo record = before;
    const bool ok = VnApplication::parseVersionJson(text, record);

    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // A document that is not an object gives an empty object, and from there an undefined value,
    // so these lookups need no checks of their own.
    const QJsonValue platforms = doc.object().value(QStringLiteral("platforms"));
    const QJsonValue lnx = platforms.toObject().value(QStringLiteral("linux"));
    const bool acceptable =
        err.error == QJsonParseError::NoError && doc.isObject() && platforms.isObject() && lnx.isObject();
    check(ok == acceptable, "accepted exactly when platforms/linux is an object");
    if (!ok) {
        check(same(record, before), "a refused manifest leaves the record untouched");
        // Nothing was parsed, so there is no version or offer left to test.
        return 0;
    }
    check(!record.need_upgrade, "parsing never sets need_upgrade");
    check(same(record.lnx.cn, expectedLeaf(lnx.toObject().value(QStringLiteral("cn")))),
          "linux.cn as the manifest says");
    check(same(record.lnx.intl, expectedLeaf(lnx.toObject().value(QStringLiteral("intl")))),
          "linux.intl as the manifest says");
    const QJsonValue win = platforms.toObject().value(QStringLiteral("win"));
    // Unlike linux, win is optional: a manifest without it is still accepted.
    if (win.isObject()) {
        check(same(record.win.cn, expectedLeaf(win.toObject().value(QStringLiteral("cn")))), "win.cn as the manifest says");
        check(same(record.win.intl, expectedLeaf(win.toObject().value(QStringLiteral("intl")))),
              "win.intl as the manifest says");
    } else {
        check(same(record.win.cn, before.win.cn) && same(record.win.intl, before.win.intl),
              "without win the Windows leaves stay");
    }
    (void)record.summary();

    // These texts come from the manifest, so the comparisons meet arbitrary strings and not just
    // well-formed versions.
    for (const QString& v :
         {record.lnx.cn.version, record.lnx.intl.version, record.lnx.cn.force_update_below_version}) {
        check(!VnApplication::versionAppGreaterThan(v, v), "a version is never newer than itself");
        // Fails only if each side is newer than the other; both answers may be false, as for equal
        // versions.
        check(!(VnApplication::versionAppGreaterThan(v, QStringLiteral("2.1.0")) &&
                VnApplication::versionAppGreaterThan(QStringLiteral("2.1.0"), v)),
              "newer is antisymmetric");
        check(!(VnApplication::versionSuffixAppGreaterThan(v, QStringLiteral("2.1.0-Beta.6")) &&
                VnApplication::versionSuffixAppGreaterThan(QStringLiteral("2.1.0-Beta.6"), v)),
              "newer beta is antisymmetric");
    }
    // Two channels and two running versions give four decisions, each on its own copy of the
    // record, so their order does not matter.
    for (const bool internal : {true, false})
        for (const char* running : {"2.1.0", "0.0.1"})
            checkOffer(record, internal, QString::fromLatin1(running));
    return 0;
}
