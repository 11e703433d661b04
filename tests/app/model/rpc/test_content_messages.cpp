/*
 * Checks the hand-written message encoders and decoders against a Python program that handles the
 * same messages. Python generates cases, the two tables below turn each case's JSON values into
 * bytes or its bytes into JSON values, and Python then checks the results. The other tests pin
 * exact bytes and edge cases: empty fields, repeated fields, damaged data and unset numbers. Both
 * tables are keyed by the message names that Python uses, so a name has to be spelled alike on
 * both sides.
 */
#include "AiDramaProto.h"
#include "FeedbackProto.h"
#include "LogReportProto.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out << e.toString();
    return out;
}

// Runs the oracle script with the given arguments. Its error output is merged into *out, so a
// failed assertion can print the Python traceback. A timeout returns false and leaves *out as it
// was; a crash or a non-zero exit code also returns false, but with the output filled in.
bool runPython(const QStringList& args, QString* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(VN_PROTO_ORACLE_DIR "/proto_oracle.py")} + args);
    if (!p.waitForFinished(120000))
        return false;
    *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What python reads from one of our encodings.
QJsonObject pythonReads(const char* msg, const QByteArray& encoded)
{
    QString out;
    // An EXPECT is used because ASSERT cannot return from a function with a result. After a
    // failure the caller gets whatever parses, normally an empty object, and its own checks fail
    // as well.
    EXPECT_TRUE(runPython({"parse", msg, QString::fromLatin1(encoded.toHex())}, &out)) << out.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

LogReportProto::LogInfo logInfoFrom(const QJsonObject& v)
{
    LogReportProto::LogInfo m;
    // The 64-bit time travels as text, because a JSON number read as a double is exact only up to
    // 2^53.
    m.eventTime = v.value("eventTime").toString().toLongLong();
    m.eventName = v.value("eventName").toString();
    m.deviceId = v.value("deviceId").toString();
    m.appName = v.value("appName").toString();
    m.appVersion = v.value("appVersion").toString();
    m.osVersion = v.value("osVersion").toString();
    m.platform = v.value("platform").toString();
    m.properties = v.value("properties").toString();
    m.field9 = v.value("field9").toString();
    m.field10 = v.value("field10").toString();
    m.field11 = v.value("field11").toString();
    m.result = v.value("result").toString();
    return m;
}

QJsonObject sceneValues(const AiDramaProto::SceneCard& c)
{
    return QJsonObject{{"themePackName", c.themePackName},
                       {"platform", c.platform},
                       {"duration", c.duration},
                       {"dynamicThemeLabel", c.dynamicThemeLabel},
                       {"storySeed", c.storySeed}};
}

QJsonObject commonValues(qint32 code, const QString& msg)
{
    return QJsonObject{{"code", code}, {"msg", msg}};
}

using Encoder = std::function<QByteArray(const QJsonObject&)>;
using Decoder = std::function<QJsonObject(const QByteArray&)>;

// Fills a message from a case's JSON values and returns its bytes. A key missing from the values
// reads as an empty string, an empty list or 0, so the encoder then sees the field as unset.
const std::map<QString, Encoder> kEncoders = {
    {"AiDramaProto.RefreshScenesReq",
     [](const QJsonObject& v) {
         AiDramaProto::RefreshScenesReq m;
         m.language = v.value("language").toString();
         return m.encode();
     }},
    {"AiDramaProto.GenerateCommonScriptReq",
     [](const QJsonObject& v) {
         AiDramaProto::GenerateCommonScriptReq m;
         m.language = v.value("language").toString();
         m.themePackName = v.value("themePackName").toString();
         m.dynamicThemeLabel = v.value("dynamicThemeLabel").toString();
         m.storySeed = v.value("storySeed").toString();
         m.platform = v.value("platform").toString();
         m.duration = v.value("duration").toString();
         return m.encode();
     }},
    {"AiDramaProto.GenerateCustomScriptReq",
     [](const QJsonObject& v) {
         AiDramaProto::GenerateCustomScriptReq m;
         m.language = v.value("language").toString();
         m.theme = v.value("theme").toString();
         m.contentType = v.value("contentType").toString();
         m.platform = v.value("platform").toString();
         m.duration = v.value("duration").toString();
         m.genres = strings(v.value("genres"));
         m.styles = strings(v.value("styles"));
         m.shootingRestrictions = strings(v.value("shootingRestrictions"));
         m.extraDescription = v.value("extraDescription").toString();
         return m.encode();
     }},
    {"FeedbackProto.CreateFeedbackReq",
     [](const QJsonObject& v) {
         FeedbackProto::CreateFeedbackReq m;
         m.description = v.value("description").toString();
         m.imgUrls = strings(v.value("imgUrls"));
         m.field3 = v.value("field3").toString();
         m.runtimeLogUrl = v.value("runtimeLogUrl").toString();
         m.crashLogUrl = v.value("crashLogUrl").toString();
         m.deviceInfo = v.value("deviceInfo").toString();
         m.email = v.value("email").toString();
         m.phone = v.value("phone").toString();
         m.serialNumber = v.value("serialNumber").toString();
         m.purchaseChannel = v.value("purchaseChannel").toString();
         return m.encode();
     }},
    {"LogReportProto.LogInfo", [](const QJsonObject& v) { return logInfoFrom(v).encode(); }},
    {"LogReportProto.LogReportReq",
     [](const QJsonObject& v) {
         LogReportProto::LogReportReq m;
         m.userId = v.value("userId").toInt();
         for (const QJsonValue& e : v.value("logs").toArray())
             m.logs << logInfoFrom(e.toObject());
         return m.encode();
     }},
};

// Decodes bytes and returns the fields as JSON for Python to compare. The keys have to equal
// Python's field names. No message stands in both tables: six are encoded and five are decoded.
const std::map<QString, Decoder> kDecoders = {
    {"AiDramaProto.SceneCard", [](const QByteArray& b) { return sceneValues(AiDramaProto::SceneCard::decode(b)); }},
    {"AiDramaProto.RefreshScenesResp",
     [](const QByteArray& b) {
         QJsonArray scenes;
         for (const auto& c : AiDramaProto::RefreshScenesResp::decode(b).scenes)
             scenes << sceneValues(c);
         return QJsonObject{{"scenes", scenes}};
     }},
    {"AiDramaProto.GeneratedScript",
     [](const QByteArray& b) {
         const auto s = AiDramaProto::GeneratedScript::decode(b);
         return QJsonObject{{"scriptSummary", s.scriptSummary},     {"scriptStory", s.scriptStory},
                            {"scriptStructure", s.scriptStructure}, {"scriptScene", s.scriptScene},
                            {"scriptFull", s.scriptFull},           {"scriptStoryboard", s.scriptStoryboard}};
     }},
    {"FeedbackProto.CreateFeedbackResp",
     [](const QByteArray& b) {
         const auto r = FeedbackProto::CreateFeedbackResp::decode(b);
         return commonValues(r.code, r.msg);
     }},
    {"LogReportProto.LogReportResp",
     [](const QByteArray& b) {
         const auto r = LogReportProto::LogReportResp::decode(b);
         return commonValues(r.code, r.msg);
     }},
};

}  // namespace

