/*
 * Writes encoded packets into one container output, a file or an RTMP connection, from a thread of
 * its own. The calls go init(), start(), then pushPacket() from the producer, then stop().
 * pushPacket() queues a reference under queueMtx_; muxThreadFunc() takes it out and hands it
 * through write() and writeToContainer() to FFmpeg under writeMtx_. RTMP drops packets when the
 * queue is full, while a file makes the producer wait. A fragmented MP4 or MOV file is created
 * without a name where the folder allows it, and gets its name once its moov is written.
 */
#include "VnMuxer.h"

#include "VnEncoder.h"
#include "VnOutputNames.h"
#include "VnThreadName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
}

namespace {

void log(const std::string& text, int code = 0)
{
    VnCommonTools::printLog(text, code);
}

// Null means the system clock; setErrorClockForTest() puts another one in its place for the error
// line interval.
std::atomic<int64_t (*)()> g_errorClock{nullptr};

int64_t errorClockNow()
{
    auto clock = g_errorClock.load();
    return clock ? clock() : av_gettime();
}

// Both intervals are compared with microsecond clocks, so 10000000 is 10 s.
constexpr int64_t kErrLineIntervalUs = 10000000;
constexpr int64_t kBacklogLineIntervalUs = 10000000;
constexpr int64_t kTailDiffWarnMs = 400;

}  // namespace

void VnMuxer::setErrorClockForTest(int64_t (*clock)())
{
    g_errorClock.store(clock);
}

VnMuxer::VnMuxer()
{
    log("VnMuxer()");
}

