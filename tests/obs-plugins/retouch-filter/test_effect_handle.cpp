// The effect handle over the effect library on its own GL worker: init paths, frames, size
// changes, PBO read-back, composer calls and the exit-leak switch.
#include "EffectHandle.h"
#include "bef_effect_test.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <util/base.h>

using namespace BYTED_EFFECT;

namespace {

const std::string kResource = VN_RETOUCH_RESOURCE_DIR;
const std::string kModel = kResource + "/model";
const std::string kCompose = kResource + "/ComposeMakeup/";

std::mutex g_logMutex;
std::string g_log;

// Lines longer than 1023 characters are cut by vsnprintf. The text is formatted into a stack
// buffer first, so the lock covers only the append to g_log, which a logging worker thread and the
// test thread share.
void collectLog(int, const char* fmt, va_list args, void*)
{
    char line[1024];
    vsnprintf(line, sizeof line, fmt, args);
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log += line;
    g_log += '\n';
}

// Hands over everything logged since the last call and leaves g_log empty. A test that wants to
// search the same text twice has to keep the returned string, because a second call starts from
// nothing.
std::string takeLog()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::string s;
    s.swap(g_log);
    return s;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The first call, with no buffer, only asks for the length. One byte is added for the terminator,
// and the string is then cut at the first NUL so that comparisons and searches see text only.
std::string journal()
{
    std::string text(bef_effect_test_journal(nullptr, 0) + 1, '\0');
    bef_effect_test_journal(text.data(), text.size());
    text.resize(text.find('\0'));
    return text;
}

// The seed fixes the content, so a test can rebuild or tell apart its pictures. In 4-byte formats
// the last byte of each pixel is forced to 255 and draws no random number; 3-byte formats are
// random throughout.
std::vector<uint8_t> frame(int w, int h, int bpp, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> f(static_cast<size_t>(w) * h * bpp);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = bpp == 4 && i % 4 == 3 ? 255 : static_cast<uint8_t>(rng());
    return f;
}

// A handle without output gives an empty vector, which compares unequal to a real frame instead of
// crashing the test. The caller must pass the byte count of the picture it expects, since the
// pointer carries no size.
std::vector<uint8_t> output(EffectHandle& h, size_t bytes)
{
    const uint8_t* p = h.getOutput();
    return p ? std::vector<uint8_t>(p, p + bytes) : std::vector<uint8_t>{};
}

class Handle : public ::testing::Test {
protected:
    static void SetUpTestSuite() { base_set_log_handler(collectLog, nullptr); }
    // Log, journal and instance count are shared by the whole process. The first two are emptied
    // here; the count is only noted, because TheExitLeakSwitchSkipsTheDestroy leaves an instance
    // behind on purpose, so tests compare with this baseline and not with zero.
    void SetUp() override
    {
        takeLog();
        bef_effect_test_clear_journal();
        live = bef_effect_test_live_instances();
    }
    int live = 0;
};

}  // namespace

TEST_F(Handle, EmptyModelFolderStartsTheWorkerWithoutAnSdkInstance)
{
    EffectManager manager;
    auto* h = static_cast<EffectHandle*>(manager.createHandle());
    EXPECT_FALSE(h->hasGLContext());
    // An empty model folder counts as success: the worker and its context come up, but the library
    // is neither created nor counted.
    EXPECT_TRUE(h->initResource("", 1920, 1080));
    EXPECT_TRUE(h->hasGLContext());
    EXPECT_FALSE(h->hasSdkInstance());
    EXPECT_EQ(bef_effect_test_live_instances(), live);
    EXPECT_EQ(journal().find("create"), std::string::npos);
    manager.releaseHandle(h);
}

TEST_F(Handle, AFailedInitLeavesNoSdkInstanceAndNoContext)
{
    EffectManager manager;
    auto* h = static_cast<EffectHandle*>(manager.createHandle());
    // The switch belongs to the library, not to the handle, so it is turned off right after the
    // one init that should fail. Left on, it would fail the following tests as well.
    bef_effect_test_set_fail_init(1);
    EXPECT_FALSE(h->initResource(kModel, 64, 48));
    bef_effect_test_set_fail_init(0);
    EXPECT_TRUE(h->initFailed());
    EXPECT_FALSE(h->hasGLContext());
    EXPECT_EQ(bef_effect_test_live_instances(), live);
    EXPECT_NE(takeLog().find("EffectHandle::init: init effect handle failed, model_dir=" + kModel), std::string::npos);
    // A failed handle takes no frames.
    const auto f = frame(64, 48, 4, 1);
    h->setInput(64, 48, f.data(), RGBA);
    EXPECT_EQ(journal().find("process_texture"), std::string::npos);
    manager.releaseHandle(h);
}

