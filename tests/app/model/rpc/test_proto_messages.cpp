#include "LoginProto.h"
#include "UserProto.h"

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

// Members from the oracle's values: int64 as text, bytes as Base64.
#define I(f) m.f = v.value(#f).toInt();
#define L(f) m.f = v.value(#f).toString().toLongLong();
#define S(f) m.f = v.value(#f).toString();
#define R(f) m.f = strings(v.value(#f));
// Values from decoded members.
#define OI(f) o.insert(#f, m.f);
#define OL(f) o.insert(#f, QString::number(m.f));
#define OS(f) o.insert(#f, m.f);
#define OB(f) o.insert(#f, QString::fromLatin1(m.f.toBase64()));
#define OR(f) o.insert(#f, QJsonArray::fromStringList(m.f));

using Encoder = std::function<QByteArray(const QJsonObject&)>;
using Decoder = std::function<QJsonObject(const QByteArray&)>;

#define REQ(T, fields)                                          \
    {                                                           \
#T, [](const QJsonObject& v) { T m; fields return m.encode(); } \
    }
#define RESP(T, fields)                                                                   \
    {                                                                                     \
#T, [](const QByteArray& b) { const T m = T::decode(b); QJsonObject o; fields return o; } \
    }
#define COMMON(T) RESP(T, OI(code) OS(msg))

QJsonObject userInfoValues(const LoginProto::UserInfo& m)
{
    QJsonObject o;
    o.insert("userId", m.userId);
    o.insert("nickname", m.nickname);
    o.insert("email", m.email);
    o.insert("headimg", m.headimg);
    o.insert("gender", m.gender);
    o.insert("country", m.country);
    o.insert("hobbies", QJsonArray::fromStringList(m.hobbies));
    o.insert("gmail", m.gmail);
    o.insert("field9", m.field9);
    o.insert("token", m.token);
    o.insert("expiresTs", QString::number(m.expiresTs));
    o.insert("hobbiesCfg", QJsonArray::fromStringList(m.hobbiesCfg));
    o.insert("phone", m.phone);
    return o;
}

const std::map<QString, Encoder> kEncoders = {
    REQ(LoginProto::RegisterReq, I(registerType) S(nickname) S(email) S(password) S(verifyCode) S(phone)),
    REQ(LoginProto::SendVerifyCodeReq, S(email) I(purpose)),
    REQ(LoginProto::SendVerifyCodeByPhoneReq, S(phone) I(purpose)),
    REQ(LoginProto::CheckVerifyCodeReq, S(email) S(verifyCode)),
    REQ(LoginProto::CheckVerifyCodeByPhoneReq, S(phone) S(verifyCode)),
    REQ(LoginProto::LoginWithEmailPwdReq, S(email) S(password)),
    REQ(LoginProto::LoginWithVerifyCodeReq, S(email) S(verifyCode)),
    REQ(LoginProto::LoginWithPhonePwdReq, S(phone) S(password)),
    REQ(LoginProto::LoginWithVerifyCodeByPhoneReq, S(phone) S(verifyCode)),
    REQ(LoginProto::LoginWithGoogleOrAppleReq, I(loginType) S(authCode)),
    REQ(LoginProto::UserInfo, I(userId) S(nickname) S(email) S(headimg) I(gender) S(country) R(hobbies) S(gmail)
                                  S(field9) S(token) L(expiresTs) R(hobbiesCfg) S(phone)),
    REQ(LoginProto::BindNewEmailReq, I(userId) S(oldEmail) S(newEmail) S(verifyCode)),
    REQ(LoginProto::BindNewPhoneReq, I(userId) S(oldPhone) S(newPhone) S(verifyCode)),
    REQ(LoginProto::ResetPwdReq, I(userId) S(email) S(newPassword) S(verifyCode)),
    REQ(LoginProto::ResetPwdByPhoneReq, I(userId) S(phone) S(newPassword) S(verifyCode)),
    REQ(LoginProto::LoginOutReq, I(userId)),
    REQ(LoginProto::GetVerifyCodeReq, S(field1) I(field2)),
    REQ(LoginProto::BindGoogleOrAppleReq, I(field1) I(field2) I(field3) S(field4)),
    REQ(LoginProto::CancelAccountReq, I(field1) S(field2) S(field3) S(field4)),
    REQ(UserProto::RefreshUserTokenReq, I(userId) S(refreshToken)),
    REQ(UserProto::GetUserInfoReq, I(userId) S(field2)),
    REQ(UserProto::UpdateProfileReq, I(userId) S(nickname) S(headimg) I(gender) R(field5) S(field6)),
    REQ(UserProto::GetThirdPartyKeyReq, S(platform)),
    REQ(UserProto::CheckUserTokenReq, I(field1) S(field2)),
};

