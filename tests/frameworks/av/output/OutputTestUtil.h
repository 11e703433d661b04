/*
 * Gives the output tests their input, their helper processes and their ways to check a result.
 * Generated video and audio frames feed the code under test, while LogSink gathers its log lines
 * so that a test can wait for them. Written files are examined by ffprobe and ffmpeg commands that
 * go through run(), whose text the probe functions parse, or by walking the MP4 boxes directly.
 * For RTMP, a port from freePort() goes to rtmpReceiver(), which starts FFmpeg as a Child and
 * returns once the kernel lists the port as listening.
 */
#pragma once

#include "VnFFmpegHelper.h"
#include "VnMediaParams.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

// Handed to posix_spawn so that a child gets the environment of the test process.
extern char** environ;

namespace outtest {

// Collects the output pipeline's log lines.
class LogSink {
public:
    LogSink()
    {
        // The callback captures this, so the destructor has to unregister it. Text and code are
        // added under one lock, which keeps equal indexes in the two lists belonging to the same
        // line.
        VnCommonTools::registerLogCallback([this](const std::string& text, int code) {
            std::lock_guard lock(mutex_);
            lines_.push_back(text);
            codes_.push_back(code);
            cv_.notify_all();
        });
    }
    ~LogSink() { VnCommonTools::unregisterLogCallback(); }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Counts lines, not occurrences: a line holding the needle twice counts once.
    int count(const std::string& needle) const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(
            lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
    }
    // Gives a copy of the earliest match, or an empty string when there is none.
    std::string first(const std::string& needle) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& l : lines_)
            if (l.find(needle) != std::string::npos)
                return l;
        return {};
    }
    // Looks at all lines kept so far, so one logged before the call satisfies it at once. To wait
    // for a new occurrence of the same text, call clear() first. Returns false when the time runs
    // out.
    bool waitFor(const std::string& needle, int timeoutMs = 20000) const
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return std::any_of(lines_.begin(), lines_.end(),
                               [&](const std::string& l) { return l.find(needle) != std::string::npos; });
        });
    }
    // Until a line holds one of `needles`.
    bool waitForAny(const std::vector<std::string>& needles, int timeoutMs = 20000) const
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) {
                return std::any_of(needles.begin(), needles.end(),
                                   [&](const std::string& n) { return l.find(n) != std::string::npos; });
            });
        });
    }
    // The codes of the lines holding `needle`.
    std::vector<int> codesOf(const std::string& needle) const
    {
        std::lock_guard lock(mutex_);
        std::vector<int> out;
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find(needle) != std::string::npos)
                out.push_back(codes_[i]);
        return out;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
        codes_.clear();
    }

private:
    // Mutable, like the condition variable, so that the const readers can lock and wait.
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<std::string> lines_;
    std::vector<int> codes_;
};

// Runs a shell command and returns what it printed. If the pipe can't be opened, the result is
// empty and *status keeps the caller's value. A command ended by a signal gives the status -1.
inline std::string run(const std::string& cmd, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf{};
    size_t n = 0;
    // Appending by length keeps zero bytes, which audioFromZero() needs for its raw samples.
    // Reading runs to the end before pclose(), which closes the pipe and waits for the command.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // Empty lines are dropped, so an index in the result need not match the line number in the
    // text.
    while (std::getline(in, line))
        if (!line.empty())
            out.push_back(line);
    return out;
}

// Error output is merged into the result, so a failed probe shows its message in the returned
// text. The path goes between single quotes and must not contain one.
inline std::string probeStreams(const std::string& path)
{
    return run(std::string(VN_FFPROBE_BIN) +
               " -v error -show_entries stream=codec_type,codec_name,profile,width,height,sample_rate,channels -of "
               "compact '" +
               path + "' 2>&1");
}

// One time field ("pts_time" or "dts_time") of every packet of one stream ("a", "v"), in seconds.
inline std::vector<double> probePacketTimes(const std::string& path, const char* stream, const char* field)
{
    // The times stay in the order ffprobe lists the packets and are not sorted. A field without a
    // number, such as N/A, becomes 0.
    std::vector<double> out;
    for (const auto& line :
         splitLines(run(std::string(VN_FFPROBE_BIN) + " -v error -select_streams " + stream +
                        " -show_entries packet=" + field + " -of csv=p=0 '" + path + "' 2>/dev/null")))
        out.push_back(std::atof(line.c_str()));
    return out;
}

