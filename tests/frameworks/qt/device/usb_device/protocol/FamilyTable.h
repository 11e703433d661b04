#pragma once

// Table helpers of the command-family tests.

#include "HidTestRig.h"
#include "VnTestSupport.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

using H = VnHidCmdHelper;

// A V2 message as the receive state machine delivers it; the first report's payload
// length is min(24, payload) unless given.
inline Bytes M(Bytes head, const Bytes& payload, int firstLen = -1)
{
    head.push_back(0);
    head.push_back(quint8(payload.size()));
    head.push_back(quint8(payload.size() >> 8));
    head.push_back(quint8(firstLen < 0 ? std::min<size_t>(24, payload.size()) : size_t(firstLen)));
    head.insert(head.end(), payload.begin(), payload.end());
    return head;
}

inline void put(std::ostringstream& o, const QString& s) { o << '"' << s.toStdString() << '"'; }
inline void put(std::ostringstream& o, float f) { o << f; }
inline void put(std::ostringstream& o, bool b) { o << (b ? "true" : "false"); }
template <typename T>
inline void put(std::ostringstream& o, T v)
{
    o << static_cast<long long>(v);
}
// "rc field field ..." for a parse result.
template <typename... A>
std::string F(A... a)
{
    std::ostringstream o;
    bool first = true;
    ((o << (first ? "" : " "), put(o, a), first = false), ...);
    return o.str();
}

struct ParseRow {
    const char* name;
    Bytes msg;
    std::function<std::string(const quint8*, quint16)> parse;
    std::string expected;
};

inline void runParse(const std::vector<ParseRow>& rows)
{
    for (const auto& r : rows)
        EXPECT_EQ(r.parse(r.msg.data(), quint16(r.msg.size())), r.expected) << r.name;
}

using Sender = std::function<int(UsbHidCtrl*, HidCmdCallback)>;
struct SendRow {
    const char* name;
    Sender send;
    Bytes head;
    Bytes payload;
};

// Each sender goes out synchronously; the camera's own decoder gives head and payload.
inline void runSend(const std::vector<SendRow>& rows, vn::sim::SimCameraState model = vn::sim::simModelPtzV2())
{
    HidRig rig(std::move(model));
    for (const auto& r : rows) {
        rig.camera->clearRequests();
        CallbackLog log;
        const int ret = r.send(rig.ctrl.get(), log.callback());
        EXPECT_GT(ret, 0) << r.name;
        ASSERT_EQ(rig.camera->requests().size(), 1u) << r.name;
        EXPECT_EQ(rig.lastHead(), r.head) << r.name;
        EXPECT_EQ(rig.lastPayload(), r.payload) << r.name;
        EXPECT_EQ(log.count(), 1u) << r.name;
    }
}

// Senders that must refuse without writing anything.
inline void runRefused(const std::vector<std::pair<const char*, Sender>>& rows)
{
    HidRig rig(vn::sim::simModelPtzV2());
    for (const auto& [name, send] : rows) {
        CallbackLog log;
        EXPECT_EQ(send(rig.ctrl.get(), log.callback()), -1) << name;
        EXPECT_EQ(send(nullptr, log.callback()), -1) << name;
        EXPECT_EQ(log.count(), 0u) << name;
    }
    EXPECT_EQ(rig.device->writeCount(), 0u);
}

constexpr quint8 T = 30;  // timeout of the table sends
