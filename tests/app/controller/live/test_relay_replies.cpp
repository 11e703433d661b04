// The relay family's pure parts: poll answers, the push-URL split, PKCE and the states.
#include "RelayPortalOAuth.h"
#include "RelayReplies.h"
#include "VnChildProcess.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace LivePlatform;

// A string code that is not empty wins over an error, so a body with both c-1 and denied gives
// Code. An empty code or a number counts as no code, and the error then decides; an error that is
// an object still gives Error, but with empty text. With neither, or when the body is not a JSON
// object, the answer stays Pending.
TEST(RelayPollReply, Table)
{
    struct Row {
        const char* body;
        relay::PollReply::Kind kind;
        const char* text;
    };
    const Row rows[] = {
        {"{}", relay::PollReply::Pending, ""},
        {R"({"code": ""})", relay::PollReply::Pending, ""},
        {R"({"code": 12345})", relay::PollReply::Pending, ""},
        {R"({"code": "", "error": "denied"})", relay::PollReply::Error, "denied"},
        {R"({"code": 7, "error": "denied"})", relay::PollReply::Error, "denied"},
        {R"({"code": "c-1", "error": "denied"})", relay::PollReply::Code, "c-1"},
        {R"({"error": {"message": "x"}})", relay::PollReply::Error, ""},
        {"not json", relay::PollReply::Pending, ""},
        {R"(["code", "c"])", relay::PollReply::Pending, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        const relay::PollReply p = relay::pollReply(r.body);
        EXPECT_EQ(p.kind, r.kind);
        EXPECT_EQ(p.text, QString::fromUtf8(r.text));
    }
    // The text is trimmed first and then compared with exact case: "not exists" and blank text
    // give no code, while "Not exists" is returned as one.
    EXPECT_EQ(relay::plainPollCode("  not exists\r\n"), std::nullopt);
    EXPECT_EQ(relay::plainPollCode(" \n"), std::nullopt);
    EXPECT_EQ(relay::plainPollCode("Not exists"), QStringLiteral("Not exists"));
    EXPECT_EQ(relay::plainPollCode("\tks-code-1\n"), QStringLiteral("ks-code-1"));
}

TEST(RelayPushUrl, SplitTable)
{
    struct Row {
        const char* url;
        const char* rtmpUrl;
        const char* key;
    };
    // The cut falls at the last slash of the path, and the query travels with the key:
    // /live/key?a=1&b=2 gives /live and key?a=1&b=2. When nothing follows that slash, or there is
    // no path, the whole URL comes back with an empty key. User info and the fragment are dropped,
    // and an escape in the key is decoded, %7Ekey becoming ~key.
    const Row rows[] = {
        {"rtmp://push.example.invalid/app/key", "rtmp://push.example.invalid/app", "key"},
        {"rtmp://push.example.invalid:1935/live/key?a=1&b=2", "rtmp://push.example.invalid:1935/live", "key?a=1&b=2"},
        {"rtmp://push.example.invalid/key", "rtmp://push.example.invalid", "key"},
        {"rtmp://push.example.invalid/app/", "rtmp://push.example.invalid/app/", ""},
        {"rtmp://push.example.invalid/app/?a=1", "rtmp://push.example.invalid/app/?a=1", ""},
        {"rtmp://push.example.invalid", "rtmp://push.example.invalid", ""},
        {"rtmp://host.invalid:1935/app/key?t=1", "rtmp://host.invalid:1935/app", "key?t=1"},
        {"rtmp://host.invalid/abc", "rtmp://host.invalid", "abc"},
        {"rtmp://host.invalid:1935/live/abc?t=1", "rtmp://host.invalid:1935/live", "abc?t=1"},
        {"rtmp://user:pw@host.invalid/a/b/k#frag", "rtmp://host.invalid/a/b", "k"},
        {"rtmps://host.invalid:443/x/%7Ekey", "rtmps://host.invalid:443/x", "~key"},
        {"rtmp://[::1]:1935/live/k", "rtmp://[::1]:1935/live", "k"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        const relay::PushTarget t = relay::splitPushUrl(QString::fromLatin1(r.url));
        EXPECT_EQ(t.rtmpUrl, QString::fromLatin1(r.rtmpUrl));
        EXPECT_EQ(t.streamKey, QString::fromLatin1(r.key));
    }
}

TEST(RelayPkce, Rfc7636AppendixB)
{
    EXPECT_EQ(RelayPortalOAuth::generateCodeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(RelayPkce, VerifiersAndTheirChallengesAgreeWithPython)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._~-]{64}$"));
    QSet<QString> seen;
    QSet<QChar> chars;
    // After -c and its script Python hands the remaining arguments to sys.argv[1:] untouched, so a
    // verifier that begins with a hyphen is not taken for an option.
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys,hashlib,base64\n"
                                    "for v in sys.argv[1:]: print(base64.urlsafe_b64encode("
                                    "hashlib.sha256(v.encode()).digest()).decode().rstrip('='))")};
    QStringList challenges;
    for (int i = 0; i < 40; ++i) {
        const QString v = RelayPortalOAuth::generateCodeVerifier();
        EXPECT_TRUE(allowed.match(v).hasMatch()) << v.toStdString();
        seen.insert(v);
        for (QChar c : v)
            chars.insert(c);
        args << v;
        challenges << RelayPortalOAuth::generateCodeChallenge(v);
    }
    EXPECT_EQ(seen.size(), 40);
    EXPECT_GT(chars.size(), 60);  // 2560 draws reach nearly all of the 66 characters
    vn::test::ChildProcess py;
    ASSERT_TRUE(py.start(QStringLiteral("/usr/bin/python3"), args));
    ASSERT_TRUE(py.waitForFinished(30000));
    // print ends each line with a newline, so without SkipEmptyParts the split would yield a 41st,
    // empty entry. The lists compare in order, which holds because args and challenges grow in the
    // same loop.
    const QStringList python = QString::fromLatin1(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(python, challenges);
}

TEST(RelayState, Forms)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    // At most 16 digits, so the value fits in 64 bits, and no zero padding: 0x0ab must read ab,
    // and zero itself is a single 0.
    static const QRegularExpression hex(QStringLiteral("^(0|[1-9a-f][0-9a-f]{0,15})$"));
    QSet<QString> states;
    for (int i = 0; i < 200; ++i) {
        const QString s = RelayPortalOAuth::newUuidState();
        EXPECT_TRUE(uuid.match(s).hasMatch()) << s.toStdString();
        EXPECT_EQ(QUuid::fromString(s).version(), QUuid::Random);
        const QString h = RelayPortalOAuth::newHexState();
        EXPECT_TRUE(hex.match(h).hasMatch()) << h.toStdString();
        states << s << h;
    }
    EXPECT_EQ(states.size(), 400);
}