// The mux thread uses fmtCtx_ and held_, so it is joined before either is freed. Whatever is still
// queued is thrown away and no trailer is written; an orderly end needs stop() first.
VnMuxer::~VnMuxer()
{
    log("~VnMuxer() url=" + logName_);
    stopMuxThread(false);
    {
        vn::LockGuard lock(writeMtx_);
        for (AVPacket*& held : held_)
            av_packet_free(&held);
    }
    if (fmtCtx_) {
        // After stop() or a failed start() pb is already null, so the output is not closed a
        // second time.
        if (fmtCtx_->pb && fmtCtx_->oformat && !(fmtCtx_->oformat->flags & AVFMT_NOFILE))
            closeFile();
        avformat_free_context(fmtCtx_);
        fmtCtx_ = nullptr;
    }
    // The folder handle outlives the file's descriptor, because keepOnlyAPlayableFile() still
    // removes by it after the close.
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

// FFmpeg's write callback for the unnamed file. write() may take fewer bytes than asked, so it is
// repeated until the whole buffer is out: of 65536 bytes with 40000 taken, the next round writes
// the remaining 25536.
int VnMuxer::writeFileCb(void* opaque, uint8_t* buf, int size)
{
    auto* self = static_cast<VnMuxer*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(self->fileFd_, buf + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno and would keep the loop turning forever, so it is reported
        // as EIO.
        if (n <= 0)
            return n < 0 ? AVERROR(errno) : AVERROR(EIO);
        done += int(n);
    }
    return done;
}

int64_t VnMuxer::seekFileCb(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<VnMuxer*>(opaque);
    // AVSEEK_SIZE asks for the file's size and must not move the position, hence fstat and not
    // lseek.
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(self->fileFd_, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // FFmpeg may add AVSEEK_FORCE to whence; lseek does not know that bit and would refuse the
    // call.
    const off_t r = ::lseek(self->fileFd_, off_t(offset), whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : int64_t(r);
}

// 0 with the unnamed file open as the output, 1 when the folder's file system has no
// unnamed files, or the error of a folder that cannot take a file.
int VnMuxer::openUnnamedFile()
{
    const size_t slash = name_.rfind('/');
    // "/rec/a.mp4" gives "/rec" and "a.mp4", "a.mp4" gives "." and "/a.mp4" gives "/".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name_.substr(0, slash);
    baseName_ = slash == std::string::npos ? name_ : name_.substr(slash + 1);
    // O_PATH opens the folder only as an anchor for the later fstatat, openat, linkat and unlinkat
    // calls. They keep working on this folder even if it is renamed during the recording.
    dirFd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0)
        return AVERROR(errno);
    // A name already there (a file, a pipe, a link to a device) is written through as it is.
    struct stat st {};
    // The link itself is looked at, not its target, so a link that points nowhere counts as an
    // existing name too.
    if (::fstatat(dirFd_, baseName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        ::close(dirFd_);
        dirFd_ = -1;
        return 1;
    }
    fileFd_ = ::openat(dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fileFd_ < 0) {
        const int err = errno;
        // These codes are taken as "no O_TMPFILE here", and the 1 sends start() on to open the
        // file by its name. Other errors, such as EACCES or ENOSPC, end the start.
        if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT) {
            ::close(dirFd_);
            dirFd_ = -1;
            return 1;
        }
        return AVERROR(err);
    }
    constexpr int kBufBytes = 64 * 1024;
    auto* buf = static_cast<unsigned char*>(av_malloc(kBufBytes));
    // The context gets no read callback, and `this` comes back as the opaque pointer of both
    // others. From here the buffer belongs to pb, and FFmpeg may replace it, which is why
    // closeFile() frees pb->buffer and not a pointer kept from here.
    fmtCtx_->pb =
        buf ? avio_alloc_context(buf, kBufBytes, 1, this, nullptr, &VnMuxer::writeFileCb, &VnMuxer::seekFileCb)
            : nullptr;
    if (!fmtCtx_->pb) {
        // A failed avio_alloc_context does not take the buffer over, so it is freed here; av_free
        // accepts null when the buffer itself was what failed.
        av_free(buf);
        ::close(fileFd_);
        fileFd_ = -1;
        return AVERROR(ENOMEM);
    }
    // Set only once descriptor and pb both exist, since closeFile() picks its way of closing by
    // this flag.
    unnamed_ = true;
    return 0;
}

// The unnamed file gets its name in its folder (wherever the folder went meanwhile).
int VnMuxer::nameFile()
{
    // Does nothing for a file opened by name or one already named, so the early flush and stop()
    // can both call it.
    if (!unnamed_ || named_ || fileFd_ < 0)
        return 0;
    // What pb still buffers goes to the file first, so the name does not appear before the bytes
    // it stands for. pb->error keeps an earlier write error, and such a file gets no name here.
    avio_flush(fmtCtx_->pb);
    if (fmtCtx_->pb->error < 0)
        return fmtCtx_->pb->error;
    // An O_TMPFILE file can be linked through its /proc entry, which needs the symlink followed.
    // Where that fails, the descriptor is linked directly, which needs a privilege on many
    // kernels. linkat does not replace an existing name: if one appeared meanwhile the call fails
    // with EEXIST.
    const std::string self = "/proc/self/fd/" + std::to_string(fileFd_);
    if (::linkat(AT_FDCWD, self.c_str(), dirFd_, baseName_.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        ::linkat(fileFd_, "", dirFd_, baseName_.c_str(), AT_EMPTY_PATH) != 0) {
        const int err = AVERROR(errno);
        reportError(__LINE__, "linkat", err);
        return err;
    }
    named_ = true;
    log("[VnMuxer] file named with its header and first fragment, url=" + logName_);
    return 0;
}

// Closes the output; the result of the close (or of the last write).
int VnMuxer::closeFile()
{
    // avio_closep flushes, closes and sets pb to null by itself; the steps below do the same by
    // hand for the pb that openUnnamedFile() built.
    if (!unnamed_)
        return avio_closep(&fmtCtx_->pb);
    avio_flush(fmtCtx_->pb);
    // Read before the context is freed, as the error is stored in it.
    const int ioErr = fmtCtx_->pb->error;
    av_freep(&fmtCtx_->pb->buffer);
    avio_context_free(&fmtCtx_->pb);
    // Some file systems report a failed write only at the close, so its result counts, but an
    // error pb already had goes first.
    const int closeRet = fileFd_ >= 0 && ::close(fileFd_) != 0 ? AVERROR(errno) : 0;
    fileFd_ = -1;
    return ioErr < 0 ? ioErr : closeRet;
}

void VnMuxer::reportError(int line, const char* api, int code)
{
    log(VnFFmpegLog::APIFatalError(__FILE__, line, VnCommonTools::ffmpegErr2str(code).c_str(), api, code), code);
}

// FFmpeg polls this during blocking network calls, and a nonzero result makes the call in progress
// end with AVERROR_EXIT. The deadline is on the relative clock, and 0 means that none is set.
int VnMuxer::interruptCallback(void* opaque)
{
    auto* self = static_cast<VnMuxer*>(opaque);
    const int64_t deadline = self->closeDeadlineUs_.load();
    if (deadline > 0 && av_gettime_relative() >= deadline) {
        self->exitInterruptCheck();
        // The poll can come again after the limit, so the exchange lets the line out once.
        if (!self->closeLimitLogged_.exchange(true))
            log("[VnMuxer] close time limit reached, the connection is cut, url=" + self->logName_);
    }
    return self->doIOInterrupt();
}

void VnMuxer::beginRtmpEnd()
{
    // Set before anything is cut, so that onMuxWriteError() takes the resulting AVERROR_EXIT for a
    // wanted end and not for a write error.
    endRequested_ = true;
    // Without a header there is no trailer to send, so a connect or handshake still running in
    // start() is interrupted without waiting for a deadline.
    if (!headerWritten_) {
        exitInterruptCheck();
        return;
    }
    int64_t none = 0;
    // Only the first call sets the deadline. If interruptIfRtmp() runs at 100 s and stop() at 102
    // s, the limit still counts from 100 s.
    closeDeadlineUs_.compare_exchange_strong(none, av_gettime_relative() + kRtmpCloseTimeoutUs);
}

// Builds the container context and its streams without opening the output. The encoder's codec
// contexts must be open by now, as their parameters are copied. Video is required and audio
// optional; after a false result the destructor frees what was allocated.
bool VnMuxer::init(const std::string& name, const VnEncoder& encoder)
{
    pushType_ = VnCommonTools::getPushType(name);
    name_ = name;
    logName_ = vnLogUrl(name);
    fps_ = encoder.fps();
    writePerf_.tag = logName_;
    queueDelayPerf_.tag = logName_;

    int ret = 0;
    if (pushType_ == AV_PUSH_RTMP) {
        // An RTMP address has no file extension to guess a format from, so flv is named outright.
        ret = avformat_alloc_output_context2(&fmtCtx_, nullptr, "flv", name.c_str());
        if (ret >= 0 && fmtCtx_ && !fmtCtx_->oformat) {
            fmtCtx_->oformat = av_guess_format("flv", nullptr, nullptr);
            if (!fmtCtx_->oformat) {
                log("av_guess_format null");
                return false;
            }
        }
    } else {
        ret = avformat_alloc_output_context2(&fmtCtx_, nullptr, nullptr, name.c_str());
    }
    if (ret < 0 || !fmtCtx_) {
        reportError(__LINE__, "avformat_alloc_output_context2", ret);
        return false;
    }
    fmtCtx_->interrupt_callback.callback = &VnMuxer::interruptCallback;
    fmtCtx_->interrupt_callback.opaque = this;
    if (pushType_ == AV_PUSH_RTMP)
        fmtCtx_->max_interleave_delta = kRtmpInterleaveDeltaUs;

    if (AVCodecContext* v = encoder.videoContext()) {
        // Video is added before audio, so with both present they are streams 0 and 1, the two
        // slots that held_ has and writeHeldPackets() compares.
        videoStream_ = avformat_new_stream(fmtCtx_, nullptr);
        if (videoStream_) {
            avcodec_parameters_from_context(videoStream_->codecpar, v);
            // A tag of 0 lets the container choose its own; the encoder's tag may not be valid in
            // it.
            videoStream_->codecpar->codec_tag = 0;
            // Only a wish: avformat_write_header may replace it, and FLV uses 1/1000. pushPacket()
            // therefore reads the stream's time base again for every packet.
            videoStream_->time_base = AVRational{1, fps_};
        }
    }
    if (AVCodecContext* a = encoder.audioContext()) {
        audioStream_ = avformat_new_stream(fmtCtx_, nullptr);
        if (audioStream_) {
            avcodec_parameters_from_context(audioStream_->codecpar, a);
            audioStream_->codecpar->codec_tag = 0;
            audioStream_->time_base = AVRational{1, a->sample_rate};
        }
    }
    if (!videoStream_) {
        log("VnMuxer add stream failed, url=" + logName_, -1);
        return false;
    }
    // Judged by the container and not by the push type, so an .flv file follows the same rules as
    // an RTMP stream.
    flv_ = fmtCtx_->oformat && fmtCtx_->oformat->name && std::string(fmtCtx_->oformat->name) == "flv";
    return true;
}

// Opens the output, writes the header and only then lets packets in and starts the thread. On an
// error no thread runs and pushPacket() goes on refusing packets.
int VnMuxer::start()
{
    const bool rtmp = pushType_ == AV_PUSH_RTMP;
    if (rtmp) {
        // Bounded connect and handshake; later writes are only cut by a stop request.
        openInterruptCheck(av_gettime());
        setInterruptTime(kRtmpConnectTimeoutUs);
    }
    const std::string format = fmtCtx_->oformat->name ? fmtCtx_->oformat->name : "";
    const bool fragmented = format == "mp4" || format == "mov";
    // A result of 1 means "open it by name". RTMP and files in other containers begin with 1, and
    // openUnnamedFile() returns it when the folder or an existing name rules out an unnamed file.
    int ret = pushType_ == AV_PUSH_FILE && fragmented ? openUnnamedFile() : 1;
    if (ret > 0)
        ret = avio_open2(&fmtCtx_->pb, name_.c_str(), AVIO_FLAG_WRITE, rtmp ? &fmtCtx_->interrupt_callback : nullptr,
                         nullptr);
    if (ret < 0) {
        closeInterruptCheck();
        reportError(__LINE__, "avio_open", ret);
        return ret;
    }
    if (!fmtCtx_->pb) {
        closeInterruptCheck();
        log("avio_open2 succeeded but pb is NULL, url: " + logName_, -1);
        return AVERROR_UNKNOWN;
    }
    AVDictionary* opts = nullptr;
    if (fragmented) {
        // The moov waits for the first packets, so that it carries the edit list that
        // hides the AAC encoder's priming (the audio's first packet is before zero); it is
        // flushed with them, not at the end of the first fragment (write()).
        std::string flags = "frag_keyframe+empty_moov+delay_moov";
        const AVClass* cls = fmtCtx_->oformat->priv_class;
        // A flag name unknown to the muxer would make avformat_write_header fail, so it is looked
        // up first. AV_OPT_SEARCH_FAKE_OBJ allows the search on the class alone, without a muxer
        // object.
        if (cls && av_opt_find(&cls, "mehd_update", "movflags", 0, AV_OPT_SEARCH_FAKE_OBJ))
            flags += "+mehd_update";
        else
            log("[VnMuxer] movflag mehd_update not known to this FFmpeg, left out, url=" + logName_);
        av_dict_set(&opts, "movflags", flags.c_str(), 0);
        // A killed recording keeps all but its last fragment: fragments of at most 0.1 s,
        // each on disk once it is written.
        av_dict_set(&opts, "frag_duration", "100000", 0);
        fmtCtx_->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        // moovPending_ ends with the early flush in writeToContainer(), while holdLast_ stays set,
        // so that write() still lets out what held_ kept from before the flush.
        moovPending_ = true;
        holdLast_ = true;
    }
    ret = avformat_write_header(fmtCtx_, &opts);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and on
    // failure alike.
    av_dict_free(&opts);
    closeInterruptCheck();
    if (ret < 0) {
        reportError(__LINE__, "avformat_write_header", ret);
        // Closing an unnamed file here makes it vanish, as no link to it exists yet.
        closeFile();
        return ret;
    }
    // Must be true before the thread runs, because write() answers AVERROR_EXIT without it.
    headerWritten_ = true;
    {
        vn::LockGuard lock(queueMtx_);
        accepting_ = true;
        stopRequested_ = false;
    }
    thread_ = std::make_unique<std::thread>(&VnMuxer::muxThreadFunc, this);
    return 0;
}

// Queues a new reference; the caller keeps its own packet. A packet dropped by the rules below
// still returns 0, and AVERROR_EXIT means that the muxer is not started or is stopping. Log lines
// are only built under the lock and written after it, so that logging does not hold up the mux
// thread.
int VnMuxer::pushPacket(const AVPacket* packet, bool isVideo, AVRational timeBase)
{
    std::string lateLine;
    std::string backlogLine;
    bool queued = false;
    int result = 0;
    {
        vn::UniqueLock lock(queueMtx_);
        if (!accepting_)
            return AVERROR_EXIT;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        // A muxer that joins a running stream cannot begin in the middle of a picture group. Audio
        // is dropped as well until the first video keyframe, so both tracks start together.
        if (waitKeyframe_) {
            if (isVideo && key) {
                waitKeyframe_ = false;
                lateLine = "[MUX-Q] late join started at keyframe, url=" + logName_ +
                           " droppedBeforeKey=" + std::to_string(waitKeyDrop_);
            } else {
                ++waitKeyDrop_;
                return 0;
            }
        }
        bool drop = false;
        if (pushType_ == AV_PUSH_RTMP) {
            if (isVideo) {
                // Three seconds of pictures: 75 packets at 25 fps. The lower bound of 1 keeps a
                // frame rate of 0 from giving a limit of 0, which would count even an empty queue
                // as full.
                const int64_t videoLimit = std::max(3 * fps_, 1);
                if (queuedVideo_ >= videoLimit || queuedBytes_ >= kRtmpQueueBytes) {
                    // Later pictures depend on the purged ones, so after the purge video is
                    // dropped up to the next keyframe. With 75 queued at 25 fps, a non-key packet
                    // purges those 75 and is dropped itself, adding 76 to dropV_. A keyframe
                    // arriving at that moment purges the queue too, but is then queued itself.
                    if (!dropUntilKey_) {
                        purgeQueuedVideoLocked();
                        dropUntilKey_ = true;
                        ++purges_;
                    }
                }
                if (dropUntilKey_) {
                    if (key)
                        dropUntilKey_ = false;
                    else
                        drop = true;
                }
            } else if (queuedBytes_ >= kRtmpQueueBytes) {
                drop = true;
            }
            if (drop) {
                if (isVideo)
                    ++dropV_;
                else
                    ++dropA_;
                const int64_t now = av_gettime_relative();
                // Zero stands for "no line yet", so the first drop is logged at once and later
                // ones at most every 10 s.
                if (lastBacklogLogUs_ == 0 || now - lastBacklogLogUs_ > kBacklogLineIntervalUs) {
                    lastBacklogLogUs_ = now;
                    backlogLine = "[MUX-Q] rtmp backlog drop, url=" + logName_ +
                                  " queuedVideo=" + std::to_string(queuedVideo_) +
                                  " queuedBytes=" + std::to_string(queuedBytes_) + " dropV=" + std::to_string(dropV_) +
                                  " dropA=" + std::to_string(dropA_) + " purge=" + std::to_string(purges_);
                }
            }
        } else if (queuedBytes_ >= kFileQueueBytes) {
            // A recording must not lose packets, so the producer waits for the mux thread to make
            // room. The limit is checked before the packet is added, so the queue can pass it by
            // one packet.
            ++blocks_;
            const int64_t t0 = av_gettime_relative();
            // accepting_ belongs to the condition so that stopMuxThread() can release a waiting
            // producer; otherwise it would go back to sleep while the queue stays full.
            notFull_.wait(lock.native(),
                          [&]() VN_NO_THREAD_SAFETY_ANALYSIS { return queuedBytes_ < kFileQueueBytes || !accepting_; });
            blockedUs_ += av_gettime_relative() - t0;
            if (!accepting_)
                return AVERROR_EXIT;
        }
        if (!drop) {
            AVPacket* copy = av_packet_alloc();
            if (copy) {
                if (av_packet_ref(copy, packet) < 0) {
                    av_packet_free(&copy);
                    result = AVERROR(ENOMEM);
                } else {
                    AVStream* st = isVideo ? videoStream_ : audioStream_;
                    // Audio offered to an output without an audio stream is passed over without an
                    // error.
                    if (!st) {
                        av_packet_free(&copy);
                    } else {
                        // From the encoder's units to the stream's: a pts of 3 in 1/25 becomes 120
                        // in 1/1000. The stream's time base is final by now, since accepting_ is
                        // set only after the header.
                        av_packet_rescale_ts(copy, timeBase, st->time_base);
                        copy->stream_index = st->index;
                        copy->time_base = st->time_base;
                        queuedBytes_ += copy->size;
                        if (isVideo)
                            ++queuedVideo_;
                        maxQueuedBytes_ = std::max(maxQueuedBytes_, queuedBytes_);
                        queue_.push_back(Entry{copy, isVideo, av_gettime_relative()});
                        queued = true;
                    }
                }
            }
        }
    }
    if (!lateLine.empty())
        log(lateLine);
    if (!backlogLine.empty())
        log(backlogLine);
    if (queued)
        notEmpty_.notify_one();
    return result;
}

// The caller holds queueMtx_. Queued audio stays in its order, and both queue counters are lowered
// along with each freed packet, as the limits in pushPacket() rest on them.
void VnMuxer::purgeQueuedVideoLocked()
{
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->isVideo) {
            queuedBytes_ -= it->packet->size;
            --queuedVideo_;
            ++dropV_;
            av_packet_free(&it->packet);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
}

void VnMuxer::setWaitKeyframe()
{
    vn::LockGuard lock(queueMtx_);
    waitKeyframe_ = true;
}

// Starts the end of an RTMP output without waiting for its thread. A file is left alone, since its
// queue still has to reach the disk.
void VnMuxer::interruptIfRtmp()
{
    if (pushType_ == AV_PUSH_RTMP)
        beginRtmpEnd();
}

VnMuxer::QueueStats VnMuxer::queueStats()
{
    vn::LockGuard lock(queueMtx_);
    QueueStats s;
    s.queuedBytes = queuedBytes_;
    s.queuedVideo = queuedVideo_;
    s.queuedPackets = static_cast<int64_t>(queue_.size());
    s.dropV = dropV_;
    s.dropA = dropA_;
    s.purges = purges_;
    s.waitKeyDrop = waitKeyDrop_;
    s.blocks = blocks_;
    s.waitKeyframe = waitKeyframe_;
    return s;
}

// Looks at stopRequested_ only when the queue is empty, so queued packets are still written after
// a stop request. A stop without draining works by emptying the queue first.
void VnMuxer::muxThreadFunc()
{
    vnSetThreadName("[VnMuxer][muxThread]");
    log("[VnMuxer] mux thread started, url=" + logName_);
    while (true) {
        Entry entry;
        {
            vn::UniqueLock lock(queueMtx_);
            bool leave = false;
            while (queue_.empty()) {
                if (stopRequested_) {
                    leave = true;
                    break;
                }
                notEmpty_.wait(lock.native());
            }
            if (leave) {
                // Read under queueMtx_, which is then released before writeMtx_ is taken, so the
                // thread does not hold both and producers are not kept out during the last writes.
                const bool drain = drainOnStop_;
                lock.unlock();
                if (drain) {
                    vn::LockGuard w(writeMtx_);
                    if (headerWritten_) {
                        bool failedVideo = false;
                        const int ret = writeHeldPackets(&failedVideo);
                        if (ret < 0)
                            onMuxWriteError(failedVideo, ret);
                    }
                }
                break;
            }
            // The packet now belongs to this loop, which frees it below even after a failed write.
            entry = queue_.front();
            queue_.pop_front();
            queuedBytes_ -= entry.packet->size;
            if (entry.isVideo)
                --queuedVideo_;
        }
        notFull_.notify_one();
        // The write runs without queueMtx_, so a slow disk or connection does not block producers
        // until the queue limit is reached.
        const int64_t t0 = av_gettime_relative();
        queueDelayPerf_.record(t0 - entry.enqueueUs, t0);
        const int ret = write(entry.packet);
        const int64_t t1 = av_gettime_relative();
        writePerf_.record(t1 - t0, t1);
        // An error is counted and logged but does not end the loop; the next packet is tried
        // again.
        if (ret < 0)
            onMuxWriteError(entry.isVideo, ret);
        av_packet_free(&entry.packet);
    }
    log("[VnMuxer] mux thread exited, url=" + logName_);
}

// Writes one packet, or keeps it back while the moov is pending. The content may be moved out of
// the packet, so the caller must not read it afterwards, only free it.
int VnMuxer::write(AVPacket* packet)
{
    vn::LockGuard lock(writeMtx_);
    if (!headerWritten_)
        return AVERROR_EXIT;
    // A packet that the FLV rules leave out is not a write error, hence the 0.
    if (!flvTakes(packet))
        return 0;
    if (pushType_ == AV_PUSH_FILE && packet->stream_index >= 0 &&
        packet->stream_index < static_cast<int>(fmtCtx_->nb_streams)) {
        AVStream* st = fmtCtx_->streams[packet->stream_index];
        const AVRational us{1, 1000000};
        const int64_t ptsUs = av_rescale_q(packet->pts, st->time_base, us);
        // The end of the packet's display time, with a missing or negative duration taken as 0.
        // The maximum is kept below because B-frames come in decode order, so a later packet can
        // end earlier.
        const int64_t endUs =
            av_rescale_q(packet->pts + (packet->duration > 0 ? packet->duration : 0), st->time_base, us);
        if (st == videoStream_) {
            ++vPkts_;
            vBytes_ += packet->size;
            maxVideoPkt_ = std::max<int64_t>(maxVideoPkt_, packet->size);
            if (vFirstUs_ < 0)
                vFirstUs_ = ptsUs;
            vEndUs_ = std::max(vEndUs_, endUs);
        } else {
            ++aPkts_;
            aBytes_ += packet->size;
            if (aFirstUs_ < 0)
                aFirstUs_ = ptsUs;
            aEndUs_ = std::max(aEndUs_, endUs);
        }
    }
    const int idx = packet->stream_index;
    if (!holdLast_ || idx < 0 || idx >= kHeldStreams)
        return writeToContainer(packet);
    if (!moovPending_ || packet->dts == AV_NOPTS_VALUE) {
        // Past the early flush (or nothing to measure by): what the track holds goes first,
        // up to this packet, then this one.
        int ret = 0;
        if (AVPacket* prev = held_[idx]) {
            // The distance to the next packet replaces the duration the encoder gave: dts 3000
            // followed by 3512 gives 512. Equal or falling times leave the old duration alone.
            if (prev->dts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE && packet->dts > prev->dts)
                prev->duration = packet->dts - prev->dts;
            ret = writeToContainer(prev);
            av_packet_free(&held_[idx]);
        }
        const int r = writeToContainer(packet);
        // The second packet is tried even if the held one failed; the first error is the one
        // returned.
        return ret < 0 ? ret : r;
    }
    AVPacket* next = av_packet_alloc();
    if (!next)
        return AVERROR(ENOMEM);
    // While the moov is pending, each track runs one packet behind, so that a packet's duration
    // can be taken from its successor. The first one only fills the slot; the second pushes it out
    // and takes its place.
    av_packet_move_ref(next, packet);
    AVPacket* prev = held_[idx];
    held_[idx] = next;
    if (!prev)
        return 0;
    if (prev->dts != AV_NOPTS_VALUE && next->dts > prev->dts)
        prev->duration = next->dts - prev->dts;
    const int ret = writeToContainer(prev);
    av_packet_free(&prev);
    return ret;
}

// The last packet of each track, with the duration it came with, in time order.
int VnMuxer::writeHeldPackets(bool* failedVideo)
{
    // The caller holds writeMtx_ and the thread's queue is empty, so nothing can follow these
    // packets. The dts are compared across their different time bases, and on a tie stream 0 goes
    // first.
    int result = 0;
    while (held_[0] || held_[1]) {
        int t = held_[0] ? 0 : 1;
        if (held_[0] && held_[1] &&
            av_compare_ts(held_[1]->dts, fmtCtx_->streams[1]->time_base, held_[0]->dts,
                          fmtCtx_->streams[0]->time_base) < 0)
            t = 1;
        const int ret = writeToContainer(held_[t]);
        av_packet_free(&held_[t]);
        // The remaining packet is still written after an error; the result and failedVideo
        // describe the first failure.
        if (ret < 0 && result == 0) {
            result = ret;
            *failedVideo = videoStream_ && t == videoStream_->index;
        }
    }
    return result;
}

int VnMuxer::writeToContainer(AVPacket* packet)
{
    const bool isVideo = videoStream_ && packet->stream_index == videoStream_->index;
    // Worked out before the write, because av_interleaved_write_frame takes the reference over and
    // leaves the packet blank.
    int64_t dtsUs = AV_NOPTS_VALUE;
    if (moovPending_ && packet->dts != AV_NOPTS_VALUE && packet->stream_index >= 0 &&
        packet->stream_index < static_cast<int>(fmtCtx_->nb_streams))
        dtsUs = av_rescale_q(packet->dts, fmtCtx_->streams[packet->stream_index]->time_base, AV_TIME_BASE_Q);
    const int ret = av_interleaved_write_frame(fmtCtx_, packet);
    if (ret >= 0 && moovPending_ && dtsUs != AV_NOPTS_VALUE && flushMoovWhenTracksHaveData(isVideo, dtsUs)) {
        // The first call writes ftyp and moov, the second the samples held so far as the
        // first fragment.
        int r = av_write_frame(fmtCtx_, nullptr);
        if (r >= 0)
            r = av_write_frame(fmtCtx_, nullptr);
        // Cleared even when the flush failed, so it is attempted once. The file is named here only
        // if both calls went through, so a name given at this point leads to a file that has its
        // moov.
        moovPending_ = false;
        if (r >= 0)
            r = nameFile();
        if (r < 0)
            return r;
        log("[VnMuxer] moov written with the first packets, url=" + logName_ +
            " bytes=" + std::to_string(avio_tell(fmtCtx_->pb)));
    }
    return ret;
}

// FFmpeg's interleaving lets a track's first packet out once the other track has been
// given a later one; the moov then has every track's start for its edit list.
bool VnMuxer::flushMoovWhenTracksHaveData(bool isVideo, int64_t dtsUs)
{
    // Without audio the first video packet is enough. With both tracks, each must have passed the
    // other's start. Video 0 and audio 0 are not enough, nor is audio at 21333 us; video at 40000
    // us then makes both comparisons true.
    const int t = isVideo ? 0 : 1;
    if (firstDtsUs_[t] < 0)
        firstDtsUs_[t] = dtsUs;
    lastDtsUs_[t] = std::max(lastDtsUs_[t], dtsUs);
    if (!audioStream_)
        return firstDtsUs_[0] >= 0;
    return firstDtsUs_[0] >= 0 && firstDtsUs_[1] >= 0 && lastDtsUs_[0] > firstDtsUs_[1] &&
           lastDtsUs_[1] > firstDtsUs_[0];
}

// Follows what FFmpeg writes first into an FLV; false for an audio packet dated before it.
bool VnMuxer::flvTakes(const AVPacket* packet)
{
    // Other containers, and packets without a dts or a valid stream, have nothing to compare and
    // pass.
    if (!flv_ || packet->dts == AV_NOPTS_VALUE || packet->stream_index < 0 ||
        packet->stream_index >= static_cast<int>(fmtCtx_->nb_streams))
        return true;
    AVStream* st = fmtCtx_->streams[packet->stream_index];
    const int64_t us = av_rescale_q(packet->dts, st->time_base, AV_TIME_BASE_Q);
    if (!flvFirstKnown_) {
        const bool held = flvHeldVideo_ || flvHeldAudio_;
        // Until the first written packet is settled, its time is the earliest dts seen. It is
        // settled once both tracks have come, or once the packets span more than
        // max_interleave_delta. Video at 100 ms and then audio at 80 ms give 80 ms, so later audio
        // at 60 ms is dropped.
        flvFirstUs_ = held ? std::min(flvFirstUs_, us) : us;
        flvHeldEndUs_ = held ? std::max(flvHeldEndUs_, us) : us;
        (st == audioStream_ ? flvHeldAudio_ : flvHeldVideo_) = true;
        const int64_t delta = fmtCtx_->max_interleave_delta;
        flvFirstKnown_ =
            (flvHeldVideo_ && (flvHeldAudio_ || !audioStream_)) || (delta > 0 && flvHeldEndUs_ - flvFirstUs_ > delta);
        return true;
    }
    // Video passes whatever its time; only audio can be refused.
    if (st != audioStream_ || us >= flvFirstUs_)
        return true;
    if (earlyAudioDrops_++ == 0) {
        log("[MUX-Q] audio dated before the stream's first packet dropped, url=" + logName_ +
            " dtsMs=" + std::to_string(us / 1000) + " firstMs=" + std::to_string(flvFirstUs_ / 1000));
    }
    return false;
}

void VnMuxer::onMuxWriteError(bool isVideo, int code)
{
    // Both conditions are needed: AVERROR_EXIT without a requested end is counted like any other
    // error. A wanted end stays out of the error counters and is logged once.
    if (code == AVERROR_EXIT && endRequested_) {
        if (!endCutLogged_.exchange(true))
            log(std::string("[VnMuxer] ") + (isVideo ? "writeVideo" : "writeAudio") +
                " ended by the stop of the output, url=" + logName_);
        return;
    }
    // The size at the first failure is kept as the limit for cutToLastFragment(); later errors do
    // not move it.
    if (pushType_ == AV_PUSH_FILE && sizeAtFirstError_ < 0) {
        struct stat st {};
        // An unnamed file may have no path yet, so its open descriptor is asked.
        const int r = fileFd_ >= 0 ? ::fstat(fileFd_, &st) : ::stat(name_.c_str(), &st);
        sizeAtFirstError_ = r == 0 ? int64_t(st.st_size) : 0;
    }
    if (isVideo) {
        ++writeErrV_;
        lastVideoWriteErr_.exchange(code);
    } else {
        ++writeErrA_;
        lastAudioWriteErr_.exchange(code);
    }
    std::string report = VnFFmpegLog::APIFatalError(__FILE__, __LINE__, VnCommonTools::ffmpegErr2str(code).c_str(),
                                                    isVideo ? "writeVideo" : "writeAudio", code);
    const int64_t now = errorClockNow();
    // One interval covers audio and video together. After a line at 0 s, errors at 1 to 9 s are
    // only counted, and one at 11 s is logged with "suppressed 9 times".
    if (errLogged_ && now - lastErrLogUs_ <= kErrLineIntervalUs) {
        ++suppressedErrLines_;
        return;
    }
    if (suppressedErrLines_ > 0) {
        report += " (suppressed " + std::to_string(suppressedErrLines_) + " times in last 10s)";
        suppressedErrLines_ = 0;
    }
    report += " url=" + logName_;
    log(report, code);
    lastErrLogUs_ = now;
    errLogged_ = true;
}

// Ends the queue and joins the thread, so it must not be called from the mux thread itself. With
// drain the thread first writes what is queued; without it the queue is emptied here. A second
// call, as from the destructor after stop(), finds no thread and returns before the summary.
void VnMuxer::stopMuxThread(bool drain)
{
    {
        vn::LockGuard lock(queueMtx_);
        accepting_ = false;
        stopRequested_ = true;
        drainOnStop_ = drain;
        if (!drain) {
            for (auto& e : queue_)
                av_packet_free(&e.packet);
            queue_.clear();
            queuedBytes_ = 0;
            queuedVideo_ = 0;
        }
    }
    // The mux thread may be waiting for a packet and a producer for room, so both conditions are
    // signalled.
    notEmpty_.notify_all();
    notFull_.notify_all();
    if (!thread_)
        return;
    if (thread_->joinable())
        thread_->join();
    thread_.reset();

    vn::LockGuard lock(queueMtx_);
    log("[MUX-Q] url=" + logName_ + " drain=" + std::to_string(drain ? 1 : 0) +
        " maxQueuedBytes=" + std::to_string(maxQueuedBytes_) + " dropV=" + std::to_string(dropV_) +
        " dropA=" + std::to_string(dropA_) + " purge=" + std::to_string(purges_) +
        " waitKeyDrop=" + std::to_string(waitKeyDrop_) + " block=" + std::to_string(blocks_) + "cnt/" +
        std::to_string(blockedUs_ / 1000) + "ms writeErrV=" + std::to_string(writeErrV_) +
        " writeErrA=" + std::to_string(writeErrA_) + " earlyDropA=" + std::to_string(earlyAudioDrops_));
    if (pushType_ == AV_PUSH_FILE) {
        const int64_t vDurMs = (vFirstUs_ >= 0 && vEndUs_ >= 0) ? (vEndUs_ - vFirstUs_) / 1000 : 0;
        const int64_t aDurMs = (aFirstUs_ >= 0 && aEndUs_ >= 0) ? (aEndUs_ - aFirstUs_) / 1000 : 0;
        // Positive when audio ends after video; only that direction can lead to the warning below.
        const int64_t tailDiffMs = (aEndUs_ >= 0 && vEndUs_ >= 0) ? (aEndUs_ - vEndUs_) / 1000 : 0;
        // Bytes times 8 over milliseconds is kilobits per second: 1000000 bytes in 4000 ms give
        // 2000.
        const int64_t kbps = vDurMs > 0 ? vBytes_ * 8 / vDurMs : 0;
        const bool ok = drain && writeErrV_ == 0 && writeErrA_ == 0;
        log("[REC-SUMMARY] url=" + logName_ + " vPkts=" + std::to_string(vPkts_) + " vBytes=" +
            std::to_string(vBytes_) + " aPkts=" + std::to_string(aPkts_) + " aBytes=" + std::to_string(aBytes_) +
            " payloadBytes=" + std::to_string(vBytes_ + aBytes_) + " vDurMs=" + std::to_string(vDurMs) +
            " aDurMs=" + std::to_string(aDurMs) + " avTailDiffMs=" + std::to_string(tailDiffMs) +
            " avgVideoKbps=" + std::to_string(kbps) + " maxVideoPkt=" + std::to_string(maxVideoPkt_) +
            " dropV=" + std::to_string(dropV_) + " dropA=" + std::to_string(dropA_) +
            " writeErrV=" + std::to_string(writeErrV_) + " writeErrA=" + std::to_string(writeErrA_) +
            " drain=" + std::to_string(drain ? 1 : 0) + " result=" + (ok ? "ok" : "degraded") + " schema=2");
        if (!ok) {
            log("[REC-SUMMARY][WARN] 存在写出错误或未 drain，请检查落盘结果 url=" + logName_ +
                " writeErrV=" + std::to_string(writeErrV_) + " writeErrA=" + std::to_string(writeErrA_) +
                " drain=" + std::to_string(drain ? 1 : 0));
        }
        if (tailDiffMs > kTailDiffWarnMs) {
            log("[REC-SUMMARY][WARN] 视频轨尾部短于音频轨 " + std::to_string(tailDiffMs) + "ms（阈值 " +
                std::to_string(kTailDiffWarnMs) + "ms），疑似 stop 前未冲刷编码器缓冲，成片尾部会冻帧 url=" + logName_ +
                " vPkts=" + std::to_string(vPkts_) + " aPkts=" + std::to_string(aPkts_));
        }
    }
    writePerf_.logTotals();
    queueDelayPerf_.logTotals();
}

// Returns 0 for an output that has no header or is already ended, 1 to a caller that comes while
// another stop is under way, and otherwise the first error of trailer, naming and close, or 0. The
// caller that gets 1 does not wait for the other to finish.
int VnMuxer::stop()
{
    if (!headerWritten_)
        return 0;
    if (stopping_.exchange(true))
        return 1;
    const bool rtmp = pushType_ == AV_PUSH_RTMP;
    // RTMP: what is queued is dropped; the packet on its way, the trailer and the close
    // (FCUnpublish, deleteStream) go out within the close time limit. A connection that
    // is gone fails them at once; one that hangs is cut at the limit.
    if (rtmp)
        beginRtmpEnd();
    // An RTMP end cut at the time limit is an expected outcome and does not turn into an error
    // result; for a file the same code still counts.
    const auto cutByStop = [rtmp](int ret) { return rtmp && ret == AVERROR_EXIT; };
    const int64_t t0 = av_gettime();
    // The thread is joined before the trailer, so no packet can come after it. A file is drained,
    // an RTMP queue is not.
    stopMuxThread(!rtmp);
    log("VnMuxer::stop mux thread joined, url=" + logName_ + " cost_ms:" + std::to_string((av_gettime() - t0) / 1000));
    int result = 0;
    {
        vn::LockGuard lock(writeMtx_);
        // Cleared under writeMtx_ before the trailer, so that write() refuses from here on.
        headerWritten_ = false;
        log("========Before av_write_trailer");
        const int64_t tt = av_gettime();
        const int ret = av_write_trailer(fmtCtx_);
        log("========After av_write_trailer, cost_ms:" + std::to_string((av_gettime() - tt) / 1000));
        if (cutByStop(ret)) {
            log("[VnMuxer] trailer not sent, the stop closed the connection, url=" + logName_);
        } else if (ret < 0) {
            reportError(__LINE__, "av_write_trailer", ret);
            result = ret;
        }
        // A short file gets its moov and fragments only now, with the trailer.
        if (ret >= 0 && vPkts_ > 0) {
            // Without a video packet the file stays unnamed and disappears at the close. If the
            // early flush already named it, this call does nothing.
            const int named = nameFile();
            if (named < 0)
                result = named;
        }
        if (fmtCtx_->pb) {
            // Read before closeFile(), which frees pb and the error stored in it.
            const int ioErr = fmtCtx_->pb->error;
            const int closeRet = closeFile();
            if (result == 0 && ioErr < 0 && !cutByStop(ioErr))
                result = ioErr;
            if (result == 0 && closeRet < 0 && !cutByStop(closeRet))
                result = closeRet;
            if (rtmp && ret >= 0 && ioErr >= 0 && closeRet >= 0)
                log("[VnMuxer] stream closed with its trailer, FCUnpublish and deleteStream, url=" + logName_);
        }
        // Comes after the close, when the file has its final size and can be cut or removed.
        if (pushType_ == AV_PUSH_FILE)
            keepOnlyAPlayableFile(result < 0 || writeErrV_ > 0 || writeErrA_ > 0);
    }
    log("===VnMuxer::stop duration:" + std::to_string(av_gettime() - t0));
    return result;
}

// After the close: a file that a write failed in (a full disk) ends with its last whole
// fragment, and one without a picture is removed (an unnamed one never got its name).
void VnMuxer::keepOnlyAPlayableFile(bool writeFailed)
{
    // The descriptor is closed by now, and with no link the system has already released the file.
    if (unnamed_ && !named_) {
        log("[VnMuxer] no picture written, no file left, url=" + logName_);
        return;
    }
    const auto remove = [this] {
        // A name that was there before (a pipe, a link to a device) is not ours to remove.
        struct stat st {};
        if (!unnamed_ && (::lstat(name_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
            return;
        // An unnamed file was linked relative to its folder's handle and is removed the same way,
        // so a renamed folder makes no difference.
        const int r = unnamed_ ? ::unlinkat(dirFd_, baseName_.c_str(), 0) : ::unlink(name_.c_str());
        log("[VnMuxer] a file without a picture removed, url=" + logName_, r == 0 ? 0 : -errno);
    };
    if (vPkts_ == 0) {
        remove();
        return;
    }
    if (!writeFailed)
        return;
    struct stat st {};
    const int64_t had = ::stat(name_.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
    int fragments = 0;
    const int64_t kept = cutToLastFragment(name_, sizeAtFirstError_, &fragments);
    log("[VnMuxer] after a write error the file ends with its last whole fragment, url=" + logName_ +
        " bytes=" + std::to_string(kept) + " of " + std::to_string(had));
    // A header without one whole fragment holds no picture and is removed. At -1 nothing was cut,
    // and the file stays as it is.
    if (kept >= 0 && fragments == 0)
        remove();
}

// Walks the top-level MP4 boxes and truncates the file after the last complete fragment. Returns
// the size kept, or -1 if the file cannot be read or cut or has no whole moov; `fragments` is set
// only on success. A negative limit means the whole file, otherwise only the bytes before the
// limit are considered.
int64_t VnMuxer::cutToLastFragment(const std::string& path, int64_t limit, int* fragments)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    struct stat st {};
    if (::fstat(fileno(f), &st) != 0) {
        std::fclose(f);
        return -1;
    }
    const int64_t size = int64_t(st.st_size);
    const int64_t end = limit >= 0 ? std::min(limit, size) : size;
    // Box sizes are stored with the high byte first: 00 00 01 00 is 256.
    const auto be = [](const unsigned char* p, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        return v;
    };
    int64_t pos = 0;
    int64_t good = -1;
    bool moov = false;
    bool fragmentOpen = false;
    int whole = 0;
    int wholeAtGood = 0;
    while (pos + 8 <= end) {
        unsigned char head[16];
        if (fseeko(f, off_t(pos), SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8)
            break;
        int64_t box = int64_t(be(head, 4));
        int64_t headBytes = 8;
        // A size of 1 says that the real size follows in 8 more bytes, which makes the box header
        // 16 bytes long. A value too large for int64_t turns negative and fails the check below.
        if (box == 1) {
            if (pos + 16 > end || std::fread(head + 8, 1, 8, f) != 8)
                break;
            box = int64_t(be(head + 8, 8));
            headBytes = 16;
        }
        // A box "to the end of the file" (size 0), or one past what was written, is not whole.
        if (box < headBytes || box > end - pos)
            break;
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (type == "moov") {
            moov = true;
        } else if (type == "moof") {
            fragmentOpen = true;
        } else if (type == "mdat" && fragmentOpen) {
            fragmentOpen = false;
            ++whole;
        }
        pos += box;
        // A cut is possible only after the moov and not between a moof and its mdat. With ftyp 32,
        // moov 1000, moof 200 and mdat 5000, good goes to 1032 and then 6232. A second moof of 200
        // followed by a short mdat leaves it there, so the file is cut to 6232 with one fragment.
        if (moov && !fragmentOpen) {
            good = pos;
            wholeAtGood = whole;
        }
    }
    std::fclose(f);
    if (!moov || good < 0)
        return -1;
    // A file that already ends at a whole box is not touched.
    if (good < size && ::truncate(path.c_str(), off_t(good)) != 0)
        return -1;
    if (fragments)
        *fragments = wholeAtGood;
    return good;
}
