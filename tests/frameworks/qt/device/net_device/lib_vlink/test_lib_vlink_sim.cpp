// Application and simulated camera talking lib_vlink, encrypted, in memory and over TCP.
#include "VlinkSimCamera.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

using namespace vn::sim;

namespace {

// Both ends must be built from the same config to understand each other, so tests start from this
// one and alter a copy when they need a mismatch.
VlinkLinkConfig testConfig()
{
    VlinkLinkConfig c;
    const char *k = "test-link-key-01";
    // The key text is exactly 16 characters, and the copy takes those 16 bytes without the
    // literal's closing zero.
    std::memcpy(c.key.data(), k, 16);
    c.crypto = true;
    c.userId = 7;
    return c;
}

const lib_vlink_packet_info_s kReq{};
constexpr auto kJson = LIB_VLINK_DATA_TYPE_ENCRYPT_JSON;

// Runs a conversation; `deliver` moves bytes until the app has `n` replies.
void conversation(VlinkAppEndpoint &app, VlinkSimCamera &cam, const std::function<void(size_t)> &deliver)
{
    // The numbers given to deliver() are running totals since the endpoint was created, not
    // replies per step: 1, 3, 4, 6, 7, 9, 10. The app must therefore start with no replies, and a
    // command added in the middle raises every later number. An ASSERT that fails inside deliver()
    // leaves only that callback, so this function goes on to its own checks.
    lib_vlink_t *a = app.instance();
    lib_vlink_identity_verify_info_s id{ "1.0.0", "Linux" };
    ASSERT_EQ(lib_vlink_send_identity_verify_set_cmd(a, kJson, &kReq, &id), 0);
    deliver(1);
    int32_t st = 0;
    ASSERT_TRUE(app.lastReply(LIB_VLINK_CMD_identity_verify_set, &st));
    // A set that the camera carries out answers 32; the refused one further down answers 64.
    EXPECT_EQ(st, 32);
    Bytes seen = cam.lastRequest(LIB_VLINK_CMD_identity_verify_set);
    ASSERT_EQ(seen.size(), sizeof(lib_vlink_identity_verify_info_s));
    EXPECT_STREQ(reinterpret_cast<const lib_vlink_identity_verify_info_s *>(seen.data())->app_operating_system, "Linux");

    int32_t brightness = 70;
    ASSERT_EQ(lib_vlink_send_image_brightness_set_cmd(a, kJson, &kReq, &brightness), 0);
    // The get is sent before the answer to the set has been delivered. Reading 70 back shows that
    // the camera handled the two in the order they were sent.
    ASSERT_EQ(lib_vlink_send_image_brightness_get_cmd(a, kJson, &kReq), 0);
    deliver(3);
    ASSERT_TRUE(app.lastReply(LIB_VLINK_CMD_image_brightness_set, &st));
    EXPECT_EQ(st, 32);
    lib_vlink_image_param_info_s p{};
    ASSERT_TRUE(app.lastReply(LIB_VLINK_CMD_image_brightness_get, &p));
    EXPECT_EQ(p.current_value, 70);

    // The result has to be in place before the command goes out, because the camera answers while
    // deliver() moves the bytes.
    cam.setResult(LIB_VLINK_CMD_image_hdr_switch_set, -1);
    int32_t on = 1;
    ASSERT_EQ(lib_vlink_send_image_hdr_switch_set_cmd(a, kJson, &kReq, &on), 0);
    deliver(4);
    ASSERT_TRUE(app.lastReply(LIB_VLINK_CMD_image_hdr_switch_set, &st));
    EXPECT_EQ(st, 64);

    // The status here is 0, yet the app reads 32 below: the success status is filled in on the
    // way, while the stream id 5 and the URL come through as given.
    lib_vlink_rist_push_start_resp_info_s started{ 0, 5, "rist://192.168.1.20:6000" };
    cam.setReply(LIB_VLINK_CMD_rist_push_start_set, &started, sizeof started);
    lib_vlink_rist_push_start_info_s start{};
    start.video_width = 1920;
    std::strcpy(start.rist_url, "rist://192.168.1.10:6000");
    ASSERT_EQ(lib_vlink_send_rist_push_start_set_cmd(a, kJson, &kReq, &start), 0);
    ASSERT_EQ(lib_vlink_send_heart_beat_get_cmd(a, kJson, &kReq), 0);
    deliver(6);
    lib_vlink_rist_push_start_resp_info_s got{};
    ASSERT_TRUE(app.lastReply(LIB_VLINK_CMD_rist_push_start_set, &got));
    EXPECT_EQ(got.status_code, 32);
    EXPECT_EQ(got.rist_stream_id, 5);
    EXPECT_STREQ(got.rist_url, "rist://192.168.1.20:6000");
    // Two commands were sent together, so the heartbeat being last shows that replies keep the
    // order of the requests.
    EXPECT_EQ(app.replies().back().id, LIB_VLINK_CMD_heart_beat_get);
    Bytes rs = cam.lastRequest(LIB_VLINK_CMD_rist_push_start_set);
    EXPECT_EQ(reinterpret_cast<const lib_vlink_rist_push_start_info_s *>(rs.data())->video_width, 1920);

    // a long answer travels encrypted in fragments
    lib_vlink_rist_supported_video_params_list_info_s list{};
    list.count = 30;
    // Each row differs by i, for example 640x480 first and 669x509 last, so a lost or swapped
    // fragment shows up in the memcmp.
    for (int i = 0; i < 30; ++i)
        list.list[i] = { 640 + i, 480 + i, 30, 8000, 4000, 1000, 1 };
    cam.setReply(LIB_VLINK_CMD_rist_push_supported_video_params_get, &list, sizeof list);
    ASSERT_EQ(lib_vlink_send_rist_push_supported_video_params_get_cmd(a, kJson, &kReq), 0);
    deliver(7);
    lib_vlink_rist_supported_video_params_list_info_s back{};
    ASSERT_TRUE(app.lastReply(LIB_VLINK_CMD_rist_push_supported_video_params_get, &back));
    EXPECT_EQ(std::memcmp(&back, &list, sizeof list), 0);

    // Rows the library leaves to the camera's handler are still answered, and a set of
    // one number moves what its get reports.
    int32_t mode = 1;
    ASSERT_EQ(lib_vlink_send_device_mode_set_cmd(a, kJson, &kReq, &mode), 0);
    ASSERT_EQ(lib_vlink_send_device_mode_get_cmd(a, kJson, &kReq), 0);
    deliver(9);
    int32_t reported = -1;
    ASSERT_TRUE(app.lastReply(LIB_VLINK_CMD_device_mode_get, &reported));
    EXPECT_EQ(reported, 1);
    // A silent one answers nothing and does not swallow the next answer.
    cam.setSilentCount(LIB_VLINK_CMD_device_mode_get, 1);
    // Two commands go out but the total only rises from 9 to 10: the silenced get adds nothing and
    // the heartbeat is the tenth reply.
    ASSERT_EQ(lib_vlink_send_device_mode_get_cmd(a, kJson, &kReq), 0);
    ASSERT_EQ(lib_vlink_send_heart_beat_get_cmd(a, kJson, &kReq), 0);
    deliver(10);
    EXPECT_EQ(app.replies().back().id, LIB_VLINK_CMD_heart_beat_get);
}

} // namespace