TEST(ContentMessages, PythonAndWeReadEachOthersEncodings)
{
    QTemporaryDir dir;
    const QString cases = dir.filePath("cases.json");
    const QString results = dir.filePath("results.json");
    QString out;
    ASSERT_TRUE(runPython({"gen", cases, "11", "content"}, &out)) << out.toStdString();
    QFile f(cases);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray list = QJsonDocument::fromJson(f.readAll()).array();
    // 440 cases are expected; a generator that wrote fewer would otherwise let the test pass with
    // less covered.
    ASSERT_EQ(list.size(), 11 * 40);
    QJsonArray res;
    for (const QJsonValue& c : list) {
        const QJsonObject o = c.toObject();
        const QString name = o.value("msg").toString();
        QJsonObject r;
        // A case is run through whichever table knows its message. The results go out as a bare
        // array without names, so there must be one per case, in the order of the cases.
        if (auto e = kEncoders.find(name); e != kEncoders.end())
            r.insert("encoded", QString::fromLatin1(e->second(o.value("values").toObject()).toHex()));
        if (auto d = kDecoders.find(name); d != kDecoders.end())
            r.insert("decoded", d->second(QByteArray::fromHex(o.value("hex").toString().toLatin1())));
        // A message known to neither table stops the test instead of being passed over.
        ASSERT_FALSE(r.isEmpty()) << "no C++ side for " << name.toStdString();
        res.append(r);
    }
    QFile w(results);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(QJsonDocument(res).toJson(QJsonDocument::Compact));
    // Closing writes out the buffered data; Python opens the file by name in the next step.
    w.close();
    ASSERT_TRUE(runPython({"check", cases, results}, &out)) << out.toStdString();
    // The summary is checked besides the exit code, so that the run must have covered 11
    // directions, the six encoders plus the five decoders.
    EXPECT_TRUE(out.contains("; 11 message directions; 0 mismatches")) << out.toStdString();
}