TEST_F(Handle, FramesComeBackInTheirFormatAndASizeChangeIsAnnouncedOnce)
{
    EffectManager manager;
    auto* h = static_cast<EffectHandle*>(manager.createHandle());
    ASSERT_TRUE(h->initResource(kModel, 64, 48));
    EXPECT_EQ(bef_effect_test_live_instances(), live + 1);
    EXPECT_NE(takeLog().find("AI init resolution = 64x48"), std::string::npos);

    // No nodes: the library copies, so every format returns its input.
    struct Case {
        int format, bpp;
    };
    for (const Case c : {Case{RGBA, 4}, Case{RGB, 3}, Case{BGRA, 4}, Case{BGR, 3}}) {
        SCOPED_TRACE(c.format);
        // The seed differs for each format, so a picture left over from the previous round cannot
        // pass as this round's output.
        const auto f = frame(64, 48, c.bpp, 10 + static_cast<unsigned>(c.format));
        h->setInput(64, 48, f.data(), c.format);
        EXPECT_EQ(output(*h, f.size()), f);
    }
    const auto big = frame(96, 64, 4, 3);
    // The same size is sent twice: the first frame announces the change from 64x48, the second
    // must stay silent, which the count of one below checks.
    h->setInput(96, 64, big.data(), RGBA);
    h->setInput(96, 64, big.data(), RGBA);
    EXPECT_EQ(output(*h, big.size()), big);
    // Kept in a variable because takeLog empties the buffer and the text is needed again for the
    // failure message.
    const std::string log = takeLog();
    EXPECT_EQ(count(log, "per-frame AI resolution = 96x64"), 1) << log;

    // Out-of-range formats and frames after release are not taken.
    bef_effect_test_clear_journal();
    // The journal was cleared just before, so the single search for process_texture further down
    // covers all three refused frames: format 7, format 0 and the one after release.
    h->setInput(96, 64, big.data(), 7);
    h->setInput(96, 64, big.data(), 0);
    // Release and delete are separate steps here so that a frame can still be offered to a
    // released but existing handle. Going through releaseHandle would leave no object to call.
    h->release();
    h->setInput(96, 64, big.data(), RGBA);
    delete h;
    const std::string j = journal();
    EXPECT_EQ(j.find("process_texture"), std::string::npos) << j;
    EXPECT_NE(j.find("destroy"), std::string::npos);
    EXPECT_EQ(bef_effect_test_live_instances(), live);
}

TEST_F(Handle, ComposerNodesChangeTheFrame)
{
    EffectManager manager;
    auto* h = static_cast<EffectHandle*>(manager.createHandle());
    ASSERT_TRUE(h->initResource(kModel, 64, 48));
    const auto f = frame(64, 48, 4, 9);
    const std::string sharp = kCompose + "sharpen_IOS_lite", smooth = kCompose + "beauty_IOS_lite";
    bef_effect_test_clear_journal();
    // The first path is given twice, the second time with another tag. The journal must then show
    // two nodes, with the first tag kept for the repeated path.
    h->updateComposerNodes({sharp, smooth, sharp}, {"sharp", "smooth", "other"});
    h->updateComposerNodeIntensity(sharp, "sharp", 1.0f);
    std::string j = journal();
    EXPECT_NE(j.find("composer_set_nodes_with_tags 2\n  node " + sharp + " sharp\n  node " + smooth + " smooth\n"),
              std::string::npos)
        << j;
    // Besides the nodes themselves, a non-empty list makes the handle load their resources, with
    // -1 as the timeout.
    EXPECT_NE(j.find("load_resource_with_timeout -1"), std::string::npos);
    h->setInput(64, 48, f.data(), RGBA);
    EXPECT_NE(output(*h, f.size()), f);

    bef_effect_test_clear_journal();
    // An empty list goes through the untagged call with zero nodes and loads nothing. The frame
    // must then come back unchanged again, although an intensity was set for a node before.
    h->updateComposerNodes({}, {});
    j = journal();
    EXPECT_NE(j.find("composer_set_nodes 0"), std::string::npos) << j;
    EXPECT_EQ(j.find("load_resource"), std::string::npos) << j;
    h->setInput(64, 48, f.data(), RGBA);
    EXPECT_EQ(output(*h, f.size()), f);
    manager.releaseHandle(h);
}