const std::map<QString, Decoder> kDecoders = {
    COMMON(LoginProto::RegisterResp),
    COMMON(LoginProto::SendVerifyCodeResp),
    COMMON(LoginProto::SendVerifyCodeByPhoneResp),
    COMMON(LoginProto::CheckVerifyCodeResp),
    COMMON(LoginProto::CheckVerifyCodeByPhoneResp),
    {"LoginProto::UserInfo", [](const QByteArray& b) { return userInfoValues(LoginProto::UserInfo::decode(b)); }},
    {"LoginProto::LoginResp",
     [](const QByteArray& b) {
         const auto m = LoginProto::LoginResp::decode(b);
         QJsonObject o;
         OI(code) OS(msg) o.insert("user", userInfoValues(m.user));
         return o;
     }},
    COMMON(LoginProto::BindNewEmailResp),
    COMMON(LoginProto::BindNewPhoneResp),
    COMMON(LoginProto::ResetPwdResp),
    COMMON(LoginProto::ResetPwdByPhoneResp),
    COMMON(LoginProto::LoginOutResp),
    RESP(LoginProto::GetVerifyCodeResp, OI(code) OS(msg) OS(field3)),
    COMMON(LoginProto::BindGoogleOrAppleResp),
    COMMON(LoginProto::CancelAccountResp),
    RESP(UserProto::RefreshUserTokenResp, OI(code) OS(msg) OS(token) OL(expiresTs)),
    RESP(UserProto::GetUserInfoResp, OI(code) OS(msg) OB(userInfo)),
    COMMON(UserProto::UpdateProfileResp),
    RESP(UserProto::GetThirdPartyKeyResp, OI(code) OS(msg) OS(keyCipher) OS(appIdCipher) OS(appSecretCipher)),
    COMMON(UserProto::CheckUserTokenResp),
};

QString oracle()
{
    return QStringLiteral(VN_PROTO_ORACLE_DIR "/proto_oracle.py");
}

bool runPython(const QStringList& args, QString* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{oracle()} + args);
    if (!p.waitForFinished(120000))
        return false;
    *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

TEST(ProtoMessages, PythonAndWeReadEachOthersEncodingsOfEveryMessage)
{
    QTemporaryDir dir;
    const QString cases = dir.filePath("cases.json");
    const QString results = dir.filePath("results.json");
    QString out;
    ASSERT_TRUE(runPython({"gen", cases, "7"}, &out)) << out.toStdString();
    QFile f(cases);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray list = QJsonDocument::fromJson(f.readAll()).array();
    ASSERT_GT(list.size(), 1000);
    QJsonArray res;
    int encoded = 0;
    int decoded = 0;
    for (const QJsonValue& c : list) {
        const QJsonObject o = c.toObject();
        const QString name = o.value("msg").toString().replace('.', "::");
        QJsonObject r;
        if (auto e = kEncoders.find(name); e != kEncoders.end()) {
            r.insert("encoded", QString::fromLatin1(e->second(o.value("values").toObject()).toHex()));
            ++encoded;
        }
        if (auto d = kDecoders.find(name); d != kDecoders.end()) {
            r.insert("decoded", d->second(QByteArray::fromHex(o.value("hex").toString().toLatin1())));
            ++decoded;
        }
        ASSERT_FALSE(r.isEmpty()) << "no C++ side for " << name.toStdString();
        res.append(r);
    }
    QFile w(results);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(QJsonDocument(res).toJson(QJsonDocument::Compact));
    w.close();
    ASSERT_TRUE(runPython({"check", cases, results}, &out)) << out.toStdString();
    EXPECT_TRUE(out.contains(" 0 mismatches")) << out.toStdString();
    EXPECT_GT(encoded, 0);
    EXPECT_GT(decoded, 0);
}