TEST(ContentMessages, FeedbackAlwaysCarriesField3)
{
    FeedbackProto::CreateFeedbackReq empty;
    // 1a is the tag of field 3 with wire type 2 (3 * 8 + 2 = 26) and 00 is its length. The field
    // is written even when it is empty, so an empty request still takes two bytes.
    EXPECT_EQ(empty.encode(), hex("1a00"));
    EXPECT_EQ(pythonReads("FeedbackProto.CreateFeedbackReq", empty.encode()).value("field3").toString(), "");

    FeedbackProto::CreateFeedbackReq three;
    three.description = "d";
    three.imgUrls = QStringList{"a", "b", "c"};
    three.email = "e";
    // Each list entry gets its own field 2 tag (12), in list order. Field 3 keeps its place
    // between the images and the email, whose tag 3a is field 7 (7 * 8 + 2 = 58). The unset fields
    // between them leave no bytes.
    EXPECT_EQ(three.encode(), hex("0a0164"
                                  "120161"
                                  "120162"
                                  "120163"
                                  "1a00"
                                  "3a0165"));
    const QJsonObject py = pythonReads("FeedbackProto.CreateFeedbackReq", three.encode());
    EXPECT_EQ(strings(py.value("imgUrls")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(py.value("email").toString(), "e");
}

TEST(ContentMessages, SceneAndScriptRequests)
{
    AiDramaProto::RefreshScenesReq en;
    en.language = "en_US";
    // Field 1, length 5, then the text. The literal is split because a hex escape takes all the
    // hex digits that follow: joined, \x05 would swallow the "e" of "en_US".
    EXPECT_EQ(en.encode(), QByteArray("\x0a\x05"
                                      "en_US"));
    EXPECT_EQ(pythonReads("AiDramaProto.RefreshScenesReq", en.encode()).value("language").toString(), "en_US");
    AiDramaProto::RefreshScenesReq unknown;  // a language outside the table has no name
    EXPECT_TRUE(unknown.encode().isEmpty());

    AiDramaProto::GenerateCustomScriptReq custom;
    custom.contentType = "ContentTypeShortVideoStory";
    custom.platform = "PlatformXiaohongshu";
    custom.duration = "Duration1To3Min";
    // The empty entry in the middle shows that dropping it does not disturb its neighbours.
    custom.genres = QStringList{"GenreLifeFlow", "", "GenreX"};
    custom.styles = QStringList{"StyleRealistic"};
    custom.shootingRestrictions = QStringList{"ShootLowCost"};
    const QByteArray enc = custom.encode();
    // decodeAll gives the raw values by field number, so the test can tell a field that is absent
    // from one that is present but empty. Python's reading could not show that difference.
    const auto fields = ProtobufCodec::decodeAll(enc);
    EXPECT_FALSE(fields.contains(2));
    EXPECT_FALSE(fields.contains(3)) << "empty theme";
    EXPECT_FALSE(fields.contains(10)) << "empty extra description";
    EXPECT_EQ(fields.value(7).size(), 2) << "an empty genre is not written";
    // The five other fields were given values, so each must be present.
    for (int n : {4, 5, 6, 8, 9})
        EXPECT_TRUE(fields.contains(n)) << n;
    const QJsonObject py = pythonReads("AiDramaProto.GenerateCustomScriptReq", enc);
    EXPECT_EQ(strings(py.value("genres")), (QStringList{"GenreLifeFlow", "GenreX"}));
    EXPECT_EQ(py.value("duration").toString(), "Duration1To3Min");
}

TEST(ContentMessages, ReplyDecoding)
{
    // Only fields 2 (the text "a") and 3 (the number 1) are present. Neither is a scene, so the
    // list stays empty and nothing fails.
    EXPECT_TRUE(AiDramaProto::RefreshScenesResp::decode(hex("1201611801")).scenes.isEmpty());
    // Each card is a nested message in field 1: 0a03 opens one of three bytes, and 0a0161 inside
    // it is the card's own field 1, "a". The third card has only field 2, so its text must land in
    // platform.
    const auto four = AiDramaProto::RefreshScenesResp::decode(hex("0a030a0161"
                                                                  "0a030a0162"
                                                                  "0a0412026363"
                                                                  "0a030a0164"));
    ASSERT_EQ(four.scenes.size(), 4);
    EXPECT_EQ(four.scenes[0].themePackName, "a");
    EXPECT_EQ(four.scenes[1].themePackName, "b");
    EXPECT_EQ(four.scenes[2].platform, "cc");
    EXPECT_EQ(four.scenes[3].themePackName, "d");
    // A damaged card keeps what came before the damage; the other cards are whole.
    const auto damaged = AiDramaProto::RefreshScenesResp::decode(hex("0a050a01611209"
                                                                     "0a030a0162"));
    // The first card is five bytes long: 0a0161 is whole, then 1209 announces nine bytes of field
    // 2 where none are left. The outer length still tells where the next card begins.
    ASSERT_EQ(damaged.scenes.size(), 2);
    EXPECT_EQ(damaged.scenes[0].themePackName, "a");
    EXPECT_TRUE(damaged.scenes[0].platform.isEmpty());
    EXPECT_EQ(damaged.scenes[1].themePackName, "b");

    // 2a is field 5 (5 * 8 + 2 = 42), sent first as "x" and then as "y". For a field that is not
    // repeated the last value wins, as protobuf requires.
    const auto twice = AiDramaProto::GeneratedScript::decode(hex("2a0178"
                                                                 "2a0179"));
    EXPECT_EQ(twice.scriptFull, "y");
    EXPECT_TRUE(twice.scriptSummary.isEmpty());
}

TEST(ContentMessages, LogReportWithoutUser)
{
    // The user id is left at its default, which the encoder must not write.
    LogReportProto::LogReportReq req;
    LogReportProto::LogInfo a;
    a.eventName = "app_launch";
    a.eventTime = 1;
    LogReportProto::LogInfo b;
    b.eventName = "login";
    b.result = "fail";
    req.logs = {a, LogReportProto::LogInfo{}, b};  // an empty record is skipped
    const QByteArray enc = req.encode();
    const auto fields = ProtobufCodec::decodeAll(enc);
    // Python reads the missing id as 0, so leaving it out loses nothing.
    EXPECT_FALSE(fields.contains(1));
    EXPECT_EQ(fields.value(2).size(), 2);
    const QJsonObject py = pythonReads("LogReportProto.LogReportReq", enc);
    EXPECT_EQ(py.value("userId").toInt(), 0);
    const QJsonArray logs = py.value("logs").toArray();
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].toObject().value("eventName").toString(), "app_launch");
    EXPECT_EQ(logs[0].toObject().value("eventTime").toString(), "1");
    // The failed login was third in the list and is now second: the records around the skipped one
    // keep their order.
    EXPECT_EQ(logs[1].toObject().value("result").toString(), "fail");
}