// "pts_time,flags" of every video packet.
struct Pkt {
    // In ticks of the stream's time base, not in seconds, since the query asks for pts.
    int64_t pts = 0;
    bool key = false;
};
inline std::vector<Pkt> probeVideoPackets(const std::string& path)
{
    std::vector<Pkt> out;
    for (const auto& line : splitLines(run(std::string(VN_FFPROBE_BIN) +
                                           " -v error -select_streams v -show_entries packet=pts,flags -of csv=p=0 '" +
                                           path + "' 2>/dev/null"))) {
        Pkt p;
        // A line "1024,K__" splits at index 4 into pts 1024 and flags with a K, which marks a key
        // frame. Lines without a comma are skipped.
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        p.pts = std::atoll(line.substr(0, comma).c_str());
        p.key = line.find('K', comma) != std::string::npos;
        out.push_back(p);
    }
    return out;
}

// Decodes the whole file and throws the pictures away. Both checks are needed, as ffmpeg can print
// decoding errors and still exit with 0.
inline bool decodesCleanly(const std::string& path)
{
    int status = -1;
    const std::string err =
        run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -i '" + path + "' -f null - 2>&1", &status);
    return status == 0 && err.empty();
}

// The file's first audio stream decoded to mono float on the file's own timeline from zero
// on, as a player presents it (audio before zero, such as the encoder's priming, left out).
inline std::vector<float> audioFromZero(const std::string& path)
{
    const std::string pcm = run(std::string(VN_FFMPEG_BIN) + " -nostdin -v error -copyts -i '" + path +
                                "' -map 0:a:0 -af atrim=start=0 -ac 1 -f f32le - 2>/dev/null");
    // Whole floats only: up to three stray bytes at the end are ignored.
    std::vector<float> x(pcm.size() / sizeof(float));
    std::memcpy(x.data(), pcm.data(), x.size() * sizeof(float));
    return x;
}