TEST(VlinkSim, InMemoryPipe)
{
    // Each chunk size gets a new pipe, because conversation() counts replies from zero. The small
    // sizes check that the result does not depend on how the byte stream is cut up.
    for (size_t chunk : { size_t{ 0 }, size_t{ 1 }, size_t{ 7 }, size_t{ 1500 } }) {
        SCOPED_TRACE(chunk);
        VlinkPipe pipe(testConfig());
        conversation(pipe.app(), pipe.camera(), [&](size_t n) {
            pipe.pump(chunk);
            // The count must match exactly here, so an extra reply fails as well as a missing one.
            ASSERT_EQ(pipe.app().replyCount(), n);
        });
    }
}

TEST(VlinkSim, WrongKeyIsNotUnderstood)
{
    VlinkLinkConfig other = testConfig();
    // One flipped bit is enough to make the two keys differ.
    other.key[0] ^= 1;
    // The app's frames are copied into a queue as they are sent and only fed to the camera
    // afterwards. The camera's own output is thrown away, since this test looks only at what the
    // camera received.
    std::deque<Bytes> toCam;
    VlinkAppEndpoint app(testConfig(), [&](const uint8_t *f, size_t n) { toCam.emplace_back(f, f + n); });
    VlinkSimCamera cam(other, [](const uint8_t *, size_t) {});
    int32_t v = 1;
    lib_vlink_send_image_gain_set_cmd(app.instance(), kJson, &kReq, &v);
    for (auto &f : toCam)
        cam.feed(f.data(), f.size());
    // The link's AES-CBC frames carry no tag: under another key about one in 256 still has
    // valid padding and decrypts to noise, which is no JSON, so the camera gets the command
    // with nothing in it. What was sent never arrives.
    ASSERT_LE(cam.requestCount(LIB_VLINK_CMD_image_gain_set), 1);
    const Bytes got = cam.lastRequest(LIB_VLINK_CMD_image_gain_set);
    // A request shorter than four bytes holds no number to compare, so only a longer one is
    // checked against the 1 that was sent.
    if (got.size() >= sizeof(int32_t)) {
        int32_t value = 0;
        std::memcpy(&value, got.data(), sizeof value);
        EXPECT_NE(value, 1);
    }
}

