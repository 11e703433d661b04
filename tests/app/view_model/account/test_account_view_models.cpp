/*
 * Drives the account managers and view models against a fake cloud and checks the requests it
 * decoded, the signals emitted and the properties pages read. The managers are singletons shared
 * by the tests, so the fixture signs out and clears the fake before each test and returns to the
 * global region afterwards. Replies are awaited in real time, while countdowns run on a manual
 * clock that the test advances. Some tests emit AuthManager signals themselves to reach a state
 * without the server. Order matters for the first test, which needs a region manager that has no
 * provider yet.
 */
#include "AccountCloud.h"
#include "AccountVM.h"
#include "AnalyticsManager.h"
#include "LoginVM.h"
#include "OAuthTestSupport.h"
#include "ProfileManager.h"
#include "RegionManager.h"
#include "RegisterVM.h"
#include "VnClock.h"
#include "VnSecureStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using vn::test::AccountUser;
using vn::test::AuthCloud;
using vn::test::requestBodies;

namespace {

// A bare success: error code 0 with no text and no data, enough for methods such as sending a
// code, where just the outcome counts.
QJsonObject ok()
{
    return QJsonObject{{"json", QJsonObject{{"error_code", 0}, {"error_msg", ""}, {"data", ""}}}};
}

// Collects the first argument of each emission, so a whole run of countdown ticks can be compared
// with one list.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toInt();
    return out;
}

// Counts downwards with both ends included: range(58, 0) holds 59 values, the ticks that follow a
// start at 59. If from is below to, the list is empty.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i >= to; --i)
        out << i;
    return out;
}

class AccountTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Replaced before the managers are first used, so the tokens of the test sessions stay in
        // memory and do not reach the system's store.
        vn::os::keychain::setSecureStore(vn::os::keychain::makeMemorySecureStore());
        // Reports the fake's own start-up error here; without the fake, tests would just run into
        // their long time-outs.
        ASSERT_TRUE(AuthCloud::get().fake().isRunning()) << AuthCloud::get().fake().error().toStdString();
        AnalyticsManager::Instance()->initialize();
    }
    void SetUp() override
    {
        // The session lives in a singleton and outlasts the test that opened it, so each test
        // begins by ending it.
        if (AuthManager::Instance()->currentUser()) {
            ASSERT_TRUE(vn::test::signOut());
        }
        // Comes after the sign-out, which is itself a request that the fake records and would
        // upset the counts below.
        AuthCloud::get().fake().clearRequests();
        // Clears the replies scripted by the previous test, which could otherwise answer a request
        // of this one.
        AuthCloud::get().answer({});
    }
    // Runs after every test, so a domestic region does not leak into the next. It also gives the
    // region manager a provider, which ends the state the first test relies on.
    void TearDown() override { RegionManager::Instance()->switchRegion(RegionType::Global); }

    // Image bytes the fake keeps; python's digest of the upload is checked against it.
    QString writeImage(const QString& name)
    {
        QImage img(48, 48, QImage::Format_RGB32);
        img.fill(QColor(0x33, 0x66, 0x99));
        const QString path = dir_.filePath(name);
        img.save(path);
        return path;
    }
    static QString sha256(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    }

    // A new fixture object is built for each test, so the written images last for one test and go
    // with the folder.
    QTemporaryDir dir_;
};

