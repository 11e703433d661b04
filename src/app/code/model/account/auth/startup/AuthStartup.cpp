#include "AuthStartup.h"

#include "AuthManager.h"

namespace account {

vn::startup::Step authSession(AppContext&)
{
    return {kAuthSession, [] {
                AuthManager::Instance()->initialize();
                return true;
            }};
}

}  // namespace account
