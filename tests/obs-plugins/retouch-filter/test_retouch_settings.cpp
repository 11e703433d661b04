// Beauty settings to composer nodes, on a handle that records the composer calls.
#include "retouch-settings.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace BYTED_EFFECT;

namespace {

// Records composer calls as short strings, so that a test can compare what apply_sdk_settings asks
// for with a plain list. Each case pairs settings with the expected calls, and order counts: first
// one "nodes" entry with every node and its tag, then one "set" entry for each intensity. Paths
// are cut to their last part to keep the lists readable.
class RecordingHandle : public IEffectHandle {
public:
    std::vector<std::string> calls;
    // An empty list is recorded as plain "nodes". With fewer tags than paths, at() throws, so a
    // mismatch can't pass unnoticed.
    void updateComposerNodes(const std::vector<std::string>& paths, const std::vector<std::string>& tags) override
    {
        std::string s = "nodes";
        // For a path without a slash rfind gives npos, and npos + 1 is 0, so the whole path is
        // kept.
        for (size_t i = 0; i < paths.size(); ++i)
            s += " " + paths[i].substr(paths[i].rfind('/') + 1) + ":" + tags.at(i);
        calls.push_back(s);
    }
    void updateComposerNodeIntensity(const std::string& path, const std::string& key, float value) override
    {
        // The stream's default format prints 0.6f as "0.6" and zero as "0", which is the form the
        // expected lists use.
        std::ostringstream s;
        s << "set " << path.substr(path.rfind('/') + 1) << " " << key << " " << value;
        // The recorded text drops the folder, so it is checked here: rfind from position 0 returns
        // 0 only if the path starts with this prefix.
        EXPECT_EQ(path.rfind("/res/ComposeMakeup/", 0), 0u) << path;
        calls.push_back(s.str());
    }
    // The overrides with empty bodies leave no trace in calls, so a case would not notice if they
    // were used.
    void release() override {}
    bool initResource(const std::string&, int, int) override { return true; }
    void setUsePBO(bool) override {}
    void setRenderCallback(IRenderCallback*) override {}
    void setLogFunc(LogFunc) override {}
    void setMsgDelegate(IRenderMsgDelegate*) override {}
    void setInput(int, int, const uint8_t*, int) override {}
    const uint8_t* getOutput() override { return nullptr; }
    void appendComposerNodes(const std::vector<std::string>&, const std::vector<std::string>&) override
    {
        // No case expects "append" or "remove", so using either call makes the comparison fail.
        calls.emplace_back("append");
    }
    void removeComposerNodes(const std::vector<std::string>&) override { calls.emplace_back("remove"); }
    void setFilter(const std::string&) override {}
    void setFilterIntensity(float) override {}
    void setSticker(const std::string&) override {}
    void setRenderCacheTexture(const std::string&, const std::string&) override {}
    void setRenderCacheTexture(const std::string&, const BEFrameInfo&) override {}
    void processTouchEvent(BETouchEventType, float, float, float, float, int, int) override {}
    void processGestureEvent(BEGestureEventType, float, float, float, float, float) override {}
    void setNeedLoadResource(bool) override {}
    int64_t getLastRenderTime() override { return 0; }
    int setInputWithin(int, int, const uint8_t*, int, int) override { return -3; }
};

sdk_settings off()
{
    return sdk_settings{};
}

}  // namespace