// Runs first: the region manager has no provider until a region is switched.
TEST_F(AccountTest, WithoutProviderGlobalPagesNoMethodsAndTheEmailPath)
{
    // Any earlier test would have switched the region in TearDown, so moving this one down the
    // file makes the assertion fail.
    ASSERT_EQ(RegionManager::Instance()->provider(), nullptr);
    LoginVM login;
    RegisterVM reg;
    // A missing provider must lead to the global pages, an empty method list and empty addresses,
    // not to the use of a null pointer.
    EXPECT_EQ(login.loginPageUrl(), "qrc:/qml/View/Account/LoginDlgGlobal.qml");
    EXPECT_TRUE(login.supportedMethods().isEmpty());
    EXPECT_EQ(login.currentAuthMethod(), 0);
    EXPECT_EQ(reg.registerPageUrl(), "qrc:/qml/View/Account/RegisterDlgGlobal.qml");
    EXPECT_EQ(reg.privacyPolicyUrl(), "");
    EXPECT_EQ(reg.termsOfServiceUrl(), "");
    EXPECT_FALSE(AccountVM::Instance()->isDomestic());

    const AccountUser user;
    ASSERT_TRUE(vn::test::signIn(user));
    QSignalSpy changed(ProfileManager::Instance(), &ProfileManager::identifierChanged);
    QSignalSpy reset(ProfileManager::Instance(), &ProfileManager::codeSentForPassword);
    ProfileManager::Instance()->changeIdentifier("new@example.invalid", "1234");
    ProfileManager::Instance()->sendCodeForPasswordReset();
    // wait reports just emissions that arrive while it runs; the size check covers a signal that
    // was already there.
    ASSERT_TRUE(changed.wait(20000) || changed.size() == 1);
    ASSERT_TRUE(vn::test::waitUntil([&] { return reset.size() == 1; }, 20000));
    const auto binds = requestBodies("login.bindNewEmail");
    ASSERT_EQ(binds.size(), 1);
    EXPECT_EQ(binds[0].value("userId").toInt(), 42);
    // The caller passes the new address alone, so the old one and the user id have to come from
    // the signed-in record.
    EXPECT_EQ(binds[0].value("oldEmail").toString(), user.email);
    EXPECT_EQ(binds[0].value("newEmail").toString(), "new@example.invalid");
    EXPECT_EQ(binds[0].value("verifyCode").toString(), "1234");
    const auto codes = requestBodies("login.sendVerifyCode");
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0].value("email").toString(), user.email);
    // A code for a password reset is requested with purpose 3, and it goes to the address in the
    // record, as the call takes no argument.
    EXPECT_EQ(codes[0].value("purpose").toInt(), 3);
    // Without a provider the e-mail methods are the default, so the phone methods must not be
    // called as well.
    EXPECT_TRUE(AuthCloud::get().requests("login.bindNewPhone").isEmpty());
    EXPECT_TRUE(AuthCloud::get().requests("login.sendVerifyCodeByPhone").isEmpty());
}

TEST_F(AccountTest, IdentifierChangeFollowsTheRegion)
{
    const AccountUser user;
    ASSERT_TRUE(vn::test::signIn(user));
    // Each row gives the method and the body keys its region has to use: domestic binds a phone
    // number, global an e-mail address. The old value is expected from the signed-in record, since
    // changeIdentifier is given the new one alone.
    struct Case {
        RegionType region;
        const char* method;
        const char* oldKey;
        QString oldValue;
        const char* newKey;
        QString newValue;
    } cases[] = {
        {RegionType::Domestic, "login.bindNewPhone", "oldPhone", user.phone, "newPhone", "13900000002"},
        {RegionType::Global, "login.bindNewEmail", "oldEmail", user.email, "newEmail", "other@example.invalid"},
    };
    for (const Case& c : cases) {
        RegionManager::Instance()->switchRegion(c.region);
        // Cleared for each row, so the count of one and the check of the other region's method
        // concern this row's request alone.
        AuthCloud::get().fake().clearRequests();
        QSignalSpy changed(ProfileManager::Instance(), &ProfileManager::identifierChanged);
        ProfileManager::Instance()->changeIdentifier(c.newValue, "5678");
        ASSERT_TRUE(changed.wait(20000)) << c.method;
        const auto binds = requestBodies(c.method);
        ASSERT_EQ(binds.size(), 1) << c.method;
        EXPECT_EQ(binds[0].value(c.oldKey).toString(), c.oldValue) << c.method;
        EXPECT_EQ(binds[0].value(c.newKey).toString(), c.newValue) << c.method;
        EXPECT_EQ(binds[0].value("verifyCode").toString(), "5678") << c.method;
        // The method of the other region; a change that went out both ways would pass the checks
        // above and fail here.
        const char* other = c.region == RegionType::Domestic ? "login.bindNewEmail" : "login.bindNewPhone";
        EXPECT_TRUE(AuthCloud::get().requests(other).isEmpty()) << c.method;
    }
}