TEST(RelayReplies, ExpiryAndEnvelopes)
{
    // Only a JSON number that is whole and in range is taken. A fraction, a numeric string, 2^32
    // and a missing field each give the fallback, here 5.
    EXPECT_EQ(relay::expiresIn(QJsonObject{{"expires_in", 7200}}, 5), 7200);
    EXPECT_EQ(relay::expiresIn(QJsonObject{{"expires_in", 7200.5}}, 5), 5);
    EXPECT_EQ(relay::expiresIn(QJsonObject{{"expires_in", "7200"}}, 5), 5);
    EXPECT_EQ(relay::expiresIn(QJsonObject{{"expires_in", 4294967296.0}}, 5), 5);
    EXPECT_EQ(relay::expiresIn(QJsonObject{}, 5), 5);

    // An error object outweighs a success message. An empty answer is not ok either, yet its error
    // text is empty, so callers have to test ok and not the text.
    const relay::Exchange both = relay::relayExchange(R"({"message":"success","error":{"message":"m"}})", 1);
    EXPECT_FALSE(both.ok);
    EXPECT_EQ(both.error, QStringLiteral("m"));
    const relay::Exchange none = relay::relayExchange("{}", 1);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.error.isEmpty());
    // Failure is judged by the error object: without one the result is ok, even for text that is
    // not JSON. Once it is there its code must be the string ok, so the number 0 and a missing
    // code both fail.
    EXPECT_TRUE(relay::tiktokEnvelope(R"({"error":{"code":"ok"},"data":{"a":1}})").ok);
    EXPECT_TRUE(relay::tiktokEnvelope("not json").ok);
    EXPECT_FALSE(relay::tiktokEnvelope(R"({"error":{"code":0,"message":"m"}})").ok);
    EXPECT_FALSE(relay::tiktokEnvelope(R"({"error":{}})").ok);
    EXPECT_EQ(relay::xErrors(R"({"errors":[]})").error, QStringLiteral("Unknown error"));
    EXPECT_EQ(relay::xErrors(R"({"errors":[{"message":"no"}]})").error, QStringLiteral("no"));
    // The two checks differ: the exchange fails on an error string although error_code is 0, while
    // kuaishouAnswer accepts a bare 0 and fails on 3.
    EXPECT_FALSE(relay::kuaishouExchange(R"({"error_code":0,"error":"e"})").ok);
    EXPECT_EQ(relay::kuaishouExchange(R"({"error_code":0,"error":"e"})").error, QStringLiteral("e"));
    EXPECT_TRUE(relay::kuaishouAnswer(R"({"error_code":0})").ok);
    EXPECT_FALSE(relay::kuaishouAnswer(R"({"error_code":3,"error_msg":"m"})").ok);
    EXPECT_EQ(relay::kuaishouPushUrl(QJsonObject{{"push_url", ""}, {"push_urls", QJsonArray{"rtmp://a/b/c"}}}),
              QStringLiteral("rtmp://a/b/c"));
}
