// VN_REQUIRE_OR_SKIP: a skip by default, a failure under VN_TEST_STRICT=1 or CI=true, and
// nothing when the requirement holds.
#include "VnTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Sets (or, given nullopt, unsets) a variable for the object's lifetime.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<QByteArray> value) : name_(name)
    {
        // saved_ stays nullopt for an unset variable, so the destructor unsets it again instead of
        // leaving it set but empty.
        if (qEnvironmentVariableIsSet(name))
            saved_ = qgetenv(name);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~EnvVar() { saved_ ? qputenv(name_, *saved_) : qunsetenv(name_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

// The macro's skip and failure return from the enclosing function, so it sits in void helpers and
// the loop over the cases goes on.
void requireNothing()
{
    VN_REQUIRE_OR_SKIP(true, "nothing");
}
void requireTool()
{
    VN_REQUIRE_OR_SKIP(false, "some-tool (package some-tool)");
}

struct Case {
    std::optional<QByteArray> strict, ci;
    bool fails;
};

}  // namespace

TEST(RequireOrSkip, SkipsOrFailsAsTheEnvironmentSays)
{
    // Only exact values count: "1" for VN_TEST_STRICT, "true" for CI. CI=1 therefore still skips,
    // while VN_TEST_STRICT=0 with CI=true fails, as either variable is enough.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false}, {"1", std::nullopt, true},    {"0", std::nullopt, false},
        {"", std::nullopt, false},           {std::nullopt, "true", true}, {std::nullopt, "false", false},
        {std::nullopt, "1", false},          {"0", "true", true},
    };
    for (const Case& c : cases) {
        // Both guards end with the iteration, so the next case starts from the original
        // environment.
        const EnvVar strict("VN_TEST_STRICT", c.strict);
        const EnvVar ci("CI", c.ci);
        const std::string env = "VN_TEST_STRICT=" + c.strict.value_or("(unset)").toStdString() +
                                " CI=" + c.ci.value_or("(unset)").toStdString();
        EXPECT_EQ(vn::test::strictEnvironment(), c.fails) << env;

        testing::TestPartResultArray results;
        {
            // Until this block closes, results go to the array instead of the running test, so the
            // checks on them must come after it.
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            requireNothing();
            requireTool();
        }
        // requireNothing adds no result and requireTool adds one; stopping here on any other
        // number keeps index 0 below valid.
        ASSERT_EQ(results.size(), 1) << env;
        const testing::TestPartResult& r = results.GetTestPartResult(0);
        EXPECT_EQ(r.type(), c.fails ? testing::TestPartResult::kFatalFailure : testing::TestPartResult::kSkip) << env;
        EXPECT_THAT(r.message(), testing::EndsWith("missing: some-tool (package some-tool)")) << env;
    }
}