TEST_F(AccountTest, AvatarUploadSavesTheFieldsHeldWhenItFinishes)
{
    AccountUser user;
    ASSERT_TRUE(vn::test::signIn(user));
    const QString file = writeImage("face.png");
    // The hold entry keeps the upload open until a file of that name appears in the fake's folder,
    // which gives the test time to change the record midway. keepAvatars makes the fake store the
    // uploaded bytes for the comparison at the end.
    QJsonObject script{{"rpc", QJsonObject{{"user.getUserInfo", user.profileReply()}}},
                       {"upload", QJsonObject{{"hold", "upload-gate"}}},
                       {"keepAvatars", true}};
    AuthCloud::get().fake().setScript(script);
    QSignalSpy updated(ProfileManager::Instance(), &ProfileManager::profileUpdated);
    ProfileManager::Instance()->uploadAvatar(file);
    // The upload has to be under way before the record changes. Otherwise the new values could
    // already be there when it starts, and the test would prove nothing.
    ASSERT_TRUE(vn::test::waitUntil([] { return !AuthCloud::get().requests("user.uploadAvatar").isEmpty(); }, 20000));

    // The record changes while the upload is held.
    user.nickname = "Later";
    user.gender = 2;
    // Just the profile reply is exchanged; the script is sent again with its hold entry, so the
    // upload stays blocked.
    script["rpc"] = QJsonObject{{"user.getUserInfo", user.profileReply()}};
    AuthCloud::get().fake().setScript(script);
    AuthManager::Instance()->fetchUserProfile();
    ASSERT_TRUE(vn::test::waitUntil([] { return AuthManager::Instance()->currentUser()->nickname == "Later"; }, 20000));
    // The file's existence is the release, so it is created empty.
    QFile gate(AuthCloud::get().fake().dir() + "/upload-gate");
    ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
    gate.close();

    ASSERT_TRUE(updated.wait(30000));
    const QJsonObject up = AuthCloud::get().requests("user.uploadAvatar").first();
    const QString kept = up.value("kept").toString();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(up.value("userid").toString(), "42");
    // A single save is expected. Its nickname "Later" and gender 2 show that the fields are read
    // when the upload ends; values taken at the start would be "Nick" and 1.
    const auto saves = requestBodies("user.updateProfile");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].value("nickname").toString(), "Later");
    EXPECT_EQ(saves[0].value("gender").toInt(), 2);
    // The saved address ends in the name under which the fake stored the file, not in the local
    // name face.png.
    EXPECT_EQ(saves[0].value("headimg").toString(), AuthCloud::get().fake().origin() + "/files/" + kept);
    // Equal digests show that the image arrived unchanged.
    EXPECT_EQ(sha256(AuthCloud::get().fake().dir() + "/files/" + kept), sha256(file));
    // A gate file left in the folder would let the next held upload through at once.
    QFile::remove(gate.fileName());
}

TEST_F(AccountTest, UploadAcceptedButSaveRefusedEmitsOnlyTheProfileFailure)
{
    const AccountUser user;
    // A refusal of the credentials: only the failure signal, the session is left alone.
    ASSERT_TRUE(vn::test::signIn(user, {{"user.updateProfile", AuthCloud::serverError(10004, "refused")}}));
    // The spies are created after the sign-in, so its own state changes are not counted.
    QSignalSpy state(AuthManager::Instance(), &AuthManager::stateChanged);
    QSignalSpy updated(ProfileManager::Instance(), &ProfileManager::profileUpdated);
    QSignalSpy failed(ProfileManager::Instance(), &ProfileManager::profileUpdateFailed);
    QSignalSpy uploadFailed(ProfileManager::Instance(), &ProfileManager::avatarUploadFailed);
    ProfileManager::Instance()->uploadAvatar(writeImage("a.png"));
    ASSERT_TRUE(failed.wait(30000));
    EXPECT_EQ(failed.first().at(0).value<AuthError>().code, 10004);
    EXPECT_EQ(requestBodies("user.updateProfile").size(), 1);
    // The upload itself went through and the save did not, so neither the success signal nor the
    // upload failure fits. A page hears of one failure.
    EXPECT_EQ(updated.size(), 0);
    EXPECT_EQ(uploadFailed.size(), 0);
    EXPECT_EQ(state.size(), 0);
    EXPECT_TRUE(AuthManager::Instance()->isLoggedIn());
    // Code 10004 must not set off a token refresh or a sign-out, even though the view model uses
    // the same code for a missing user.
    EXPECT_TRUE(AuthCloud::get().requests("user.refreshUserToken").isEmpty());
    EXPECT_TRUE(AuthCloud::get().requests("login.loginOut").isEmpty());
}

