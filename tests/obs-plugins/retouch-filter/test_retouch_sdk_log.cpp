// The SDK log file: keys, rate limit with its summary line, rotation and the key table bound.
#include "retouch-sdk-log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Drives the SDK log through its callback and checks the files it leaves on disk. The fixture
// gives each test an empty folder, an empty rate table and a clock that moves only when the test
// changes it. The rate table is a global of the module, so tests hold s_sdk_log_mtx when they read
// it, and also around the open and close calls whose names end in _locked.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const fs::path& p)
{
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

class SdkLog : public ::testing::Test {
protected:
    // The variable is set before the log is opened, since opening creates the file below that
    // folder. Clearing the rates keeps counts of an earlier test in the same process out of this
    // one.
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vn-sdk-log-" + std::to_string(getpid()));
        fs::remove_all(dir);
        // No trailing "/": the module adds it.
        setenv("VANTREL_OBS_LOG_DIR", dir.c_str(), 1);
        // The lambda captures the fixture, so TearDown has to take the clock away before the
        // fixture is destroyed.
        sdk_log_set_clock([this] { return now; });
        std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
        s_sdk_log_rates.clear();
        sdk_log_open_locked(nullptr);
    }
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
            sdk_log_close_locked();
        }
        sdk_log_set_clock(nullptr);
        unsetenv("VANTREL_OBS_LOG_DIR");
        fs::remove_all(dir);
    }
    fs::path log() const { return dir / "retouch-filter" / "beautySDK.log"; }
    fs::path dir;
    // In seconds. It stands still during a test unless the test adds to it.
    int64_t now = 1700000000;
};

}  // namespace

// A bracket group gives the key when it has a dot between two letters: "[x.y,12]" does, "[v1.x]"
// and "[a.1x]" do not. The key is what follows the group's first comma, so "a.b,c,3" gives "c,3",
// or the whole group if it has no comma. Next comes a BEF:: name up to its parenthesis, and last
// the text itself, cut at 40 characters.
TEST(SdkLogKey, Cases)
{
    struct Case {
        const char* text;
        std::string key;
    };
    const std::string long40 = "0123456789012345678901234567890123456789";
    const std::string longText = long40 + "A tail";
    const Case cases[] = {
        {"[x.y,12] first", "12"},
        {"[file.cc:120] loaded", "file.cc:120"},
        {"[] [abc] [v1.x] [a.b,c,3] tail", "c,3"},
        {"[render.cc:7 no close", "[render.cc:7 no close"},
        {"in BEF::Composer::setNodes(count=2) done", "BEF::Composer::setNodes"},
        {"BEF::no paren", "BEF::no paren"},
        {"[a.1x] short", "[a.1x] short"},
        {longText.c_str(), long40},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdk_log_key(c.text), c.key) << c.text;
    // Texts that differ only after the 40th character share one key, and so one rate limit.
    EXPECT_EQ(sdk_log_key((long40 + "one").c_str()), sdk_log_key((long40 + "two").c_str()));
}

// The number goes in front of the extension, or at the end if there is none; 0 stands for the live
// file.
TEST(SdkLogKey, NumberedPaths)
{
    EXPECT_EQ(sdk_log_numbered_path("/l/beautySDK.log", 1), "/l/beautySDK_1.log");
    EXPECT_EQ(sdk_log_numbered_path("/l/beautySDK.log", 10), "/l/beautySDK_10.log");
    EXPECT_EQ(sdk_log_numbered_path("/l/beautySDK", 3), "/l/beautySDK_3");
    EXPECT_EQ(sdk_log_numbered_path("/l/beautySDK.log", 0), "/l/beautySDK.log");
}

TEST_F(SdkLog, FolderWithoutSlashGetsTheFileAndTwelveTextsWriteTenThenTheSummary)
{
    ASSERT_TRUE(fs::exists(log()));
    for (int i = 0; i < 12; ++i) {
        now += 1;
        sdk_log_callback(4, "[effect.cc:10] per frame");
    }
    EXPECT_EQ(lines(log()).size(), 10u);
    // The first line came at start + 1 and this one comes at start + 72, hence the 71 seconds. Of
    // the twelve earlier calls ten were written, which leaves 2 for the summary. The level is not
    // part of the key: this call has level 5 and still closes the count of the level 4 lines.
    now += 60;
    sdk_log_callback(5, "[effect.cc:10] per frame");
    const auto l = lines(log());
    ASSERT_EQ(l.size(), 12u);
    EXPECT_NE(l[10].find("][*] [effect.cc:10] repeated for 2 more lines in last 71 seconds"), std::string::npos)
        << l[10];
    EXPECT_NE(l[11].find("][5] [effect.cc:10] per frame"), std::string::npos) << l[11];
    // Only the length is compared, because the time of day in the text depends on the time zone.
    EXPECT_EQ(l[0].size(), std::string("[hh:mm:ss][4] [effect.cc:10] per frame").size());
}

TEST_F(SdkLog, RotatesAtTenMebibytesKeepingTen)
{
    {
        std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
        sdk_log_close_locked();
    }
    fs::resize_file(log(), kSdkLogRotateBytes - 20);  // sparse
    const std::string path = log().string();
    for (int n = 1; n <= 10; ++n)
        std::ofstream(sdk_log_numbered_path(path, n)) << "file " << n << "\n";
    {
        std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
        sdk_log_open_locked(nullptr);
    }
    sdk_log_callback(4, "a");  // 16 bytes: 4 short of the mark
    EXPECT_EQ(readFile(sdk_log_numbered_path(path, 1)), "file 1\n") << "not rotated yet";
    // This line is still written to the old file, taking it from 4 bytes below the mark to 12
    // above, and only then are the files moved.
    sdk_log_callback(4, "b");
    EXPECT_EQ(fs::file_size(log()), 0u);
    EXPECT_GE(fs::file_size(sdk_log_numbered_path(path, 1)), static_cast<uintmax_t>(kSdkLogRotateBytes));
    // Each file moved up by one: number 2 now holds "file 1" and number 10 holds "file 9". The old
    // "file 10" is gone, not moved to 11.
    for (int n = 2; n <= 10; ++n)
        EXPECT_EQ(readFile(sdk_log_numbered_path(path, n)), "file " + std::to_string(n - 1) + "\n") << n;
    EXPECT_FALSE(fs::exists(sdk_log_numbered_path(path, 11)));
    sdk_log_callback(4, "after rotation");
    EXPECT_EQ(lines(log()).size(), 1u);
}

// The table is emptied as a whole, with no search for the oldest key: 512 entries become 1, the
// key that did not fit.
TEST_F(SdkLog, The513thKeyEmptiesTheTable)
{
    for (int i = 0; i < 512; ++i)
        sdk_log_callback(4, ("[k.cc:" + std::to_string(i) + "] x").c_str());
    {
        std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
        EXPECT_EQ(s_sdk_log_rates.size(), 512u);
    }
    sdk_log_callback(4, "[k.cc:512] x");
    std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
    EXPECT_EQ(s_sdk_log_rates.size(), 1u);
    EXPECT_EQ(s_sdk_log_rates.count("k.cc:512"), 1u);
}

// The callback does not reopen a closed log. TearDown closes it once more, so closing twice must
// do no harm.
TEST_F(SdkLog, NothingIsWrittenWhileClosed)
{
    {
        std::lock_guard<std::mutex> lock(s_sdk_log_mtx);
        sdk_log_close_locked();
    }
    sdk_log_callback(4, "dropped");
    EXPECT_EQ(fs::file_size(log()), 0u);
}
