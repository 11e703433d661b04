/*
 * Turns the beauty settings into a list of composer nodes with matching tags, then sets the
 * intensity of each active feature. A feature is active when it is enabled and its value is above
 * 0; an inactive one adds no node of its own. The list is sent before the intensities, which refer
 * to its nodes by path. Values are divided by 100 on the way, so 60 becomes 0.6.
 */
#include "retouch-settings.h"

#include <vector>

namespace {

const char* whitenNode(int32_t type)
{
    switch (type) {
    case 1: return "beauty_IOS_lengbai_lite";
    case 2: return "beauty_IOS_fenbai_lite";
    case 3: return "beauty_IOS_rosy_lite";
    default: return "whiten_clear_IOS_lite";
    }
}

const char* faceTag(bool slimActive, int32_t type)
{
    // The slim type has no say while slimming is inactive, yet the reshape node still needs a tag
    // when only the eye feature uses it.
    if (!slimActive)
        return "Face_ALL_nature";
    switch (type) {
    case 1: return "Face_ALL_girl";
    case 2: return "Face_ALL_boy";
    default: return "Face_ALL_nature";
    }
}

}  // namespace

void apply_sdk_settings(BYTED_EFFECT::IEffectHandle* handle, const sdk_settings& s, const std::string& resource_root)
{
    if (!handle)
        return;
    const std::string base = resource_root + "/ComposeMakeup/";
    const bool smooth = s.smooth_enable && s.smooth_value > 0;
    const bool whiten = s.whiten_enable && s.whiten_value > 0;
    const bool clarity = s.clarity_enable && s.clarity_value > 0;
    const bool sharpen = s.sharpen_enable && s.sharpen_value > 0;
    const bool slim = s.slim_face_enable && s.slim_face_value > 0;
    const bool eye = s.big_eye_enable && s.big_eye_value > 0;
    const bool reshape = slim || eye;
    // Whitening type 0, like any type other than 1 to 3, uses the same node as clarity. The path
    // then enters the list once, tagged "whiten", and both intensities are set on that one node.
    const bool whitenType0 = whiten && std::string(whitenNode(s.whiten_type)) == "whiten_clear_IOS_lite";

    const std::string smoothNode = base + "beauty_IOS_lite";
    const std::string whiteNode = base + whitenNode(s.whiten_type);
    const std::string clearNode = base + "whiten_clear_IOS_lite";
    const std::string sharpNode = base + "sharpen_IOS_lite";
    const std::string reshapeNode = base + "reshape_v8_lite";
    const std::string tag = faceTag(slim, s.slim_face_type);

    std::vector<std::string> paths, tags;
    if (smooth) {
        paths.push_back(smoothNode);
        tags.emplace_back("smooth");
    }
    if (whiten) {
        paths.push_back(whiteNode);
        tags.emplace_back("whiten");
    }
    if (clarity && !whitenType0) {
        paths.push_back(clearNode);
        tags.emplace_back("clear");
    }
    if (sharpen) {
        paths.push_back(sharpNode);
        tags.emplace_back("sharp");
    }
    if (reshape) {
        // The reshape node is listed with the smooth node before it even when smoothing is
        // inactive, and the smooth intensity is then set to 0. Slimming alone at 30 gives the two
        // nodes with 0 and 0.3.
        if (!smooth) {
            paths.push_back(smoothNode);
            tags.emplace_back("smooth");
        }
        paths.push_back(reshapeNode);
        tags.push_back(tag);
    }
    handle->updateComposerNodes(paths, tags);

    if (smooth)
        handle->updateComposerNodeIntensity(smoothNode, "smooth", s.smooth_value / 100.0f);
    else if (reshape)
        handle->updateComposerNodeIntensity(smoothNode, "smooth", 0.0f);
    if (whiten)
        handle->updateComposerNodeIntensity(whiteNode, "whiten", s.whiten_value / 100.0f);
    if (clarity)
        handle->updateComposerNodeIntensity(clearNode, "clear", s.clarity_value / 100.0f);
    if (sharpen)
        handle->updateComposerNodeIntensity(sharpNode, "sharp", s.sharpen_value / 100.0f);
    if (reshape) {
        if (slim)
            handle->updateComposerNodeIntensity(reshapeNode, tag, s.slim_face_value / 100.0f);
        if (eye)
            handle->updateComposerNodeIntensity(reshapeNode, "Internal_Deform_Eye", s.big_eye_value / 100.0f);
    }
}