TEST_F(Handle, PboReadBackIsOneFrameLate)
{
    EffectManager manager;
    auto* h = static_cast<EffectHandle*>(manager.createHandle());
    ASSERT_TRUE(h->initResource(kModel, 32, 16));
    // From here on each read returns what the previous frame left in the buffer: a gives a,
    // because nothing is pending yet, b gives a again, and c gives b. All three pictures have the
    // same size.
    h->setUsePBO(true);
    const auto a = frame(32, 16, 4, 1), b = frame(32, 16, 4, 2), c = frame(32, 16, 4, 3);
    h->setInput(32, 16, a.data(), RGBA);
    EXPECT_EQ(output(*h, a.size()), a) << "the first frame is read directly";
    h->setInput(32, 16, b.data(), RGBA);
    EXPECT_EQ(output(*h, a.size()), a);
    h->setInput(32, 16, c.data(), RGBA);
    EXPECT_EQ(output(*h, a.size()), b);
    manager.releaseHandle(h);
}

TEST_F(Handle, ABoundedFrameGivesUpOnAStallAndHandsOverItsLateOutput)
{
    EffectManager manager;
    auto* h = static_cast<EffectHandle*>(manager.createHandle());
    ASSERT_TRUE(h->initResource(kModel, 32, 16));
    const auto a = frame(32, 16, 4, 4);
    const auto b = frame(32, 16, 4, 5);
    const auto c = frame(32, 16, 4, 6);
    EXPECT_EQ(h->setInputWithin(32, 16, a.data(), RGBA, 5000), 0);
    EXPECT_EQ(output(*h, a.size()), a);
    // The stall of 400 ms is far longer than the 20 ms the next calls may wait. Frame b is taken
    // and then times out with -2; frame c arrives while b still occupies the worker and is turned
    // away with -1.
    bef_effect_test_set_process_stall_ms(400);
    EXPECT_EQ(h->setInputWithin(32, 16, b.data(), RGBA, 20), -2);
    EXPECT_EQ(h->setInputWithin(32, 16, c.data(), RGBA, 20), -1) << "the stalled frame is still running";
    bef_effect_test_set_process_stall_ms(0);
    // The next call waits for the late frame and hands over its output; c was never taken.
    EXPECT_EQ(h->setInputWithin(32, 16, c.data(), RGBA, 5000), 1);
    EXPECT_EQ(output(*h, b.size()), b);
    // The result 1 above meant that b's picture was delivered and c dropped, so c has to be sent
    // again. This time it is processed within the call, which returns 0.
    EXPECT_EQ(h->setInputWithin(32, 16, c.data(), RGBA, 5000), 0);
    EXPECT_EQ(output(*h, c.size()), c);
    // A null picture has a result of its own, distinct from both the timeout and the busy case.
    EXPECT_EQ(h->setInputWithin(32, 16, nullptr, RGBA, 5000), -3);
    manager.releaseHandle(h);
}

TEST_F(Handle, TheExitLeakSwitchSkipsTheDestroy)
{
    EffectManager manager;
    auto* h = manager.createHandle();
    ASSERT_TRUE(h->initResource(kModel, 32, 16));
    // Set only after the handle is fully initialised, so the switch has to take effect at release.
    setenv("VANTREL_BEAUTY_EXIT_LEAK", "1", 1);
    bef_effect_test_clear_journal();
    manager.releaseHandle(h);
    // The environment belongs to the process, so without this the handles of later tests would
    // skip their destroy as well.
    unsetenv("VANTREL_BEAUTY_EXIT_LEAK");
    EXPECT_EQ(journal().find("destroy"), std::string::npos);
    EXPECT_EQ(bef_effect_test_live_instances(), live + 1);
}
