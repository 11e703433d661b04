// The default backend stays usable from the static destructors of singletons made
// before its first use, as the upgrade coordinator releases its assertion at exit.
#include "PowerAssertion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdlib.h>

namespace {

// A singleton that holds an assertion and gives it back from its destructor.
class Holder {
public:
    static Holder& instance()
    {
        static Holder holder;
        return holder;
    }
    ~Holder()
    {
        vn::os::PowerAssertion* power = vn::os::PowerAssertion::instance();
        power->release(id_);
        // The backend still takes and gives back assertions after the release.
        const quint32 again = power->preventDisplaySleep(QStringLiteral("after release"));
        power->release(again);
        std::_Exit(again != 0 ? 0 : 3);
    }
    void take() { id_ = vn::os::PowerAssertion::instance()->preventDisplaySleep(QStringLiteral("Prevent Sleep")); }
    quint32 id() const { return id_; }

private:
    quint32 id_ = 0;
};

}  // namespace

TEST(PowerAssertionDeathTest, ReleaseFromAStaticDestructorAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // No system bus: the backend takes its logged no-op path.
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vn-no-bus", 1);
            // Made before the backend's first use, so destroyed after anything the
            // backend's own first use would have made.
            Holder& holder = Holder::instance();
            holder.take();
            if (holder.id() == 0)
                std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
