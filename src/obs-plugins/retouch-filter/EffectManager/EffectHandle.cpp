#define GL_GLEXT_PROTOTYPES 1
#include "EffectHandle.h"

#include "bef_effect_ai_api.h"
#include "utils/BEFColorConverter.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <util/base.h>

namespace BYTED_EFFECT {

namespace {

int64_t systemMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void sdkError(int result, const char* what)
{
    if (result != 0)
        blog(LOG_ERROR, "[volcengine-beauty] SDK error id=%d, %s", result, what);
}

bool exitLeak()
{
    const char* v = std::getenv("VANTREL_BEAUTY_EXIT_LEAK");
    return v && v[0] == '1';
}

}  // namespace

thread_local ScopeTimer ScopeTimerManager::m_scopTimer;

void ScopeTimerManager::startTimer(const std::string& name)
{
    m_scopTimer.name = name;
    m_scopTimer.start = std::clock();
}

void ScopeTimerManager::stopTimer() {}

EffectHandle::EffectHandle()
{
    taskQueue_ = std::make_unique<BEAsyncTaskQueue>(
        [this] {
            // Linux keeps 15 bytes of a thread name.
            pthread_setname_np(pthread_self(), "BEAUTY gl rend");
            init();
        },
        [this] { destroy(); }, 256);
}

EffectHandle::~EffectHandle()
{
    taskQueue_.reset();
    pboReader_.reset();
    imageUtil_.reset();
    if (glContext_.created())
        glContext_.releaseGLContext();
}

void EffectHandle::release()
{
    released_ = true;
    taskQueue_->Wake();
}

bool EffectHandle::initResource(const std::string& modelDir, int width, int height)
{
    modelDir_ = modelDir;
    if (width > 0 && height > 0) {
        initWidth_ = width;
        initHeight_ = height;
    }
    taskQueue_->Start(true);
    return !initFailed_;
}

void EffectHandle::init()
{
    if (glContext_.initGLContext())
        hasContext_ = true;
    glContext_.makeCurrentContext();
    imageUtil_ = std::make_unique<BEImageUtil>();
    imageUtil_->init();
    inputTexture_ = BEImageUtil::createTexture();
    outputTexture_ = BEImageUtil::createTexture();
    if (modelDir_.empty()) {
        glContext_.doneCurrentContext();
        return;
    }
    int r = bef_effect_ai_create(&sdk_);
    if (r != 0) {
        blog(LOG_ERROR, "[volcengine-beauty] SDK error id=%d, EffectHandle::init: create effect handle failed", r);
        sdk_ = nullptr;
        cleanupFailedInit();
        return;
    }
    bef_effect_ai_set_render_api(sdk_, 1);
    blog(LOG_INFO, "[volcengine-beauty] [resolution] bef_effect_ai_init: AI init resolution = %dx%d", initWidth_,
         initHeight_);
    r = bef_effect_ai_init(sdk_, initWidth_, initHeight_, modelDir_.c_str(), "");
    if (r != 0) {
        blog(LOG_ERROR,
             "[volcengine-beauty] SDK error id=%d, EffectHandle::init: init effect handle failed, model_dir=%s", r,
             modelDir_.c_str());
        cleanupFailedInit();
        return;
    }
    r = bef_effect_ai_composer_set_mode(sdk_, 1, 0);
    if (r != 0) {
        blog(LOG_ERROR, "[volcengine-beauty] SDK error id=%d, EffectHandle::init: composer_set_mode failed", r);
        cleanupFailedInit();
        return;
    }
    bufferWidth_ = static_cast<unsigned>(initWidth_);
    bufferHeight_ = static_cast<unsigned>(initHeight_);
    const size_t bytes = static_cast<size_t>(bufferWidth_) * bufferHeight_ * 4;
    outputBuffer_.assign(bytes, 0);
    scratchBuffer_.assign(bytes, 0);
    // Both textures get (and touch) their storage at the start size now: a software renderer
    // otherwise spends the first frame's time allocating it.
    BEImageUtil::transferBufferToTexture(scratchBuffer_.data(), initWidth_, initHeight_, inputTexture_, RGBA);
    BEImageUtil::transferBufferToTexture(scratchBuffer_.data(), initWidth_, initHeight_, outputTexture_, RGBA);
    glFinish();
    inited_ = true;
    initFailed_ = false;
    glContext_.doneCurrentContext();
}

void EffectHandle::cleanupFailedInit()
{
    if (sdk_)
        bef_effect_ai_destroy(sdk_);
    sdk_ = nullptr;
    glDeleteTextures(1, &inputTexture_);
    glDeleteTextures(1, &outputTexture_);
    inputTexture_ = outputTexture_ = 0;
    if (imageUtil_)
        imageUtil_->destroy();
    imageUtil_.reset();
    initFailed_ = true;
    glContext_.doneCurrentContext();
    if (glContext_.created())
        glContext_.releaseGLContext();
    hasContext_ = false;
}

void EffectHandle::destroy()
{
    if (exitLeak())
        return;
    if (inited_) {
        glContext_.makeCurrentContext();
        bef_effect_ai_destroy(sdk_);
        sdk_ = nullptr;
        glDeleteTextures(1, &inputTexture_);
        glDeleteTextures(1, &outputTexture_);
        inputTexture_ = outputTexture_ = 0;
        pboReader_.reset();
        if (imageUtil_)
            imageUtil_->destroy();
        imageUtil_.reset();
        glContext_.doneCurrentContext();
        glContext_.releaseGLContext();
        hasContext_ = false;
        inited_ = false;
    }
    std::vector<uint8_t>().swap(outputBuffer_);
    std::vector<uint8_t>().swap(scratchBuffer_);
}

void EffectHandle::setInput(int width, int height, const uint8_t* pixels, int format)
{
    if (released_ || format < RGBA || format > I420)
        return;
    taskQueue_->Wait([=, this] { processWithBuffer(pixels, width, height, format); }, -1);
}

int EffectHandle::setInputWithin(int width, int height, const uint8_t* pixels, int format, int timeoutMs)
{
    if (released_ || format < RGBA || format > I420 || !pixels || width < 1 || height < 1)
        return -3;
    std::lock_guard<std::mutex> lock(inputMutex_);
    if (pendingFrame_) {
        // The late frame's output is handed over before a new frame may overwrite it.
        if (!pendingFrame_->WaitDone(timeoutMs))
            return -1;
        pendingFrame_.reset();
        return 1;
    }
    // The frame is copied so that a late run never reads the caller's memory.
    const size_t bytes = format == RGB || format == BGR ? static_cast<size_t>(width) * height * 3
                         : format == I420               ? static_cast<size_t>(width) * height * 3 / 2
                         : format == YUY2               ? static_cast<size_t>(width) * height * 2
                                                        : static_cast<size_t>(width) * height * 4;
    inputCopy_.assign(pixels, pixels + bytes);
    const uint8_t* copy = inputCopy_.data();
    std::shared_ptr<SyncPoint> pending;
    const int r =
        taskQueue_->WaitFor([=, this] { processWithBuffer(copy, width, height, format); }, timeoutMs, pending);
    if (r == -2)
        pendingFrame_ = pending;
    return r == 0 ? 0 : r == -2 ? -2 : -3;
}

const uint8_t* EffectHandle::getOutput()
{
    return outputBuffer_.empty() ? nullptr : outputBuffer_.data();
}

void EffectHandle::processWithBuffer(const uint8_t* pixels, int width, int height, int format)
{
    if (released_ || !inited_)
        return;
    glContext_.makeCurrentContext();
    if (static_cast<unsigned>(width) != bufferWidth_ || static_cast<unsigned>(height) != bufferHeight_) {
        bufferWidth_ = static_cast<unsigned>(width);
        bufferHeight_ = static_cast<unsigned>(height);
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        outputBuffer_.assign(bytes, 0);
        scratchBuffer_.assign(bytes, 0);
        if (pboReader_) {
            pboReader_ = std::make_unique<PBOReader>(bytes);
            pboFirst_ = true;
        }
    }
    unsigned int source = inputTexture_;
    BEImageUtil::transferBufferToTexture(pixels, width, height, inputTexture_, format);
    if (format != RGBA && format != RGB) {
        const int converted = imageUtil_->transferTextureToTexture(inputTexture_, format, RGBA, width, height);
        if (converted < 0) {
            glContext_.doneCurrentContext();
            return;
        }
        source = static_cast<unsigned>(converted);
    }
    BEImageUtil::transferBufferToTexture(nullptr, width, height, outputTexture_, RGBA);
    doProcessEffect(source, width, height, outputTexture_, pixels);
    if (usePBO_)
        pboReadPixel(outputTexture_, width, height, format);
    else
        readDirect(outputTexture_, width, height, format);
    glContext_.swapBuffers();
    glContext_.doneCurrentContext();
}

void EffectHandle::readDirect(unsigned int texture, int width, int height, int format)
{
    const size_t pixels = static_cast<size_t>(width) * height;
    switch (format) {
    case RGB:
        imageUtil_->readPixel(texture, scratchBuffer_.data(), width, height, RGBA);
        BEImageUtil::RGBA2RGB(scratchBuffer_.data(), outputBuffer_.data(), width, height);
        break;
    case BGRA:
    case BGR: {
        const int bgra = imageUtil_->transferTextureToTexture(texture, RGBA, BGRA, width, height);
        if (bgra < 0)
            break;
        std::memset(scratchBuffer_.data(), 0, scratchBuffer_.size());
        imageUtil_->readPixel(static_cast<unsigned>(bgra), scratchBuffer_.data(), width, height, RGBA);
        if (format == BGR)
            BEImageUtil::RGBA2RGB(scratchBuffer_.data(), outputBuffer_.data(), width, height);
        else
            std::memcpy(outputBuffer_.data(), scratchBuffer_.data(), pixels * 4);
        break;
    }
    case I420: {
        const int yuv = imageUtil_->transferTextureToTexture(texture, RGBA, I420, width, height);
        if (yuv >= 0)
            imageUtil_->readPixel(static_cast<unsigned>(yuv), outputBuffer_.data(), width, height, I420);
        break;
    }
    default: imageUtil_->readPixel(texture, outputBuffer_.data(), width, height, RGBA); break;
    }
}

void EffectHandle::pboReadPixel(unsigned int texture, int width, int height, int format)
{
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    if (!pboReader_) {
        pboReader_ = std::make_unique<PBOReader>(bytes);
        pboFirst_ = true;
    }
    unsigned int from = texture;
    int rows = height;
    int bpp = 4;
    unsigned int glFormat = GL_RGBA;
    if (format == BGRA || format == BGR) {
        const int bgra = imageUtil_->transferTextureToTexture(texture, RGBA, BGRA, width, height);
        if (bgra < 0)
            return;
        from = static_cast<unsigned>(bgra);
    } else if (format == I420) {
        const int yuv = imageUtil_->transferTextureToTexture(texture, RGBA, I420, width, height);
        if (yuv < 0)
            return;
        from = static_cast<unsigned>(yuv);
        rows = height * 3 / 2;
        bpp = 1;
        glFormat = GL_RED;
    }
    PBOReader::DisposableBuffer mapped = pboReader_->read(from, width, rows, glFormat, GL_UNSIGNED_BYTE, bpp);
    if (!mapped.data())
        return;
    if (pboFirst_) {
        // No earlier frame is in the buffers yet: read this one directly, whatever the format.
        pboFirst_ = false;
        readDirect(texture, width, height, format);
        return;
    }
    if (format == RGB || format == BGR)
        BEImageUtil::RGBA2RGB(static_cast<const uint8_t*>(mapped.data()), outputBuffer_.data(), width, height);
    else
        std::memcpy(outputBuffer_.data(), mapped.data(), static_cast<size_t>(bpp) * width * rows);
}

void EffectHandle::doProcessEffect(unsigned int source, int width, int height, unsigned int destination,
                                   const uint8_t* pixels)
{
    const int64_t t0 = systemMs();
    const double timestamp = static_cast<double>(t0) / 1000.0;
    ScopeTimerManager::startTimer("effect_process");
    if (static_cast<unsigned>(width) != aiWidth_ || static_cast<unsigned>(height) != aiHeight_) {
        blog(LOG_INFO,
             "[volcengine-beauty] [resolution] bef_effect_ai_set_width_height: per-frame AI resolution = %dx%d", width,
             height);
        aiWidth_ = static_cast<unsigned>(width);
        aiHeight_ = static_cast<unsigned>(height);
    }
    sdkError(bef_effect_ai_set_width_height(sdk_, width, height), "bef_effect_ai_set_width_height");
    bef_effect_ai_algorithm_texture(sdk_, source, timestamp);
    std::lock_guard<std::mutex> lock(mutex_);
    sdkError(bef_effect_ai_process_texture(sdk_, source, destination, timestamp), "bef_effect_ai_process_texture");
    ScopeTimerManager::stopTimer();
    lastRenderTime_ = systemMs() - t0;
    if (renderCallback_ && pixels) {
        BEFrameInfo info;
        info.pixels = pixels;
        info.width = width;
        info.height = height;
        info.channels = 4;
        info.texture = source;
        renderCallback_->onRender(info, destination);
    }
}

int EffectHandle::collect(const std::vector<std::string>& paths, const std::vector<std::string>& tags,
                          std::vector<const char*>& pathPtrs, std::vector<const char*>& tagPtrs)
{
    for (size_t i = 0; i < paths.size(); ++i) {
        bool seen = false;
        for (const char* p : pathPtrs)
            seen = seen || paths[i] == p;
        if (seen)
            continue;
        pathPtrs.push_back(paths[i].c_str());
        if (!tags.empty())
            tagPtrs.push_back(i < tags.size() ? tags[i].c_str() : "");
    }
    return static_cast<int>(pathPtrs.size());
}

void EffectHandle::updateComposerNodes(const std::vector<std::string>& paths, const std::vector<std::string>& tags)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (paths.empty()) {
            bef_effect_ai_composer_set_nodes(sdk_, nullptr, 0);
            return;
        }
        std::vector<const char*> p, t;
        const int n = collect(paths, tags, p, t);
        const int r = tags.empty() ? bef_effect_ai_composer_set_nodes(sdk_, p.data(), n)
                                   : bef_effect_ai_composer_set_nodes_with_tags(sdk_, p.data(), t.data(), n);
        if (r != 0)
            blog(LOG_ERROR, "[volcengine-beauty] SDK error id=%d, bef_effect_ai_composer_set_nodes", r);
    }
    setNeedLoadResource(true);
}

