#include "AuthApiClient.h"
#include "AuthCloudFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>
#include <memory>

using vn::test::AuthCloud;
namespace ks = vn::os::keychain;

namespace {

struct Outcome {
    int successes = 0;
    int errors = 0;
    QJsonObject object;
    AuthError error;
};

using Op = std::function<void(AuthApiClient&, AuthApiClient::SuccessCallback, AuthApiClient::ErrorCallback)>;

class AuthApiClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ks::setSecureStore(ks::makeMemorySecureStore()); }
    void SetUp() override
    {
        ASSERT_TRUE(cloud().fake().isRunning()) << cloud().fake().error().toStdString();
        cloud().fake().clearRequests();
        cloud().answer({});
    }
    static AuthCloud& cloud() { return AuthCloud::get(); }

    Outcome run(const Op& op)
    {
        auto o = std::make_shared<Outcome>();
        op(
            client_,
            [o](const QJsonObject& obj) {
                ++o->successes;
                o->object = obj;
            },
            [o](const AuthError& e) {
                ++o->errors;
                o->error = e;
            });
        vn::test::waitUntil([o] { return o->successes + o->errors > 0; }, 20000);
        QCoreApplication::processEvents();
        return *o;
    }

    AuthApiClient client_;
};

struct Case {
    const char* name;
    Op op;
    const char* method;
    const char* userId;
    const char* token;
    QJsonObject req;  // every field as the fake decoded it
};

const AuthApiClient::SuccessCallback kNoSuccess;

}  // namespace