TEST_F(AccountTest, OperationsNeedingAUserFailWithoutOne)
{
    ASSERT_FALSE(AuthManager::Instance()->currentUser());
    ProfileManager* pm = ProfileManager::Instance();
    QSignalSpy code(pm, &ProfileManager::codeFailed);
    QSignalSpy ident(pm, &ProfileManager::identifierChangeFailed);
    QSignalSpy pass(pm, &ProfileManager::passwordChangeFailed);
    // A separate view model beside the shared instance; both listen to the same managers, so it
    // receives the failures as well.
    AccountVM vm;
    vm.sendCodeForPasswordReset();
    vm.changeIdentifier("x@example.invalid", "1234");
    vm.changePassword("newpass", "1234");
    // Checked without waiting: with no user there is nothing to send, so the failures must be
    // emitted during the calls themselves.
    ASSERT_EQ(code.size(), 1);
    ASSERT_EQ(ident.size(), 1);
    ASSERT_EQ(pass.size(), 1);
    for (QSignalSpy* s : {&code, &ident, &pass})
        EXPECT_EQ(s->first().at(0).value<AuthError>().code, 10004);
    // Each call failed at once, so the busy state must be off again, or the page would stay
    // blocked.
    EXPECT_FALSE(vm.isProfileUpdating());
    EXPECT_EQ(vm.errorMessageKey(), "AccountErrUnauthorized");
    // Analytics reports leave on their own schedule and may be among the requests; anything else
    // means an operation was sent without a user.
    for (const QJsonObject& r : AuthCloud::get().fake().requests())
        EXPECT_EQ(r.value("method").toString(), "log_report.logReport") << "nothing but analytics is sent";
}

TEST_F(AccountTest, CodeCountdownRestartsAtFiftyNineAndStopsAtZero)
{
    AuthCloud::get().answer({{"login.sendVerifyCode", ok()}});
    // Time moves only when the test advances this clock, so ticks can be counted exactly. The 1000
    // passed to the view model is the tick interval in milliseconds.
    vn::ManualClock manual;
    AccountVM vm(manual.clock(), 1000);
    QSignalSpy ticks(&vm, &AccountVM::identifierSmsCountdownChanged);
    vm.sendCodeForIdentifierChange("a@example.invalid");
    // The countdown starts with the reply, not with the request, so the test waits in real time
    // while the manual clock stands still.
    ASSERT_TRUE(vn::test::waitUntil([&] { return vm.identifierSmsCountdown() == 59; }, 20000));
    EXPECT_FALSE(vm.isProfileUpdating());
    // Ten ticks bring 59 down to 49, which shows that the countdown is running before it is
    // restarted.
    for (int i = 0; i < 10; ++i)
        manual.advance(1000);
    EXPECT_EQ(vm.identifierSmsCountdown(), 49);
    // Moves half an interval on, so a timer left over from the first countdown would fire 500 ms
    // after the restart, ahead of the new one.
    manual.advance(500);
    vm.sendCodeForIdentifierChange("a@example.invalid");
    ASSERT_TRUE(vn::test::waitUntil([&] { return vm.identifierSmsCountdown() == 59; }, 20000));
    // Drops the ticks so far and the jump back to 59, so the list below holds the second countdown
    // alone.
    ticks.clear();
    manual.advance(500);  // the first countdown's next tick would fall due here
    EXPECT_TRUE(ticks.isEmpty());
    // 59 ticks lead from 59 to 0. The other 11 show that the countdown stops there and does not go
    // negative or repeat the zero.
    for (int i = 0; i < 70; ++i)
        manual.advance(1000);
    EXPECT_EQ(ints(ticks), range(58, 0));
    // The password countdown is separate and must not move when the code was for an identifier
    // change.
    EXPECT_EQ(vm.passwordSmsCountdown(), 0);
}

