// The accessors from other threads while the GUI thread changes state, token and user.
// No network: the default API host is a reserved name, so every renewal fails at once.
#include "AuthManager.h"
#include "TokenStorage.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ks = vn::os::keychain;

TEST(AuthManagerThreads, AccessorsWhileTheSessionChanges)
{
    vn::test::PrivateHome home;
    ks::setSecureStore(ks::makeMemorySecureStore());
    AuthManager m;
    TokenStorage storage;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const auto headers = m.authHeaders();
                const auto user = m.currentUser();
                const int id = m.currentUserId();
                if (!headers.isEmpty() && headers.value("Authorization").size() <= 7)
                    ADD_FAILURE() << "a header without its token";
                if (id != 0 && id != 42)
                    ADD_FAILURE() << "an id of no user";
                (void)m.accessToken();
                (void)m.state();
                (void)m.isLoggedIn();
                (void)user;
                ++reads;
            }
        });
    int restores = 0;
    for (int round = 0; round < 20; ++round) {
        UserInfo u;
        u.userId = "42";
        storage.saveRefreshToken("SECRET-stored");
        storage.saveUserInfoCache(u);
        m.initialize(true);  // takes in the cached user, then the renewal fails
        if (vn::test::waitUntil([&] { return m.state() == AuthState::LoggedOut; }, 10000))
            ++restores;
        LoginRequest r;
        r.method = static_cast<AuthMethod>(2);  // sends nothing
        m.login(r);
        m.logout();
    }
    vn::test::waitUntil([&] { return reads > 100; }, 5000);
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(restores, 20);
    EXPECT_GT(reads.load(), 100);
    ks::setSecureStore(nullptr);
}
