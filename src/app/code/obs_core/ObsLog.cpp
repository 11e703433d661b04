/*
 * Writes libobs messages to the log file with a time in front, and echoes them to the default
 * handler from a separate thread. logHandler formats a message once, queues it for echoLoop, then
 * lets tooManyRepeats decide whether writeLines puts it in the file. The repeat state, the file
 * and the echo queue each have their own mutex; where the first two are held together, the repeat
 * mutex is taken first. The rest names log files by local time and reads that time back from a
 * name to find the oldest.
 */
#include "ObsLog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <util/base.h>
#include <util/lexer.h>
#include <utility>

namespace vn::obs {

namespace {

// Repeats written after the first line of a run. For 40 identical messages, 31 lines are written
// and the summary speaks of 9 more.
constexpr int kMaxRepeatedLines = 30;
// Two messages of one format count as alike while their character sums differ by less than this,
// so a few changed digits do not end a run.
constexpr int kMaxCharVariation = 255 * 3;

std::atomic<bool> g_exiting{false};
std::atomic<LogHandlerFn> g_defaultHandler{nullptr};

std::mutex g_repeatMutex;
const char* g_lastFormat = nullptr;
int g_lastSum = 0;
int g_repeatCount = 0;

std::mutex g_writeMutex;

// The default handler (libobs' own, which prints to standard output) runs on a thread of
// its own: a standard output that nobody reads stalls that thread, never a caller.
constexpr size_t kEchoQueueLines = 2000;
struct EchoQueue {
    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idle;
    std::deque<std::pair<int, std::string>> lines;
    // True while echoLoop is passing on a line it has already taken off the queue; without it
    // waitForEcho could report success before that line was out.
    bool busy = false;
    bool started = false;
    uint64_t dropped = 0;  // since the last report
};

EchoQueue& echoQueue()
{
    static EchoQueue* q = new EchoQueue;  // never destroyed: its thread outlives static destruction
    return *q;
}

// Turns a plain argument list into the va_list that a log handler takes.
void callDefault(LogHandlerFn def, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    def(level, format, args, nullptr);
    va_end(args);
}

void echoLoop()
{
    EchoQueue& q = echoQueue();
    for (;;) {
        std::pair<int, std::string> line;
        {
            std::unique_lock<std::mutex> lock(q.mutex);
            // Reached at the start and after each line, so waiters are woken whenever a line is
            // done and test for themselves whether the queue is empty.
            q.busy = false;
            q.idle.notify_all();
            q.cv.wait(lock, [&] { return !q.lines.empty(); });
            line = std::move(q.lines.front());
            q.lines.pop_front();
            q.busy = true;
        }
        // Called with the queue unlocked: a handler that blocks here must not hold up echoLine,
        // and with it the threads that log.
        if (LogHandlerFn def = g_defaultHandler.load())
            callDefault(def, line.first, "%s", line.second.c_str());
    }
}

// Hands a message to the default handler's thread; answers how many were dropped for want
// of room since the last answer that was not 0.
uint64_t echoLine(int level, const char* text)
{
    EchoQueue& q = echoQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // The thread starts with the first message, under the lock, so two first callers cannot start
    // two.
    if (!q.started) {
        q.started = true;
        std::thread(echoLoop).detach();
    }
    if (q.lines.size() >= kEchoQueueLines) {
        // Answers 0 here because the count is reported with the next line that finds room; that
        // keeps a full queue from adding a notice to the file for each lost line.
        ++q.dropped;
        return 0;
    }
    q.lines.emplace_back(level, text);
    q.cv.notify_one();
    return std::exchange(q.dropped, 0);
}

int charSum(const char* text)
{
    int sum = 0;
    // Summed as signed char, so bytes above 127 count as negative whatever the platform's plain
    // char is.
    for (; *text; ++text)
        sum += static_cast<signed char>(*text);
    return sum;
}

// True when the message is one of a run of near-identical ones that is no longer
// written; writes the summary line when such a run ends.
bool tooManyRepeats(std::fstream& file, const char* format, const char* text)
{
    const int sum = charSum(text);
    std::lock_guard<std::mutex> lock(g_repeatMutex);
    // Formats are compared by address, not by text. The sum stays that of the first line in the
    // run, so slowly drifting values end the run once they are far enough from it.
    if (g_lastFormat == format && std::abs(sum - g_lastSum) < kMaxCharVariation)
        return g_repeatCount++ >= kMaxRepeatedLines;
    if (g_repeatCount > kMaxRepeatedLines) {
        // Taken while the repeat mutex is held. Code that already holds the write mutex must not
        // call this function, or it would deadlock.
        std::lock_guard<std::mutex> write(g_writeMutex);
        file << CurrentTimeString() << ": Last log entry repeated for " << (g_repeatCount - kMaxRepeatedLines)
             << " more lines" << std::endl;
    }
    g_lastFormat = format;
    g_lastSum = sum;
    g_repeatCount = 0;
    return false;
}

void writeLines(std::fstream& file, const char* text)
{
    const std::string prefix = CurrentTimeString() + ": ";
    // Held for the whole message, so the lines of a multi-line message stay together in the file
    // and share one time.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    const char* start = text;
    for (;;) {
        const char* nl = strchr(start, '\n');
        if (!nl) {
            file << prefix << start << std::endl;
            return;
        }
        const char* end = nl;
        if (end > start && end[-1] == '\r')
            --end;
        file << prefix << std::string(start, end) << std::endl;
        start = nl + 1;
    }
}

bool digitToken(lexer* lex, std::string& out)
{
    base_token token;
    if (!lexer_getbasetoken(lex, &token, IGNORE_WHITESPACE) || token.type != BASETOKEN_DIGIT)
        return false;
    out.append(token.text.array, token.text.len);
    return true;
}

bool hyphenToken(lexer* lex)
{
    base_token token;
    return lexer_getbasetoken(lex, &token, IGNORE_WHITESPACE) && token.type == BASETOKEN_OTHER && token.text.len == 1 &&
           token.text.array[0] == '-';
}

}  // namespace

std::string CurrentTimeString()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char buf[80];
    size_t len = std::strftime(buf, sizeof(buf), "%T", &local);
    // Six bytes cover the point, three digits and the terminator; with less room the time goes out
    // without milliseconds.
    if (len > 0 && sizeof(buf) - len >= 6)
        std::snprintf(buf + len, sizeof(buf) - len, ".%03u", static_cast<unsigned>(ms));
    return buf;
}