TEST_F(AccountTest, FailedCodeRequestStartsNoCountdown)
{
    AuthCloud::get().answer({{"login.sendVerifyCode", AuthCloud::serverError(20001, "no")}});
    vn::ManualClock manual;
    AccountVM vm(manual.clock(), 1000);
    QSignalSpy busy(&vm, &AccountVM::isProfileUpdatingChanged);
    vm.sendCodeForIdentifierChange("a@example.invalid");
    // The busy state changes twice, on with the request and off with the reply, so the second
    // change marks the end of the request.
    ASSERT_TRUE(vn::test::waitUntil([&] { return busy.size() == 2; }, 20000));
    EXPECT_FALSE(vm.isProfileUpdating());
    EXPECT_FALSE(vm.errorMessageKey().isEmpty());
    // Five intervals pass, so a countdown started by mistake would show up here.
    manual.advance(5000);
    EXPECT_EQ(vm.identifierSmsCountdown(), 0);
}

TEST_F(AccountTest, UnreadableReplyGivesTheInternalErrorKeyOnce)
{
    AccountVM vm;
    // Text from an earlier failure must go once a key is set; otherwise a page could show the old
    // text beside the new error.
    vm.setErrorMessage("left over");
    QSignalSpy keys(&vm, &AccountVM::errorMessageKeyChanged);
    emit AuthManager::Instance()->loginFailed(AuthError{-1, "garbage", {}});
    // The second failure leads to the same key, so it must not emit another change; the count
    // below stays at 1.
    emit AuthManager::Instance()->smsCodeFailed(AuthError{-1, "garbage", {}});
    EXPECT_EQ(vm.errorMessageKey(), "AccountErrHttpInternalError");
    EXPECT_EQ(vm.errorMessage(), "");
    EXPECT_EQ(keys.size(), 1);
    vm.setErrorMessageKey("");  // the page cleared it
    emit AuthManager::Instance()->registerFailed(AuthError{-1, "garbage", {}});
    // The first failure made one change, clearing the key the second and this failure the third.
    // After clearing, the same error has to be announced again, or the page would show nothing.
    EXPECT_EQ(keys.size(), 3);
}

// A request that never reached the server says so; other codes keep the table's key or
// the server-error fallback.
TEST_F(AccountTest, TransportFailuresWithoutTheServerAskToCheckTheNetwork)
{
    // The codes up to 401 are QNetworkReply::NetworkError values, so 401 is Qt's internal server
    // error and not the HTTP status 401. 503 and 20201 have keys of their own.
    const struct {
        int code;
        const char* key;
    } cases[] = {
        {3, "PleaseCheckNetwork"},             // host not found
        {4, "PleaseCheckNetwork"},             // time-out
        {7, "PleaseCheckNetwork"},             // temporary network failure
        {8, "PleaseCheckNetwork"},             // network lost
        {99, "PleaseCheckNetwork"},            // unclassified network error
        {1, "AccountErrHttpInternalError"},    // refused by the server's host
        {6, "AccountErrHttpInternalError"},    // TLS handshake
        {401, "AccountErrHttpInternalError"},  // HTTP 500
        {503, "AccountErrServiceUnavailable"},
        {20201, "AccountErrPasswordIncorrect"},
    };
    for (const auto& c : cases) {
        // A new view model for each row, so a key left by the previous row cannot satisfy the
        // check.
        AccountVM vm;
        emit AuthManager::Instance()->loginFailed(AuthError{c.code, "raw text", {}});
        EXPECT_EQ(vm.errorMessageKey(), c.key) << c.code;
        // The raw text of the error must not reach the page; the key alone tells it what to show.
        EXPECT_EQ(vm.errorMessage(), "") << c.code;
    }
}