namespace {

// The app's end of a real socket: frames leave through the send callback, and waitReplies() feeds
// what comes back. The callback reads fd_ when it is called, so it can be built before the socket
// exists as long as nothing is sent until the constructor body has set fd_.
class TcpApp {
public:
    explicit TcpApp(uint16_t port)
        : app_(testConfig(), [this](const uint8_t *f, size_t n) {
              size_t off = 0;
              while (off < n) {
                  // send() may take only part of a frame, hence the loop. MSG_NOSIGNAL turns a
                  // closed peer into an error return instead of a SIGPIPE that would end the test
                  // program. After an error the rest of the frame is dropped, and the test notices
                  // through the reply that never comes.
                  ssize_t w = ::send(fd_, f + off, n - off, MSG_NOSIGNAL);
                  if (w <= 0)
                      return;
                  off += static_cast<size_t>(w);
              }
          })
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        // The outcome is stored for the test to assert on, since a constructor cannot return it.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~TcpApp() { ::close(fd_); }
    bool connected() const { return connected_; }
    VlinkAppEndpoint &app() { return app_; }
    // Reads and feeds until the app holds `n` replies or 5 s pass.
    bool waitReplies(size_t n)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<uint8_t> buf(65536);
        // poll() waits at most 50 ms at a time so that the 5 s limit is looked at again even when
        // nothing arrives.
        while (app_.replyCount() < n && std::chrono::steady_clock::now() < end) {
            pollfd p{ fd_, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0)
                continue;
            ssize_t r = ::recv(fd_, buf.data(), buf.size(), 0);
            // Zero means that the camera closed the connection. The loop only runs while replies
            // are still owed, so this is a failure and there is no point in waiting on.
            if (r <= 0)
                return false;
            app_.feed(buf.data(), static_cast<size_t>(r));
        }
        // One read can carry several replies, so the count may already be past n.
        return app_.replyCount() >= n;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    VlinkAppEndpoint app_;
};

} // namespace

TEST(VlinkSim, LoopbackTcp)
{
    VlinkTcpCamera server(testConfig());
    ASSERT_NE(server.port(), 0);
    // Declared after the server, so the client's socket is closed before the server is destroyed.
    TcpApp client(server.port());
    ASSERT_TRUE(client.connected());
    conversation(client.app(), server.camera(), [&](size_t n) { ASSERT_TRUE(client.waitReplies(n)); });
}