TEST_F(AuthApiClientTest, EachOperationAsTheFakeDecodesIt)
{
    auto login = [](LoginRequest r) { return [r](AuthApiClient& c, auto s, auto e) { c.login(r, s, e); }; };
    LoginRequest phonePwd{AuthMethod::Phone, "x@example.invalid", "+49 151", "pw-Ä1", {}, {}};
    LoginRequest phoneCode = phonePwd;
    phoneCode.verifyCode = "123456";  // the code wins over the password
    LoginRequest emailPwd{AuthMethod::Email, "x@example.invalid", "", "pw-2", {}, {}};
    LoginRequest emailCode = emailPwd;
    emailCode.verifyCode = "654321";
    LoginRequest google{AuthMethod::Google, {}, {}, {}, {}, "google-cred"};
    LoginRequest apple{AuthMethod::Apple, {}, {}, {}, {}, "apple-cred"};
    RegisterRequest reg{AuthMethod::Phone, "r@example.invalid", "+1 2", "pw-r", "777", "Nick"};

    const QList<Case> cases = {
        {"phone password",
         login(phonePwd),
         "login.loginWithPhonePwd",
         "0",
         "",
         {{"phone", "+49 151"}, {"password", "pw-Ä1"}}},
        {"phone code",
         login(phoneCode),
         "login.loginWithVerifyCodeByPhone",
         "0",
         "",
         {{"phone", "+49 151"}, {"verifyCode", "123456"}}},
        {"e-mail password",
         login(emailPwd),
         "login.loginWithEmailPwd",
         "0",
         "",
         {{"email", "x@example.invalid"}, {"password", "pw-2"}}},
        {"e-mail code",
         login(emailCode),
         "login.loginWithVerifyCode",
         "0",
         "",
         {{"email", "x@example.invalid"}, {"verifyCode", "654321"}}},
        {"google",
         login(google),
         "login.loginWithGoogleOrApple",
         "0",
         "",
         {{"loginType", 1}, {"authCode", "google-cred"}}},
        {"apple",
         login(apple),
         "login.loginWithGoogleOrApple",
         "0",
         "",
         {{"loginType", 2}, {"authCode", "apple-cred"}}},
        {"register",
         [reg](AuthApiClient& c, auto s, auto e) { c.registerAccount(reg, s, e); },
         "login.register",
         "0",
         "",
         {{"registerType", 2},
          {"nickname", "Nick"},
          {"email", "r@example.invalid"},
          {"password", "pw-r"},
          {"verifyCode", "777"},
          {"phone", "+1 2"}}},
        {"sms code",
         [](AuthApiClient& c, auto s, auto e) { c.sendSmsCode("+1 3", 2, s, e); },
         "login.sendVerifyCodeByPhone",
         "0",
         "",
         {{"phone", "+1 3"}, {"purpose", 2}}},
        {"e-mail code",
         [](AuthApiClient& c, auto s, auto e) { c.sendEmailCode("m@example.invalid", 1, s, e); },
         "login.sendVerifyCode",
         "0",
         "",
         {{"email", "m@example.invalid"}, {"purpose", 1}}},
        {"reset code by phone",
         [](AuthApiClient& c, auto s, auto e) { c.sendCodeForResetPassword("+1 4", true, s, e); },
         "login.sendVerifyCodeByPhone",
         "0",
         "",
         {{"phone", "+1 4"}, {"purpose", 3}}},
        {"reset code by e-mail",
         [](AuthApiClient& c, auto s, auto e) { c.sendCodeForPasswordReset("p@example.invalid", false, s, e); },
         "login.sendVerifyCode",
         "0",
         "",
         {{"email", "p@example.invalid"}, {"purpose", 3}}},
        {"phone change code",
         [](AuthApiClient& c, auto s, auto e) { c.sendCodeForPhoneChange("+1 5", s, e); },
         "login.sendVerifyCodeByPhone",
         "0",
         "",
         {{"phone", "+1 5"}, {"purpose", 5}}},
        {"e-mail change code",
         [](AuthApiClient& c, auto s, auto e) { c.sendCodeForEmailChange("q@example.invalid", s, e); },
         "login.sendVerifyCode",
         "0",
         "",
         {{"email", "q@example.invalid"}, {"purpose", 6}}},
        {"check code",
         [](AuthApiClient& c, auto s, auto e) { c.checkVerifyCode("c@example.invalid", "11", s, e); },
         "login.checkVerifyCode",
         "0",
         "",
         {{"email", "c@example.invalid"}, {"verifyCode", "11"}}},
        {"check phone code",
         [](AuthApiClient& c, auto s, auto e) { c.checkVerifyCodeByPhone("+1 6", "22", s, e); },
         "login.checkVerifyCodeByPhone",
         "0",
         "",
         {{"phone", "+1 6"}, {"verifyCode", "22"}}},
        {"renewal",
         [](AuthApiClient& c, auto s, auto e) { c.refreshToken(42, "rt-secret", s, e); },
         "user.refreshUserToken",
         "42",
         "rt-secret",
         {{"userId", 42}, {"refreshToken", "rt-secret"}}},
        {"profile",
         [](AuthApiClient& c, auto s, auto e) { c.fetchUserProfile(43, "at-1", s, e); },
         "user.getUserInfo",
         "43",
         "at-1",
         {{"userId", 43}, {"field2", ""}}},
        {"logout",
         [](AuthApiClient& c, auto s, auto e) { c.logout(44, "at-2", s, e); },
         "login.loginOut",
         "44",
         "at-2",
         {{"userId", 44}}},
        {"update profile",
         [](AuthApiClient& c, auto s, auto e) { c.updateProfile(45, "at-3", "N2", "https://i.invalid/a", 2, s, e); },
         "user.updateProfile",
         "45",
         "at-3",
         {{"userId", 45},
          {"nickname", "N2"},
          {"headimg", "https://i.invalid/a"},
          {"gender", 2},
          {"field5", QJsonArray()},
          {"field6", ""}}},
        {"bind e-mail",
         [](AuthApiClient& c, auto s, auto e) {
             c.bindNewEmail(46, "at-4", "o@example.invalid", "n@example.invalid", "33", s, e);
         },
         "login.bindNewEmail",
         "46",
         "at-4",
         {{"userId", 46}, {"oldEmail", "o@example.invalid"}, {"newEmail", "n@example.invalid"}, {"verifyCode", "33"}}},
        {"bind phone",
         [](AuthApiClient& c, auto s, auto e) { c.bindNewPhone(47, "at-5", "+1 7", "+1 8", "44", s, e); },
         "login.bindNewPhone",
         "47",
         "at-5",
         {{"userId", 47}, {"oldPhone", "+1 7"}, {"newPhone", "+1 8"}, {"verifyCode", "44"}}},
        {"reset by phone",
         [](AuthApiClient& c, auto s, auto e) { c.resetPassword(0, "", "+1 9", true, "npw", "55", s, e); },
         "login.resetPwdByPhone",
         "0",
         "",
         {{"userId", 0}, {"phone", "+1 9"}, {"newPassword", "npw"}, {"verifyCode", "55"}}},
        {"reset by e-mail",
         [](AuthApiClient& c, auto s, auto e) {
             c.resetPassword(48, "at-6", "z@example.invalid", false, "npw2", "66", s, e);
         },
         "login.resetPwd",
         "48",
         "at-6",
         {{"userId", 48}, {"email", "z@example.invalid"}, {"newPassword", "npw2"}, {"verifyCode", "66"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().fake().clearRequests();
        const Outcome o = run(c.op);
        const auto reqs = cloud().fake().requests();
        ASSERT_EQ(reqs.size(), 1);
        const QJsonObject r = reqs.first();
        EXPECT_EQ(r.value("problems").toArray(), QJsonArray()) << QJsonDocument(r).toJson().toStdString();
        EXPECT_EQ(r.value("method").toString(), c.method);
        EXPECT_EQ(r.value("userid").toString(), c.userId);
        EXPECT_EQ(r.value("envelope").toObject().value("user_token").toString(), c.token);
        EXPECT_EQ(r.value("req").toObject(), c.req) << QJsonDocument(r.value("req").toObject()).toJson().toStdString();
        // The default answer is an empty "data": an empty login reply still has code 0.
        EXPECT_EQ(o.successes, 1);
        EXPECT_EQ(o.errors, 0);
    }
}

TEST_F(AuthApiClientTest, RegisterTypeAndUnusedLoginMethods)
{
    for (auto [method, type] :
         {std::pair{AuthMethod::Email, 1}, std::pair{static_cast<AuthMethod>(2), 1}, std::pair{AuthMethod::Phone, 2},
          std::pair{AuthMethod::Google, 3}, std::pair{AuthMethod::Apple, 4}}) {
        cloud().fake().clearRequests();
        RegisterRequest r;
        r.method = method;
        run([r](AuthApiClient& c, auto s, auto e) { c.registerAccount(r, s, e); });
        ASSERT_EQ(cloud().fake().requests().size(), 1);
        EXPECT_EQ(cloud().fake().requests().first().value("req").toObject().value("registerType").toInt(), type);
    }
    cloud().fake().clearRequests();
    int calls = 0;
    for (int m : {2, 5, 255}) {
        LoginRequest r;
        r.method = static_cast<AuthMethod>(m);
        r.password = "pw";
        client_.login(
            r, [&](const QJsonObject&) { ++calls; }, [&](const AuthError&) { ++calls; });
    }
    vn::test::waitUntil([] { return false; }, 300);  // nothing may arrive
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(cloud().fake().requests().isEmpty());
}

TEST_F(AuthApiClientTest, LoginRenewalAndProfileObjects)
{
    const QJsonObject user{{"userId", 42},
                           {"nickname", "Nïck"},
                           {"email", "u@example.invalid"},
                           {"headimg", "https://img.invalid/1"},
                           {"gender", 2},
                           {"country", "FR"},
                           {"hobbies", QJsonArray{"a", "b"}},
                           {"gmail", "g@example.invalid"},
                           {"field9", "ignored"},
                           {"token", "tok-XYZ"},
                           {"expiresTs", "1900000000"},
                           {"hobbiesCfg", QJsonArray{"c"}},
                           {"phone", "+33 1"}};
    cloud().answer(
        {{"login.loginWithEmailPwd", AuthCloud::reply("LoginProto.LoginResp", {{"code", 0}, {"user", user}})},
         {"user.refreshUserToken",
          AuthCloud::reply("UserProto.RefreshUserTokenResp", {{"token", "tok-2"}, {"expiresTs", "1900000123"}})},
         {"user.getUserInfo",
          AuthCloud::reply("UserProto.GetUserInfoResp",
                           {{"userInfo", QJsonObject{{"msg", "LoginProto.UserInfo"}, {"values", user}}}})}});
    const QJsonObject wantUser{{"userId", "42"},
                               {"nickname", "Nïck"},
                               {"headimg", "https://img.invalid/1"},
                               {"email", "u@example.invalid"},
                               {"phone", "+33 1"},
                               {"gender", 2},
                               {"country", "FR"},
                               {"gmail", "g@example.invalid"},
                               {"hobbies", QJsonArray{"a", "b"}},
                               {"hobbiesCfg", QJsonArray{"c"}}};
    LoginRequest r;
    r.method = AuthMethod::Email;
    r.email = "u@example.invalid";
    r.password = "pw";
    const Outcome login = run([r](AuthApiClient& c, auto s, auto e) { c.login(r, s, e); });
    ASSERT_EQ(login.successes, 1);
    const QJsonObject token{{"accessToken", "tok-XYZ"},
                            {"refreshToken", "tok-XYZ"},
                            {"accessExpiresAt", 1900000000LL},
                            {"refreshExpiresAt", 1900000000LL}};
    EXPECT_EQ(login.object, (QJsonObject{{"token", token}, {"user", wantUser}}));

    const Outcome renewal = run([](AuthApiClient& c, auto s, auto e) { c.refreshToken(42, "tok-XYZ", s, e); });
    ASSERT_EQ(renewal.successes, 1);
    EXPECT_EQ(renewal.object, (QJsonObject{{"token", QJsonObject{{"accessToken", "tok-2"},
                                                                 {"refreshToken", "tok-2"},
                                                                 {"accessExpiresAt", 1900000123LL},
                                                                 {"refreshExpiresAt", 1900000123LL}}}}));

    const Outcome profile = run([](AuthApiClient& c, auto s, auto e) { c.fetchUserProfile(42, "tok-2", s, e); });
    ASSERT_EQ(profile.successes, 1);
    EXPECT_EQ(profile.object, (QJsonObject{{"user", wantUser}}));
}

TEST_F(AuthApiClientTest, RefusalsAndBodyCodes)
{
    QSignalSpy unauthorized(&client_, &AuthApiClient::unauthorizedReceived);
    const auto logout = [](AuthApiClient& c, auto s, auto e) { c.logout(1, "at", s, e); };
    // Which failures of the user's own credentials count as a refusal.
    const QList<std::pair<QJsonObject, int>> answers = {
        {AuthCloud::status(401), 1},
        {AuthCloud::serverError(10004, "unauthorized"), 1},
        {AuthCloud::serverError(20104, "x"), 1},
        {AuthCloud::serverError(20105, "x"), 1},
        {AuthCloud::serverError(20110, "x"), 1},
        {AuthCloud::status(500), 0},
        {AuthCloud::serverError(20001, "other"), 0},
        {AuthCloud::reply("LoginProto.LoginOutResp", {{"code", 10004}, {"msg", "in the body"}}), 1},
    };
    for (const auto& [answer, refusal] : answers) {
        SCOPED_TRACE(QJsonDocument(answer).toJson().toStdString());
        unauthorized.clear();
        cloud().answer({{"login.loginOut", answer}});
        bool signalledFirst = false;
        auto o = std::make_shared<Outcome>();
        client_.logout(1, "at", kNoSuccess, [&, o](const AuthError& e) {
            ++o->errors;
            o->error = e;
            signalledFirst = unauthorized.size() == 1;
        });
        ASSERT_TRUE(vn::test::waitUntil([o] { return o->errors > 0; }, 20000));
        EXPECT_EQ(unauthorized.size(), refusal);
        EXPECT_EQ(signalledFirst, refusal == 1) << "the signal comes before the error callback";
        EXPECT_NE(o->error.code, 0);
        EXPECT_TRUE(o->error.detail.isEmpty());
    }
    EXPECT_EQ(run(logout).errors, 1);

    // The same refusal on the renewal or the profile: only the error callback.
    cloud().answer({{"user.refreshUserToken", AuthCloud::status(401)}, {"user.getUserInfo", AuthCloud::status(401)}});
    unauthorized.clear();
    const Outcome renewal = run([](AuthApiClient& c, auto s, auto e) { c.refreshToken(1, "rt", s, e); });
    const Outcome profile = run([](AuthApiClient& c, auto s, auto e) { c.fetchUserProfile(1, "at", s, e); });
    EXPECT_EQ(renewal.error.code, 204);
    EXPECT_EQ(profile.error.code, 204);
    EXPECT_EQ(unauthorized.size(), 0);

    // A refusal in the body of a reply that carries nothing else is a failure.
    cloud().answer(
        {{"login.sendVerifyCodeByPhone",
          AuthCloud::reply("LoginProto.SendVerifyCodeByPhoneResp", {{"code", 20020}, {"msg", "too many"}})},
         {"login.loginWithPhonePwd", AuthCloud::reply("LoginProto.LoginResp", {{"code", 20003}, {"msg", "bad pw"}})}});
    const Outcome sms = run([](AuthApiClient& c, auto s, auto e) { c.sendSmsCode("+1", 2, s, e); });
    EXPECT_EQ(sms.successes, 0);
    EXPECT_EQ(sms.error, (AuthError{20020, "too many", {}}));
    LoginRequest r;
    r.phone = "+1";
    r.password = "pw";
    const Outcome login = run([r](AuthApiClient& c, auto s, auto e) { c.login(r, s, e); });
    EXPECT_EQ(login.successes, 0);
    EXPECT_EQ(login.error, (AuthError{20003, "bad pw", {}}));
}

TEST_F(AuthApiClientTest, DeleteAccountFailsBeforeReturningAndEmptyCallbacksAreSkipped)
{
    bool called = false;
    AuthError got;
    client_.deleteAccount(1, "at", kNoSuccess, [&](const AuthError& e) {
        called = true;
        got = e;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(got, (AuthError{-1, "Delete account not yet implemented", {}}));
    client_.deleteAccount(1, "at", {}, {});
    EXPECT_TRUE(cloud().fake().requests().isEmpty()) << "nothing is sent";

    // Two empty callbacks: the request goes out, nothing is called.
    client_.sendEmailCode("e@example.invalid", 2, {}, {});
    EXPECT_TRUE(vn::test::waitUntil([] { return AuthCloud::get().fake().requests().size() == 1; }, 20000));
}

TEST_F(AuthApiClientTest, NoSecretInTheLog)
{
    vn::test::LogCapture log;
    cloud().answer({{"login.loginWithEmailPwd",
                     AuthCloud::reply("LoginProto.LoginResp",
                                      {{"user", QJsonObject{{"userId", 5}, {"token", "SECRET-TOKEN-1"}}}})},
                    {"login.resetPwd", AuthCloud::serverError(10004, "no")}});
    LoginRequest r;
    r.method = AuthMethod::Email;
    r.email = "e@example.invalid";
    r.password = "SECRET-PASSWORD-1";
    r.verifyCode = "";
    EXPECT_EQ(run([r](AuthApiClient& c, auto s, auto e) { c.login(r, s, e); }).successes, 1);
    run([](AuthApiClient& c, auto s, auto e) {
        c.resetPassword(5, "SECRET-TOKEN-1", "e@example.invalid", false, "SECRET-PASSWORD-2", "SECRET-CODE", s, e);
    });
    EXPECT_TRUE(log.contains("[AuthApiClient] login resp"));
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
}