TEST_F(AccountTest, AvatarPathIsTakenOnlyFromAFileUrl)
{
    AccountVM vm;
    QSignalSpy selected(&vm, &AccountVM::avatarSelected);
    QSignalSpy request(&vm, &AccountVM::sigRequestSelectAvatar);
    // With nothing chosen yet, the dialog is asked to open in the pictures folder. takeFirst
    // empties the spy, so the later check sees the second request.
    vm.selectAndUploadAvatar();
    EXPECT_EQ(request.takeFirst().at(0).toString(),
              QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).toString());
    // Empty text, a web address and plain words are ignored without a signal or an upload, and the
    // page does not turn busy.
    for (const QString& bad :
         {QString(), QStringLiteral("https://files.vantrel.invalid/a.png"), QStringLiteral("not a url")})
        vm.applyAvatarFilePath(bad);
    EXPECT_EQ(selected.size(), 0);
    EXPECT_FALSE(vm.isProfileUpdating());

    const QString file = writeImage("pick.png");
    const QString url = QUrl::fromLocalFile(file).toString();
    vm.applyAvatarFilePath(url);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().at(0).toString(), url);
    // Busy is set during the call, before the request reaches the fake, so a page can lock its
    // controls at once.
    EXPECT_TRUE(vm.isProfileUpdating());
    ASSERT_TRUE(vn::test::waitUntil([] { return !AuthCloud::get().requests("user.uploadAvatar").isEmpty(); }, 20000));
    vm.selectAndUploadAvatar();
    // After a choice the dialog opens in the folder of the chosen file, here the test's temporary
    // one, even while the upload is still running.
    EXPECT_EQ(request.takeFirst().at(0).toString(), QUrl::fromLocalFile(dir_.path()).toString());
    // Waits for the end of the operation alone; how the save turns out is not checked here.
    ASSERT_TRUE(vn::test::waitUntil([&] { return !vm.isProfileUpdating(); }, 30000));
    const QJsonArray parts = AuthCloud::get().requests("user.uploadAvatar").first().value("parts").toArray();
    // The upload has several parts, so all of them are searched for the one that carries the
    // original file name.
    bool found = false;
    for (const QJsonValue& p : parts)
        found = found || p.toObject().value("filename").toString() == "pick.png";
    EXPECT_TRUE(found);
}

TEST_F(AccountTest, RefreshingClearsLoggedInAndSignOutLeavesTheCountdown)
{
    const AccountUser user;
    ASSERT_TRUE(vn::test::signIn(user, {{"login.sendVerifyCode", ok()}}));
    vn::ManualClock manual;
    AccountVM vm(manual.clock(), 1000);
    EXPECT_TRUE(vm.isLoggedIn());
    EXPECT_EQ(vm.nickname(), user.nickname);
    // Emitted by hand with the new state first and the old one second, so the view model sees a
    // refresh while the real session stays as it is.
    emit AuthManager::Instance()->stateChanged(AuthState::Refreshing, AuthState::LoggedIn);
    EXPECT_FALSE(vm.isLoggedIn());
    // The name and the address have to survive the refresh; just the logged-in flag drops until it
    // is over.
    EXPECT_EQ(vm.nickname(), user.nickname);
    EXPECT_EQ(vm.email(), user.email);
    // Ends the made-up refresh, so the view model agrees with the manager again before the real
    // sign-out.
    emit AuthManager::Instance()->stateChanged(AuthState::LoggedIn, AuthState::Refreshing);

    vm.sendCodeForIdentifierChange("b@example.invalid");
    ASSERT_TRUE(vn::test::waitUntil([&] { return vm.identifierSmsCountdown() == 59; }, 20000));
    manual.advance(1000);
    ASSERT_TRUE(vn::test::signOut());
    // signOut waits for the manager and the fake; the view model may follow later, so it is
    // awaited on its own.
    ASSERT_TRUE(vn::test::waitUntil([&] { return vm.nickname().isEmpty() && !vm.isLoggedIn(); }, 20000));
    EXPECT_EQ(vm.email(), "");
    // One tick before the sign-out made 58 and this one makes 57, so signing out neither stops nor
    // resets the countdown.
    manual.advance(1000);
    EXPECT_EQ(vm.identifierSmsCountdown(), 57);
}

