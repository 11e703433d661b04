// Test peer of the camera extension:
//   produce W H FPS  - feeds the sink with frames (blue = 0x30 + frame % 16) until killed
//   nobody           - as uid 65534 (keeping only the right to reach the socket), connects
//                      and says hello; exits 0 when the extension closes without answering

#include "VcamSocket.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace vn::vcam;

namespace {

// Returns 2 when it can't connect, 3 when the sink refuses to start and 4 once the connection is
// lost. Any other enqueue status just drops that frame and the loop goes on.
int produce(int w, int h, int fps)
{
    std::string error;
    auto c = connectToService(wire::Role::SinkClient, &error);
    if (!c) {
        std::fprintf(stderr, "connect: %s\n", error.c_str());
        return 2;
    }
    const std::string sink = "0C9E5B27-D418-4F6A-B3E0-7A21F64C98D5";
    const Error e = c->startStream(sink);
    if (!e.ok()) {
        std::fprintf(stderr, "start: %s\n", e.localizedDescription().c_str());
        return 3;
    }
    std::printf("producing\n");
    // Stdout to a pipe is buffered, and the parent test waits for this line before it counts
    // frames.
    std::fflush(stdout);
    auto pool = PixelBufferPool::create(w, h);
    const auto period = std::chrono::nanoseconds(1'000'000'000 / fps);
    auto next = std::chrono::steady_clock::now();
    for (uint64_t n = 0;; ++n) {
        // Without a free buffer the frame is skipped, but n and the deadline still advance.
        if (PixelBufferRef b = pool->createPixelBuffer(4)) {
            uint8_t* p = b->lock(false);
            for (int y = 0; y < h; ++y) {
                uint8_t* row = p + size_t(y) * size_t(b->bytesPerRow());
                for (int x = 0; x < w; ++x) {
                    // Bytes run blue, green, red, alpha. Blue cycles from 0x30 to 0x3f, so frame
                    // 17 gets 0x31; the process test knows producer frames by these values.
                    row[4 * x] = uint8_t(0x30 + n % 16);
                    row[4 * x + 1] = 0x80;
                    row[4 * x + 2] = 0x20;
                    row[4 * x + 3] = 0xff;
                }
            }
            b->unlock();
            SampleBuffer sb;
            makeSampleBuffer(b, {kPixelFormatBGRA, w, h}, hostTimeNs(), &sb);
            const Status s = c->enqueue(sink, sb);
            if (s == Status::Disconnected)
                return 4;
        }
        // Deadlines are absolute, so the time spent drawing doesn't add up and slow the rate.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

int asNobody()
{
    prctl(PR_SET_KEEPCAPS, 1);
    // The group goes first, because changing it needs the privilege that the user change gives up.
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
        return 10;
    __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &hdr, data) != 0)
        return 11;
    // Changing the uid clears the effective set even with KEEPCAPS, so the right is raised again.
    // Without it the 0700 folder would stop connect before the extension sees the uid.
    data[0].effective |= 1u << CAP_DAC_OVERRIDE;
    if (syscall(SYS_capset, &hdr, data) != 0)
        return 12;
    auto paths = socketPaths(nullptr);
    if (!paths)
        return 13;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, paths->socket.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("connect");
        return 14;
    }
    wire::Message hello;
    hello.type = wire::Type::Hello;
    hello.requestId = 1;
    const auto bytes = wire::encode(hello);
    // The extension may have closed already; MSG_NOSIGNAL turns SIGPIPE into an error, and recv
    // below decides the result.
    [[maybe_unused]] ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    uint8_t buf[4096];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    // End of stream and a receive error both count as refusal; a single byte of answer is a
    // failure.
    return n <= 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "produce") == 0)
        return produce(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 2 && std::strcmp(argv[1], "nobody") == 0)
        return asNobody();
    std::fprintf(stderr, "usage: vcam_test_client produce W H FPS | nobody\n");
    return 64;
}
