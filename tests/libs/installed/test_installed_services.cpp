/*
 * Checks the process-wide list of service names against the life of the slots behind them. A name
 * appears once its slot holds an object, installed or made on first use, and goes when that object
 * is taken down or the slot is destroyed. The lookups ask for names used by one test alone, so
 * other slots in the process do not disturb them.
 */
#include "VnInstalled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Camera {};
struct Mixer {};

Camera* makeCamera()
{
    return new Camera;
}
Mixer* makeMixer()
{
    return new Mixer;
}

bool listed(const char* name)
{
    const std::vector<const char*> names = vn::installedServices();
    // Wrapping the entry in a string compares the text; comparing the two pointers would depend on
    // where the literals live.
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return std::string(n) == name; });
}

TEST(InstalledServices, ListsWhatIsHeldUntilItIsTakenDown)
{
    vn::Installed<Camera> camera("camera-under-test", &makeCamera);
    vn::Installed<Mixer> mixer("mixer-under-test", &makeMixer);
    EXPECT_FALSE(listed("camera-under-test"));

    Camera mine;
    camera.install(&mine);
    // The slot still holds this pointer too, so its own claim has to be released at the end, or
    // the mixer would be deleted twice.
    std::unique_ptr<Mixer> made(mixer.get());  // made on first use
    EXPECT_TRUE(listed("camera-under-test"));
    EXPECT_TRUE(listed("mixer-under-test"));

    camera.uninstall();
    EXPECT_FALSE(listed("camera-under-test"));
    EXPECT_TRUE(listed("mixer-under-test"));

    // Installed again after a take-down: listed again, once.
    camera.install(&mine);
    const std::vector<const char*> names = vn::installedServices();
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const char* n) { return std::string(n) == "camera-under-test"; }),
        1);
    camera.uninstall();
    mixer.uninstall().release();  // `made` owns it
    EXPECT_FALSE(listed("mixer-under-test"));
}

TEST(InstalledServices, ASlotThatGoesAwayLeavesTheList)
{
    // Declared outside the inner block so that the object outlives the slot that refers to it.
    Camera mine;
    {
        vn::Installed<Camera> camera("short-lived-camera", &makeCamera);
        camera.install(&mine);
        EXPECT_TRUE(listed("short-lived-camera"));
    }
    EXPECT_FALSE(listed("short-lived-camera"));
    // The list is still whole: a later slot is found.
    vn::Installed<Camera> later("later-camera", &makeCamera);
    later.install(&mine);
    EXPECT_TRUE(listed("later-camera"));
    later.uninstall();
}

}  // namespace
