// One instance of the effect library on a worker thread that owns a private GL context.
#pragma once

#include "BEAsyncTaskQueue.h"
#include "EffectHandleInterface.h"
#include "PBOReader.h"
#include "utils/BEFEffectGLContext.h"
#include "utils/BEImageUtil.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>

namespace BYTED_EFFECT {

// Start of the last timed scope, in processor clock ticks; nothing is reported.
struct ScopeTimer {
    std::string name;
    std::clock_t start = 0;
};

// The slot is thread_local and there is one per thread, so timers on different threads do not
// disturb each other, but a thread can hold only one running timer: a nested startTimer has no
// second place for its start.
class ScopeTimerManager {
public:
    static void startTimer(const std::string& name);
    static void stopTimer();

private:
    static thread_local ScopeTimer m_scopTimer;
};

class EffectHandle : public IEffectHandle {
public:
    EffectHandle();
    ~EffectHandle() override;

    void release() override;
    bool initResource(const std::string& modelDir, int width, int height) override;
    void setUsePBO(bool use) override;
    // Only a bare pointer is kept (renderCallback_), so the caller keeps ownership of the callback
    // object.
    void setRenderCallback(IRenderCallback* callback) override;
    void setLogFunc(LogFunc func) override;
    void setMsgDelegate(IRenderMsgDelegate* delegate) override;
    void setInput(int width, int height, const uint8_t* pixels, int format) override;
    const uint8_t* getOutput() override;
    void updateComposerNodes(const std::vector<std::string>& paths, const std::vector<std::string>& tags) override;
    void appendComposerNodes(const std::vector<std::string>& paths, const std::vector<std::string>& tags) override;
    void updateComposerNodeIntensity(const std::string& path, const std::string& key, float value) override;
    void removeComposerNodes(const std::vector<std::string>& paths) override;
    void setFilter(const std::string& path) override;
    void setFilterIntensity(float value) override;
    void setSticker(const std::string& path) override;
    void setRenderCacheTexture(const std::string& key, const std::string& path) override;
    void setRenderCacheTexture(const std::string& key, const BEFrameInfo& frame) override;
    void processTouchEvent(BETouchEventType type, float x, float y, float force, float majorRadius, int pointerId,
                           int pointerCount) override;
    void processGestureEvent(BEGestureEventType type, float x, float y, float dx, float dy, float factor) override;
    void setNeedLoadResource(bool flag) override;
    int64_t getLastRenderTime() override;
    // Example with timeoutMs 30: a call that gives -2 leaves its frame running; the next call
    // waits up to 30 ms for that old frame and gives 1 or -1, and in both cases the pixels passed
    // to that next call are not taken.
    int setInputWithin(int width, int height, const uint8_t* pixels, int format, int timeoutMs) override;

    // For tests: whether init created an SDK instance, whether it failed, whether a GL context exists.
    bool hasSdkInstance();
    bool initFailed();
    bool hasGLContext();

private:
    void init();
    void destroy();
    void cleanupFailedInit();
    void processWithBuffer(const uint8_t* pixels, int width, int height, int format);
    void doProcessEffect(unsigned int source, int width, int height, unsigned int destination, const uint8_t* pixels);
    void pboReadPixel(unsigned int texture, int width, int height, int format);
    void readDirect(unsigned int texture, int width, int height, int format);
    int collect(const std::vector<std::string>& paths, const std::vector<std::string>& tags,
                std::vector<const char*>& pathPtrs, std::vector<const char*>& tagPtrs);

    // Declared first and so destroyed last: members go in reverse order, which keeps the context
    // object alive while taskQueue_, pboReader_ and imageUtil_ are torn down.
    BEF::BEFEffectGLContext glContext_;
    std::unique_ptr<BEImageUtil> imageUtil_;
    unsigned int inputTexture_ = 0;
    unsigned int outputTexture_ = 0;
    unsigned int bufferWidth_ = 0;
    unsigned int bufferHeight_ = 0;
    std::vector<uint8_t> outputBuffer_;
    std::vector<uint8_t> scratchBuffer_;
    // Atomic, so a thread other than the writer reads a whole 64-bit value without taking a lock.
    std::atomic<int64_t> lastRenderTime_{0};
    IRenderCallback* renderCallback_ = nullptr;  // guarded by mutex_
    std::string modelDir_;
    int initWidth_ = 1920;
    int initHeight_ = 1080;
    unsigned int aiWidth_ = 0;
    unsigned int aiHeight_ = 0;
    std::mutex mutex_;
    // Each of these flags can be read from another thread without mutex_, but two of them read one
    // after the other are not a consistent pair.
    std::atomic<bool> released_{false};
    std::atomic<bool> inited_{false};
    std::atomic<bool> initFailed_{false};
    std::atomic<bool> hasContext_{false};
    bool pboFirst_ = true;
    std::atomic<bool> usePBO_{false};
    // Its first read maps a buffer that no read has filled, so pixels arrive one call late. Its
    // destructor makes GL calls and needs the context current on the thread that resets it.
    std::unique_ptr<PBOReader> pboReader_;
    // An untyped raw pointer: destroying the member frees nothing, so the instance needs an
    // explicit release.
    void* sdk_ = nullptr;
    std::unique_ptr<BEAsyncTaskQueue> taskQueue_;

    // Separate from mutex_: it covers just the copied input and the frame still in flight.
    std::mutex inputMutex_;
    // A frame that misses its timeout goes on after setInputWithin has returned, when the caller
    // may already have reused its pixels; the worker needs a copy that outlives the call.
    std::vector<uint8_t> inputCopy_;           // guarded by inputMutex_
    // Shared ownership lets a waiter give up on timeout while the other side still holds the sync
    // point; the last holder frees it.
    std::shared_ptr<SyncPoint> pendingFrame_;  // guarded by inputMutex_
};

class EffectManager : public IEffectManager {
public:
    IEffectHandle* createHandle() override;
    void releaseHandle(IEffectHandle* handle) override;
    // Nothing is loaded here; the empty bodies exist because the interface declares both methods
    // pure virtual.
    void loadEGLDLL() override {}
    void unloadEGLDLL() override {}
};

}  // namespace BYTED_EFFECT