void EffectHandle::appendComposerNodes(const std::vector<std::string>& paths, const std::vector<std::string>& tags)
{
    if (paths.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<const char*> p, t;
    const int n = collect(paths, tags, p, t);
    const int r = tags.empty() ? bef_effect_ai_composer_append_nodes(sdk_, p.data(), n)
                               : bef_effect_ai_composer_append_nodes_with_tags(sdk_, p.data(), t.data(), n);
    if (r != 0)
        blog(LOG_ERROR, "[volcengine-beauty] SDK error id=%d, bef_effect_ai_composer_append_nodes", r);
}

void EffectHandle::removeComposerNodes(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<const char*> p, t;
    const int n = collect(paths, {}, p, t);
    const int r = bef_effect_ai_composer_remove_nodes(sdk_, p.data(), n);
    if (r != 0)
        blog(LOG_ERROR, "[volcengine-beauty] SDK error id=%d, bef_effect_ai_composer_remove_nodes", r);
}

void EffectHandle::updateComposerNodeIntensity(const std::string& path, const std::string& key, float value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sdkError(bef_effect_ai_composer_update_node(sdk_, path.c_str(), key.c_str(), value),
             "bef_effect_ai_composer_update_node");
}

void EffectHandle::setNeedLoadResource(bool)
{
    taskQueue_->Wait(
        [this] {
            glContext_.makeCurrentContext();
            bef_effect_ai_load_resource_with_timeout(sdk_, -1);
            glContext_.doneCurrentContext();
        },
        -1);
}

void EffectHandle::setUsePBO(bool use)
{
    usePBO_ = use;
}

void EffectHandle::setRenderCallback(IRenderCallback* callback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    renderCallback_ = callback;
}

void EffectHandle::setLogFunc(LogFunc func)
{
    bef_effect_ai_set_log_callback(func);
}

void EffectHandle::setMsgDelegate(IRenderMsgDelegate*) {}

void EffectHandle::setFilter(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sdkError(bef_effect_ai_set_color_filter_v2(sdk_, path.c_str()), "bef_effect_ai_set_color_filter_v2");
}

void EffectHandle::setFilterIntensity(float value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sdkError(bef_effect_ai_set_intensity(sdk_, 12, value), "bef_effect_ai_set_intensity");
}

void EffectHandle::setSticker(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sdkError(bef_effect_ai_set_effect(sdk_, path.c_str()), "bef_effect_ai_set_effect");
}

void EffectHandle::setRenderCacheTexture(const std::string& key, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sdkError(bef_effect_ai_set_render_cache_texture(sdk_, key.c_str(), path.c_str()),
             "bef_effect_ai_set_render_cache_texture");
}

void EffectHandle::setRenderCacheTexture(const std::string& key, const BEFrameInfo& frame)
{
    bef_render_cache_buffer buf{frame.pixels, frame.width, frame.height, frame.width * frame.channels, RGBA};
    std::lock_guard<std::mutex> lock(mutex_);
    sdkError(bef_effect_ai_set_render_cache_texture_with_buffer(sdk_, key.c_str(), &buf),
             "bef_effect_ai_set_render_cache_texture_with_buffer");
}

void EffectHandle::processTouchEvent(BETouchEventType type, float x, float y, float force, float majorRadius,
                                     int pointerId, int pointerCount)
{
    sdkError(bef_effect_ai_process_touch(sdk_, type, x, y, force, majorRadius, pointerId, pointerCount),
             "bef_effect_ai_process_touch");
}

void EffectHandle::processGestureEvent(BEGestureEventType type, float x, float y, float dx, float dy, float factor)
{
    sdkError(bef_effect_ai_process_gesture(sdk_, type, x, y, dx, dy, factor), "bef_effect_ai_process_gesture");
}

int64_t EffectHandle::getLastRenderTime()
{
    return lastRenderTime_;
}

bool EffectHandle::hasSdkInstance()
{
    return inited_;
}

bool EffectHandle::initFailed()
{
    return initFailed_;
}

bool EffectHandle::hasGLContext()
{
    return hasContext_;
}

IEffectHandle* EffectManager::createHandle()
{
    return new EffectHandle;
}

void EffectManager::releaseHandle(IEffectHandle* handle)
{
    if (!handle)
        return;
    handle->release();
    delete handle;
}

}  // namespace BYTED_EFFECT

BYTED_EFFECT::IEffectManager* createEffectManager()
{
    return new BYTED_EFFECT::EffectManager;
}

void destroyEffectManager(BYTED_EFFECT::IEffectManager* manager)
{
    if (!manager)
        return;
    manager->unloadEGLDLL();
    delete manager;
}
