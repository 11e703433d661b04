// The effect handle and manager as the beauty filter sees them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BYTED_EFFECT {

enum pixel_format_type {
    RGBA = 1,
    RGB = 2,
    BGRA = 3,
    BGR = 4,
    YUY2 = 5,
    I420 = 6
};

enum BETouchEventType {
    BETouchBegan = 0,
    BETouchMoved = 1,
    BETouchEnded = 2,
    BETouchCancelled = 3
};
enum BEGestureEventType {
    BEGestureTap = 0,
    BEGesturePan = 1,
    BEGestureRotate = 2,
    BEGestureScale = 3,
    BEGestureLongPress = 4
};

struct BEFrameInfo {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int channels = 4;
    unsigned int texture = 0;
};

class IRenderCallback {
public:
    virtual ~IRenderCallback() = default;
    virtual void onRender(const BEFrameInfo& source, unsigned int destinationTexture) = 0;
};

class IRenderMsgDelegate {
public:
    virtual ~IRenderMsgDelegate() = default;
    virtual bool onMessage(unsigned int type, int64_t arg1, int64_t arg2, const char* text) = 0;
};

using LogFunc = int (*)(int level, const char* text);

class IEffectHandle {
public:
    virtual ~IEffectHandle() = default;
    virtual void release() = 0;
    virtual bool initResource(const std::string& modelDir, int width, int height) = 0;
    virtual void setUsePBO(bool use) = 0;
    virtual void setRenderCallback(IRenderCallback* callback) = 0;
    virtual void setLogFunc(LogFunc func) = 0;
    virtual void setMsgDelegate(IRenderMsgDelegate* delegate) = 0;
    virtual void setInput(int width, int height, const uint8_t* pixels, int format) = 0;
    virtual const uint8_t* getOutput() = 0;
    virtual void updateComposerNodes(const std::vector<std::string>& paths, const std::vector<std::string>& tags) = 0;
    virtual void appendComposerNodes(const std::vector<std::string>& paths, const std::vector<std::string>& tags) = 0;
    virtual void updateComposerNodeIntensity(const std::string& path, const std::string& key, float value) = 0;
    virtual void removeComposerNodes(const std::vector<std::string>& paths) = 0;
    virtual void setFilter(const std::string& path) = 0;
    virtual void setFilterIntensity(float value) = 0;
    virtual void setSticker(const std::string& path) = 0;
    virtual void setRenderCacheTexture(const std::string& key, const std::string& path) = 0;
    virtual void setRenderCacheTexture(const std::string& key, const BEFrameInfo& frame) = 0;
    virtual void processTouchEvent(BETouchEventType type, float x, float y, float force, float majorRadius,
                                   int pointerId, int pointerCount) = 0;
    virtual void processGestureEvent(BEGestureEventType type, float x, float y, float dx, float dy, float factor) = 0;
    virtual void setNeedLoadResource(bool flag) = 0;
    virtual int64_t getLastRenderTime() = 0;
    // setInput that waits at most timeoutMs. 0: this frame finished in time and getOutput holds
    // it. A frame that does not finish in time (-2) finishes on the worker; until it has, no new
    // frame is taken: a later call waits at most timeoutMs for it and gives 1 when it finished
    // (getOutput then holds that late frame) or -1 when it still runs. -3: not taken.
    virtual int setInputWithin(int width, int height, const uint8_t* pixels, int format, int timeoutMs) = 0;
};

class IEffectManager {
public:
    virtual ~IEffectManager() = default;
    virtual IEffectHandle* createHandle() = 0;
    virtual void releaseHandle(IEffectHandle* handle) = 0;
    virtual void loadEGLDLL() = 0;
    virtual void unloadEGLDLL() = 0;
};

}  // namespace BYTED_EFFECT

extern "C" {
__attribute__((visibility("default"))) BYTED_EFFECT::IEffectManager* createEffectManager();
__attribute__((visibility("default"))) void destroyEffectManager(BYTED_EFFECT::IEffectManager* manager);
}