// The analytics events of the fake's reports, as "name/result/method property".
QStringList reportedEvents()
{
    QStringList out;
    for (const QJsonObject& req : requestBodies("log_report.logReport"))
        for (const QJsonValue& l : req.value("logs").toArray()) {
            const QJsonObject o = l.toObject();
            // The properties come as JSON text inside the report, so they need a second parse. An
            // event without a method ends in a slash.
            const QJsonObject props = QJsonDocument::fromJson(o.value("properties").toString().toUtf8()).object();
            out << o.value("eventName").toString() + "/" + o.value("result").toString() + "/" +
                       props.value("method").toString();
        }
    return out;
}

// The given fields as decoded; every other string field empty.
void expectFields(const QJsonObject& body, const QJsonObject& want, const char* method)
{
    // The first pass goes through the body, so a filled string field that nobody asked for is
    // caught, such as an e-mail address in a phone sign-in. Other types outside want are not
    // compared.
    for (auto it = body.begin(); it != body.end(); ++it) {
        const std::string at = std::string(method) + " " + it.key().toStdString();
        if (want.contains(it.key())) {
            // Both sides are compared as text, so a number and the same number in quotes count as
            // equal.
            EXPECT_EQ(it.value().toVariant().toString(), want.value(it.key()).toVariant().toString()) << at;
        } else if (it.value().isString()) {
            EXPECT_EQ(it.value().toString(), "") << at;
        }
    }
    // The second pass catches wanted fields that are missing from the body, which the first cannot
    // see.
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_TRUE(body.contains(it.key())) << method << " " << it.key().toStdString();
}