TEST(ApplySdkSettings, NodeSetsTagsAndIntensities)
{
    struct Case {
        const char* name;
        sdk_settings s;
        std::vector<std::string> calls;
    };
    std::vector<Case> cases;
    // With nothing switched on the node call is still made, with an empty list.
    cases.push_back({"all off", off(), {"nodes"}});
    {
        sdk_settings s = off();
        // An effect that is enabled at value 0 counts as off and brings in no node.
        s.smooth_enable = s.whiten_enable = s.sharpen_enable = s.clarity_enable = true;
        s.smooth_value = s.whiten_value = s.sharpen_value = s.clarity_value = 0;
        cases.push_back({"enabled with value 0", s, {"nodes"}});
    }
    {
        sdk_settings s = off();
        s.smooth_enable = true;
        // Values are percentages: 60 arrives as 0.6.
        s.smooth_value = 60;
        cases.push_back({"smoothing 60", s, {"nodes beauty_IOS_lite:smooth", "set beauty_IOS_lite smooth 0.6"}});
    }
    {
        sdk_settings s = off();
        // With type 0, whitening and clarity live in the same node. It is listed once, under the
        // whiten tag, and gets both intensities.
        s.whiten_enable = s.clarity_enable = true;
        s.whiten_value = 30;
        s.clarity_value = 20;
        cases.push_back({"whiten type 0 with clarity",
                         s,
                         {"nodes whiten_clear_IOS_lite:whiten", "set whiten_clear_IOS_lite whiten 0.3",
                          "set whiten_clear_IOS_lite clear 0.2"}});
        // Type 2 moves whitening to a node of its own, so the shared node now carries the clear
        // tag. The case list holds copies, so changing s leaves the cases pushed before as they
        // were.
        s.whiten_type = 2;
        cases.push_back({"whiten type 2 with clarity",
                         s,
                         {"nodes beauty_IOS_fenbai_lite:whiten whiten_clear_IOS_lite:clear",
                          "set beauty_IOS_fenbai_lite whiten 0.3", "set whiten_clear_IOS_lite clear 0.2"}});
        // An unknown type falls back to the node of type 0.
        s.whiten_type = 7;
        s.clarity_enable = false;
        cases.push_back({"whiten type out of range",
                         s,
                         {"nodes whiten_clear_IOS_lite:whiten", "set whiten_clear_IOS_lite whiten 0.3"}});
    }
    {
        sdk_settings s = off();
        // The eye effect alone also brings in the smoothing node, at intensity 0, and the reshape
        // node under the default face tag. No face intensity is set, since slimming is off.
        s.big_eye_enable = true;
        s.big_eye_value = 50;
        cases.push_back({"eye alone",
                         s,
                         {"nodes beauty_IOS_lite:smooth reshape_v8_lite:Face_ALL_nature",
                          "set beauty_IOS_lite smooth 0", "set reshape_v8_lite Internal_Deform_Eye 0.5"}});
    }
    {
        sdk_settings s = off();
        s.smooth_enable = s.slim_face_enable = true;
        // The type picks the tag, and the same name is the key of the intensity: type 1 gives
        // Face_ALL_girl.
        s.slim_face_type = 1;
        s.smooth_value = 10;
        s.slim_face_value = 40;
        cases.push_back({"slim type 1 with smoothing",
                         s,
                         {"nodes beauty_IOS_lite:smooth reshape_v8_lite:Face_ALL_girl",
                          "set beauty_IOS_lite smooth 0.1", "set reshape_v8_lite Face_ALL_girl 0.4"}});
        // Type 9 falls back to Face_ALL_nature. Sharpening takes its place between smoothing and
        // reshape, in the node list and in the intensities.
        s.slim_face_type = 9;
        s.sharpen_enable = true;
        s.sharpen_value = 40;
        cases.push_back({"slim type out of range with sharpening",
                         s,
                         {"nodes beauty_IOS_lite:smooth sharpen_IOS_lite:sharp reshape_v8_lite:Face_ALL_nature",
                          "set beauty_IOS_lite smooth 0.1", "set sharpen_IOS_lite sharp 0.4",
                          "set reshape_v8_lite Face_ALL_nature 0.4"}});
        s.slim_face_type = 2;
        // Slimming and eye share one reshape node: the type still picks the tag, and the face
        // intensity is set before the eye's.
        s.big_eye_enable = true;
        s.big_eye_value = 30;
        cases.push_back({"slim type 2 and eye",
                         s,
                         {"nodes beauty_IOS_lite:smooth sharpen_IOS_lite:sharp reshape_v8_lite:Face_ALL_boy",
                          "set beauty_IOS_lite smooth 0.1", "set sharpen_IOS_lite sharp 0.4",
                          "set reshape_v8_lite Face_ALL_boy 0.4", "set reshape_v8_lite Internal_Deform_Eye 0.3"}});
    }
    for (const Case& c : cases) {
        // A new handle for each case, so no calls carry over.
        RecordingHandle h;
        apply_sdk_settings(&h, c.s, "/res");
        EXPECT_EQ(h.calls, c.calls) << c.name;
    }
}