TEST(ProtoMessages, EncodingsOfThePartsExamples)
{
    LoginProto::RegisterReq reg;
    reg.registerType = 1;
    reg.email = "a@b";
    reg.password = "pw";
    reg.verifyCode = "12";
    EXPECT_EQ(reg.encode().toHex(), QByteArray("0801"
                                               "1a03614062"
                                               "22027077"
                                               "2a023132"));

    LoginProto::LoginOutReq out;
    out.userId = 150;
    EXPECT_EQ(out.encode(), hex("089601"));
    out.userId = 0;
    EXPECT_TRUE(out.encode().isEmpty());

    LoginProto::SendVerifyCodeByPhoneReq phone;
    phone.purpose = 2;
    EXPECT_EQ(phone.encode(), hex("1002"));

    UserProto::UpdateProfileReq profile;
    EXPECT_TRUE(profile.encode().isEmpty());
    profile.gender = 2;
    EXPECT_EQ(profile.encode(), hex("2002"));

    LoginProto::ResetPwdReq reset;  // forgotten password, nobody signed in
    reset.email = "x";
    EXPECT_EQ(reset.encode(), hex("120178"));

    LoginProto::UserInfo user;
    user.hobbies = QStringList{"a", "", "b"};
    EXPECT_EQ(user.encode(), hex("3a01613a0162")) << "an empty element is not written";

    EXPECT_EQ(LoginProto::loginTypeFor(3), 1);
    EXPECT_EQ(LoginProto::loginTypeFor(4), 2);
    const std::pair<int, int> registerTypes[] = {{0, 2}, {1, 1}, {2, 1}, {3, 3}, {4, 4}, {5, 1}, {9, 1}};
    for (auto [method, type] : registerTypes)
        EXPECT_EQ(LoginProto::registerTypeFor(method), type) << method;
}

TEST(ProtoMessages, DecodingRules)
{
    // UserInfo keeps the first nickname, all hobbies; LoginResp keeps the last msg.
    const auto u = LoginProto::UserInfo::decode(hex("1201611201623a01783a01793a017a"));
    EXPECT_EQ(u.nickname, "a");
    EXPECT_EQ(u.hobbies, (QStringList{"x", "y", "z"}));
    const auto r = LoginProto::LoginResp::decode(hex("120161120162"));
    EXPECT_EQ(r.msg, "b");
    EXPECT_EQ(r.user.userId, 0) << "no field 3: an empty user";
    EXPECT_TRUE(r.user.token.isEmpty());

    // A code sent length-delimited reads as 0, a text sent as a varint as empty.
    const auto wrongWire = LoginProto::RegisterResp::decode(hex("0a0131"
                                                                "1005"));
    EXPECT_EQ(wrongWire.code, 0);
    EXPECT_TRUE(wrongWire.msg.isEmpty());
    // A userId varint of 4294967295 reads as -1; int64 keeps all bits.
    EXPECT_EQ(LoginProto::UserInfo::decode(hex("08ffffffff0f")).userId, -1);
    EXPECT_EQ(UserProto::RefreshUserTokenResp::decode(hex("20ffffffffffffffffff01")).expiresTs, -1);
    const auto empty = UserProto::GetThirdPartyKeyResp::decode(QByteArray());
    EXPECT_EQ(empty.code, 0);
    EXPECT_TRUE(empty.msg.isEmpty());

    // A reply cut inside its nested user keeps what came before the damage.
    const auto cut = LoginProto::LoginResp::decode(hex("0805"
                                                       "1a05"
                                                       "0807"
                                                       "1205"));
    EXPECT_EQ(cut.code, 5) << "field 3's length runs past the end: decoding stops after field 1";
    EXPECT_EQ(cut.user.userId, 0);
    const auto nested = LoginProto::LoginResp::decode(hex("1a05"
                                                          "0807"
                                                          "120561"));
    EXPECT_EQ(nested.user.userId, 7) << "a damaged nested user keeps its earlier fields";
    EXPECT_TRUE(nested.user.nickname.isEmpty());

    // GetUserInfoResp keeps field 3 as bytes for the caller.
    const auto info = UserProto::GetUserInfoResp::decode(hex("1a04"
                                                             "08011201"));
    EXPECT_EQ(info.userInfo, hex("08011201"));
}