TEST_F(AccountTest, SignInAndRegistrationRequestsAndTheirEvents)
{
    // Refused sign-ins still send their request and count as attempts, but open no session, so
    // each call starts from the same signed-out state.
    QJsonObject refuse = AuthCloud::serverError(20201, "wrong");
    AuthCloud::get().answer({{"login.loginWithPhonePwd", refuse},
                             {"login.loginWithEmailPwd", refuse},
                             {"login.loginWithVerifyCodeByPhone", refuse},
                             {"login.loginWithVerifyCode", refuse},
                             {"login.register", AuthCloud::serverError(20001, "no")},
                             {"login.sendVerifyCode", ok()}});
    vn::ManualClock manual;
    LoginVM login(manual.clock(), 1000);
    RegisterVM reg(manual.clock(), 1000);
    struct Case {
        std::function<void()> call;
        const char* method;
        QJsonObject req;
    } cases[] = {
        {[&] { login.loginWithPhone("13800000003", "pw1"); },
         "login.loginWithPhonePwd",
         {{"phone", "13800000003"}, {"password", "pw1"}}},
        {[&] { login.loginWithEmail("e@example.invalid", "pw2"); },
         "login.loginWithEmailPwd",
         {{"email", "e@example.invalid"}, {"password", "pw2"}}},
        {[&] { login.loginWithPhoneCode("13800000004", "4321"); },
         "login.loginWithVerifyCodeByPhone",
         {{"phone", "13800000004"}, {"verifyCode", "4321"}}},
        {[&] { login.loginWithEmailCode("f@example.invalid", "8765"); },
         "login.loginWithVerifyCode",
         {{"email", "f@example.invalid"}, {"verifyCode", "8765"}}},
    };
    for (const Case& c : cases) {
        QSignalSpy loading(&login, &LoginVM::isLoadingChanged);
        c.call();
        // Checked before any event is processed, so loading has to be set inside the call itself.
        EXPECT_TRUE(login.isLoading()) << c.method;
        ASSERT_TRUE(vn::test::waitUntil([&] { return !login.isLoading(); }, 20000)) << c.method;
        const auto bodies = requestBodies(c.method);
        ASSERT_EQ(bodies.size(), 1) << c.method;
        expectFields(bodies[0], c.req, c.method);
    }

    // Both rows go to the same method; the filled field, phone or e-mail, tells them apart, and
    // the other one has to be empty.
    struct RegCase {
        std::function<void()> call;
        QJsonObject req;
    } regs[] = {
        {[&] { reg.registerWithPhone("13800000005", "rpw1", "1111", "ignored"); },
         {{"phone", "13800000005"}, {"password", "rpw1"}, {"verifyCode", "1111"}}},
        {[&] { reg.registerWithEmail("g@example.invalid", "rpw2", "2222", "ignored"); },
         {{"email", "g@example.invalid"}, {"password", "rpw2"}, {"verifyCode", "2222"}}},
    };
    for (int i = 0; i < 2; ++i) {
        regs[i].call();
        EXPECT_TRUE(reg.isLoading());
        ASSERT_TRUE(vn::test::waitUntil([&] { return !reg.isLoading(); }, 20000));
        const auto bodies = requestBodies("login.register");
        // The requests are not cleared between the rounds, so the second round finds two and its
        // own is the last.
        ASSERT_EQ(bodies.size(), i + 1);
        expectFields(bodies[i], regs[i].req, "login.register");
        EXPECT_EQ(bodies[i].value("nickname").toString(), "") << "the nickname is not sent";
    }

    login.sendEmailCode("h@example.invalid");
    EXPECT_TRUE(login.isSmsCodeSending());
    ASSERT_TRUE(vn::test::waitUntil([&] { return login.smsCountdown() == 59; }, 20000));
    EXPECT_FALSE(login.isSmsCodeSending());
    // The register view model did not ask for this code, but it hears the same manager signal and
    // starts its own countdown.
    EXPECT_EQ(reg.smsCountdown(), 59) << "the code notifications carry no purpose";
    QSignalSpy loginTicks(&login, &LoginVM::smsCountdownChanged);
    QSignalSpy regTicks(&reg, &RegisterVM::smsCountdownChanged);
    // 65 ticks are six more than the 59 needed, so both countdowns also have to stop at 0.
    for (int i = 0; i < 65; ++i)
        manual.advance(1000);
    EXPECT_EQ(ints(loginTicks), range(58, 0));
    EXPECT_EQ(ints(regTicks), range(58, 0));
    // Emitted directly, without a request. The reset countdown is separate and starts at 59 while
    // the ordinary one already stands at 0.
    emit AuthManager::Instance()->resetCodeSent();
    EXPECT_EQ(login.resetSmsCountdown(), 59);
    manual.advance(1000);
    EXPECT_EQ(login.resetSmsCountdown(), 58);

    // Events are collected before they are sent; flushing sends the waiting ones now, so the fake
    // can show them.
    AnalyticsManager::Instance()->flush();
    ASSERT_TRUE(vn::test::waitUntil([] { return reportedEvents().filter("sms_code_sent").size() == 1; }, 20000))
        << reportedEvents().join(", ").toStdString();
    // The list is compared in call order. The register names differ from the login ones: phone_sms
    // and email_password instead of phone_code and email_pwd.
    const QStringList attempts = reportedEvents().filter("/attempt/");
    EXPECT_EQ(attempts, (QStringList{
                            "login/attempt/phone_pwd",
                            "login/attempt/email_pwd",
                            "login/attempt/phone_code",
                            "login/attempt/email_code",
                            "register/attempt/phone_sms",
                            "register/attempt/email_password",
                        }));
    // The code went out by e-mail, yet it is reported as sms_code_sent, so a second event under an
    // e-mail name would count it twice.
    EXPECT_TRUE(reportedEvents().filter("email_code_sent").isEmpty());
}

TEST_F(AccountTest, OAuthMethodTakesTheLowByte)
{
    // Catches the address that would otherwise open in the user's browser.
    vn::test::UrlCatcher browser;
    LoginVM login;
    // 260 is 256 + 4, so its low byte is 4, the method that leads to Apple's sign-in page.
    login.startOAuthLogin(260);
    ASSERT_TRUE(vn::test::waitUntil([&] { return !browser.urls.isEmpty(); }, 20000));
    EXPECT_EQ(browser.urls.first().host(), "appleid.apple.com");
    // Ends the waiting sign-in, so it does not stay open after this test.
    login.cancelOAuthLogin();
}

}  // namespace