std::string GenerateTimeDateFilename(const char* extension, bool noSpace)
{
    const std::time_t now = std::time(nullptr);
    std::tm cur{};
    localtime_r(&now, &cur);
    char file[256];
    std::snprintf(file, sizeof(file), "%d-%02d-%02d%c%02d-%02d-%02d.%s", cur.tm_year + 1900, cur.tm_mon + 1,
                  cur.tm_mday, noSpace ? '_' : ' ', cur.tm_hour, cur.tm_min, cur.tm_sec, extension);
    return file;
}

uint64_t logNameTimestamp(const char* name)
{
    lexer lex;
    lexer_init(&lex);
    lexer_start(&lex, name);
    // The digit runs are strung together: "2024-01-05 10-20-30.txt" gives 20240105102030. The
    // zero-padded fields make the numbers sort by time.
    std::string digits;
    const bool ok = digitToken(&lex, digits) && hyphenToken(&lex) && digitToken(&lex, digits) && hyphenToken(&lex) &&
                    digitToken(&lex, digits) && digitToken(&lex, digits) && hyphenToken(&lex) &&
                    digitToken(&lex, digits) && hyphenToken(&lex) && digitToken(&lex, digits);
    lexer_free(&lex);
    if (!ok)
        return 0;
    // A run too long for 64 bits is not a log name.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, 10);
    // Overflow shows only in errno, which is why it is cleared before the conversion.
    if (errno == ERANGE || !end || *end)
        return 0;
    return value;
}

void deleteOldestLog(const std::string& folder, uint64_t maxLogs)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    uint64_t count = 0;
    // Starts at the largest value so that the first dated name replaces it. With equal timestamps
    // the first one met is kept.
    uint64_t oldestTs = UINT64_MAX;
    fs::path oldest;
    // A folder that cannot be opened sets ec, so the loop does not run and nothing is removed.
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || it->is_directory(ec))
            continue;
        const uint64_t ts = logNameTimestamp(name.c_str());
        if (!ts)
            continue;
        ++count;
        if (ts < oldestTs) {
            oldestTs = ts;
            oldest = it->path();
        }
    }
    if (count > maxLogs && !oldest.empty())
        fs::remove(oldest, ec);
}

void installLogHandler(std::fstream* file, LogHandlerFn defaultHandler)
{
    // Stored before the handler goes in, since logHandler echoes only when it finds a default
    // handler. The file is passed as a bare pointer and has to outlive the handler.
    g_defaultHandler.store(defaultHandler);
    base_set_log_handler(logHandler, file);
}

void logHandler(int level, const char* format, va_list args, void* param)
{
    if (g_exiting.load(std::memory_order_acquire))
        return;
    char text[8192];
    // Uses up `args`, so both the echo and the file work from this text; longer messages are cut
    // to the buffer.
    std::vsnprintf(text, sizeof(text), format, args);
    uint64_t notEchoed = 0;
    if (g_defaultHandler.load())
        notEchoed = echoLine(level, text);

    auto* file = static_cast<std::fstream*>(param);
    if (!file)
        return;
    if (notEchoed > 0)
        writeLines(*file, ("standard output did not take " + std::to_string(notEchoed) + " log lines").c_str());
    if (tooManyRepeats(*file, format, text))
        return;
    writeLines(*file, text);
}

void closeLogFile(std::fstream& file)
{
    // The same mutex writeLines holds, so a message is written whole before the file closes.
    // Writes that come later fail on the closed stream without effect.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    if (file.is_open())
        file.close();
}

bool waitForEcho(int timeoutMs)
{
    EchoQueue& q = echoQueue();
    std::unique_lock<std::mutex> lock(q.mutex);
    return q.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return q.lines.empty() && !q.busy; });
}

void setExiting()
{
    g_exiting.store(true, std::memory_order_release);
}

bool isExiting()
{
    return g_exiting.load(std::memory_order_acquire);
}

}  // namespace vn::obs