// The lag (samples, within +-48) at which x best matches 0.3 sin(2 pi 440 n / 48000), the
// tone the output tests feed from their first sample on, over samples 100-4899; *match is
// the normalised correlation there.
inline int toneLag(const std::vector<float>& x, double* match)
{
    int bestLag = 0;
    double best = -1;
    // The tone repeats every 48000 / 440, about 109 samples. Lags up to 48 stay below half of
    // that, so only one peak is in reach. With fewer than 4900 samples the loop doesn't run, and
    // the result is lag 0 with a match of -1.
    for (int lag = -48; lag <= 48 && x.size() >= 4900; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (int n = 100; n < 4900; ++n) {
            // A positive lag means that x comes late: at lag 10, sample 110 is compared with the
            // tone's sample 100.
            const double a = x[size_t(n)], b = 0.3 * std::sin(2.0 * M_PI * 440.0 * (n - lag) / 48000.0);
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        // The small term keeps the division defined for silence, which then gives a correlation of
        // 0.
        const double c = xy / std::sqrt(xx * yy + 1e-12);
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    *match = best;
    return bestLag;
}

// Counts the fragments of a fragmented MP4 file; a file that can't be opened gives 0.
inline int moofCount(const std::string& path)
{
    // Top-level boxes walked by hand: size (32-bit BE, 1 = 64-bit follows) then type.
    std::ifstream in(path, std::ios::binary);
    int count = 0;
    while (in) {
        unsigned char hdr[8];
        if (!in.read(reinterpret_cast<char*>(hdr), 8))
            break;
        uint64_t size = (uint64_t(hdr[0]) << 24) | (uint64_t(hdr[1]) << 16) | (uint64_t(hdr[2]) << 8) | hdr[3];
        const std::string type(reinterpret_cast<char*>(hdr + 4), 4);
        uint64_t header = 8;
        // The 64-bit size also covers the longer header, so 16 bytes have been read by then
        // instead of 8.
        if (size == 1) {
            unsigned char ext[8];
            if (!in.read(reinterpret_cast<char*>(ext), 8))
                break;
            size = 0;
            for (unsigned char b : ext)
                size = (size << 8) | b;
            header = 16;
        }
        if (type == "moof")
            ++count;
        // Stops at a size of 0, which means the box reaches to the end of the file, and at sizes
        // too small to be real. Without this the seek below could go backwards and the walk might
        // never end.
        if (size < header)
            break;
        // The size includes the header already read: a box of 264 bytes leaves 256 to skip.
        in.seekg(static_cast<std::streamoff>(size - header), std::ios::cur);
    }
    return count;
}

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Output and input sizes are the same, so a test that wants scaling must change width and height
// afterwards.
inline VnEncoderParamContext params(int w, int h, int fps = 30)
{
    VnEncoderParamContext p;
    p.inWidth = w;
    p.inHeight = h;
    p.fps = fps;
    p.width = w;
    p.height = h;
    p.crf = 23;
    p.maxrate = 2000000;
    p.bitrate = 1000000;
    p.bufsize = 4000000;
    p.audioChannels = 2;
    return p;
}

// A moving I420 picture, pts as given.
inline AVFrame* makeVideoFrame(int w, int h, int index, int64_t pts)
{
    // The caller owns the returned frame and has to free it or pass it on.
    AVFrame* f = av_frame_alloc();
    f->format = 0;  // AV_PIX_FMT_YUV420P
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    // Each index shifts the diagonal pattern by 7 levels, modulo 256, so neighbouring frames
    // differ. Pixel (10, 5) of frame 2 is 10 + 5 + 14 = 29.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>((x + y + index * 7) & 0xff);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            // The mask limits the change to 31 levels, so U stays within 128 to 159 and V within
            // 97 to 128.
            f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(128 + ((x + index) & 31));
            f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(128 - ((y + index) & 31));
        }
    f->pts = pts;
    return f;
}

// 1024 samples of planar float stereo sine.
inline AVFrame* makeAudioFrame(int index, int channels = 2)
{
    AVFrame* f = av_frame_alloc();
    f->format = 8;  // AV_SAMPLE_FMT_FLTP
    f->sample_rate = 48000;
    av_channel_layout_default(&f->ch_layout, channels);
    f->nb_samples = 1024;
    av_frame_get_buffer(f, 0);
    // The phase runs on from frame to frame: frame 1 begins at sample 1024 of the tone, so
    // consecutive frames join without a jump. The pts counts samples too, 3072 for frame 3.
    for (int c = 0; c < channels; ++c) {
        auto* d = reinterpret_cast<float*>(f->data[c]);
        for (int i = 0; i < 1024; ++i)
            d[i] = 0.3f * std::sin(2.0 * M_PI * 440.0 * (index * 1024 + i) / 48000.0);
    }
    f->pts = int64_t(index) * 1024;
    return f;
}

class TempDir {
public:
    TempDir()
    {
        // mkdtemp() writes the chosen name into its argument, so this must be a writable array.
        char tmpl[] = "/tmp/vn-output-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A child process, killed by its pid.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv)
    {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // posix_spawn finds the end of the arguments by this null pointer. The others point into
        // argv's strings, which have to live until the call returns.
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Standard input and both outputs go to /dev/null, so the child can't wait for the
        // terminal or mix its text into the test's output.
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawn does not search PATH, so the first argument has to be the program's path.
        // After a failure the -1 turns the other methods into harmless calls, and wait() returns
        // true.
        if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    // SIGKILL can't be caught or ignored, so the wait inside kill() comes to an end.
    ~Child() { kill(SIGKILL); }
    pid_t pid() const { return pid_; }
    void signal(int sig)
    {
        // The check matters because ::kill() with pid -1 addresses every process the user may
        // signal. The child is not reaped here, so pid_ stays valid.
        if (pid_ > 0)
            ::kill(pid_, sig);
    }
    // Sends sig and reaps the child.
    void kill(int sig)
    {
        // SIGCONT is sent first because a child stopped earlier would leave a signal such as
        // SIGTERM pending and the waitpid() below would block.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, sig);
        int st = 0;
        waitpid(pid_, &st, 0);
        // Once reaped, the number may be given to another process, so it must not be signalled
        // again.
        pid_ = -1;
    }
    // Waits for the child to end on its own.
    bool wait(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid_ > 0) {
            int st = 0;
            // With WNOHANG the call returns 0 while the child runs, and its pid once it has ended
            // and been reaped.
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    pid_t pid_ = -1;
};

// True while a socket listens on 127.0.0.1:port (read from /proc/net/tcp).
inline bool isListening(int port)
{
    std::ifstream in("/proc/net/tcp");
    std::string line;
    char want[32];
    std::snprintf(want, sizeof(want), "0100007F:%04X", port);
    // 0A is the state for listening. The address alone could also belong to an established
    // connection on that port.
    while (std::getline(in, line))
        if (line.find(want) != std::string::npos && line.find(" 0A ") != std::string::npos)
            return true;
    return false;
}

// Watches the kernel's table rather than connecting, since FFmpeg in listen mode would take a
// trial connection for its client.
inline bool waitListening(int port, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!isListening(port)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Polls until pred holds or the time is up; returns the last value.
inline bool vnWait(const std::function<bool()>& pred, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        // The last call gives a condition that came true during the final sleep one more chance.
        if (std::chrono::steady_clock::now() > end)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A port nobody listens on now (bound then released).
int freePort();

// An RTMP receiver: FFmpeg in listen mode recording what it gets into `out`.
inline std::unique_ptr<Child> rtmpReceiver(int port, const std::string& out)
{
    auto child = std::make_unique<Child>(std::vector<std::string>{
        VN_FFMPEG_BIN, "-nostdin", "-v", "error", "-listen", "1", "-f", "flv", "-i",
        "rtmp://127.0.0.1:" + std::to_string(port) + "/live/secretkey", "-c", "copy", "-f", "flv", out});
    // On a timeout the unique_ptr goes out of scope here, which kills the FFmpeg process; callers
    // have to check for null.
    if (!waitListening(port))
        return nullptr;
    return child;
}

}  // namespace outtest
