/*
 * Builds the start-up step that installs the AuthManager in ctx.auth before initializing it; both
 * lambdas hold ctx by reference, so it must outlive the step.
 */
#include "AuthStartup.h"

#include "AppContext.h"
#include "AuthManager.h"
#include "InstalledStep.h"

namespace account {

vn::startup::Step authSession(AppContext& ctx)
{
    return {kAuthSession,
            [&ctx] {
                vn::installOwned(ctx.auth, std::make_unique<AuthManager>());
                ctx.auth->initialize();
                return true;
            },
            [&ctx] { vn::uninstallOwned(ctx.auth); }};
}

}  // namespace account
