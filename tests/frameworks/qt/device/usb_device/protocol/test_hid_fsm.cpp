/*
 * Feeds hand-built HID reports to the two receive state machines and compares the returned codes
 * and the assembled message. The builders v1 and v2 lay out a report, a Case lists reports with
 * the codes expected for them, and run plays a case through a new machine and keeps a copy of the
 * last message it completed. Code 0 means that a message is complete, 1 that more reports are
 * awaited, and the higher codes reject a report.
 */
#include "VnHidCmdRecvFsms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Bytes = std::vector<quint8>;

namespace {

// V2 report: head, index, total, payload length, payload (padded to 32 when pad).
Bytes v2(Bytes head, quint8 index, quint16 total, Bytes payload, bool pad = true, int lenField = -1)
{
    Bytes r = head;
    r.push_back(index);
    r.push_back(quint8(total));
    r.push_back(quint8(total >> 8));
    // A lenField of zero or more replaces the true payload size, so a case can claim bytes that
    // the report does not hold.
    r.push_back(quint8(lenField < 0 ? payload.size() : size_t(lenField)));
    r.insert(r.end(), payload.begin(), payload.end());
    if (pad)
        r.resize(32, 0);
    return r;
}
// Builds a V1 report: a three-byte head, the total with its high byte first, room for 25 payload
// bytes, and padding to 32 without a choice.
Bytes v1(Bytes head, quint8 index, quint16 total, Bytes payload, int lenField = -1)
{
    Bytes r = head;
    r.push_back(index);
    r.push_back(quint8(total >> 8));
    r.push_back(quint8(total));
    r.push_back(quint8(lenField < 0 ? payload.size() : size_t(lenField)));
    r.insert(r.end(), payload.begin(), payload.end());
    r.resize(32, 0);
    return r;
}
Bytes seq(quint8 from, size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = quint8(from + i);
    return b;
}

struct Case {
    const char* name;
    std::vector<Bytes> reports;
    std::vector<int> results;  // one per report
    Bytes message;             // the last completed message, empty when none
};

template <typename Fsm>
void run(const Case& c)
{
    Fsm fsm;
    Bytes last;
    for (size_t i = 0; i < c.reports.size(); ++i) {
        Bytes r = c.reports[i];
        const int got = fsm.onDataRecv(r.data(), quint8(r.size()));
        EXPECT_EQ(got, c.results[i]) << c.name << " report " << i;
        if (got == 0)
            last.assign(fsm.getMsgBuf(), fsm.getMsgBuf() + fsm.getMsgLen());
    }
    EXPECT_EQ(last, c.message) << c.name;
}

const Bytes H1 = {9, 0x04, 0x01, 0x03};
const Bytes H2 = {9, 0x01, 0x00, 0x04};

}  // namespace

TEST(HidFsm, V2ReportSequences)
{
    const Bytes p40 = seq(1, 40);
    // The finished message keeps the first report's header: index 0, total 40 low byte first, and
    // 24 as the length of that report, not of the message.
    Bytes msg40 = {9, 0x04, 0x01, 0x03, 0, 40, 0, 24};
    msg40.insert(msg40.end(), p40.begin(), p40.end());
    // The total is limited so that eight header bytes plus the payload fit in 16 bits: 65527 + 8 =
    // 65535 starts, 65530 + 8 does not. In the overrun case 24 + 24 exceeds 30, and the machine
    // must then accept a report with index 0 as a new message.
    const Case cases[] = {
        {"single", {v2(H2, 0, 2, {0x34, 0x12})}, {0}, {9, 1, 0, 4, 0, 2, 0, 2, 0x34, 0x12}},
        {"empty payload", {v2(H2, 0, 0, {}, false)}, {0}, {9, 1, 0, 4, 0, 0, 0, 0}},
        {"multi", {v2(H1, 0, 40, seq(1, 24)), v2(H1, 1, 40, seq(25, 16))}, {1, 0}, msg40},
        {"interleaved head restarts",
         {v2(H1, 0, 40, seq(1, 24)), v2(H2, 0, 2, {0x34, 0x12})},
         {1, 0},
         {9, 1, 0, 4, 0, 2, 0, 2, 0x34, 0x12}},
        {"gap in index restarts and rejects", {v2(H1, 0, 40, seq(1, 24)), v2(H1, 2, 40, seq(25, 16))}, {1, 5}, {}},
        {"index 1 while idle", {v2(H1, 1, 40, seq(1, 24))}, {5}, {}},
        {"truncated report", {Bytes{9, 1, 0, 4, 0, 0, 0}}, {3}, {}},
        {"wrong protocol id", {v2({7, 1, 0, 4}, 0, 1, {1})}, {3}, {}},
        {"length beyond bytes carried", {v2(H2, 0, 25, seq(1, 24), false, 25)}, {4}, {}},
        {"oversized total", {v2(H2, 0, 65530, seq(1, 24))}, {6}, {}},
        {"largest total starts", {v2(H2, 0, 65527, seq(1, 24))}, {1}, {}},
        {"first report beyond total", {v2(H2, 0, 4, seq(1, 24))}, {7}, {}},
        {"later report beyond total",
         {v2(H1, 0, 30, seq(1, 24)), v2(H1, 1, 30, seq(25, 24))},
         {1, 7},
         {}},
        {"recovers after overrun",
         {v2(H1, 0, 30, seq(1, 24)), v2(H1, 1, 30, seq(25, 24)), v2(H2, 0, 2, {0x34, 0x12})},
         {1, 7, 0},
         {9, 1, 0, 4, 0, 2, 0, 2, 0x34, 0x12}},
    };
    for (const auto& c : cases)
        run<VnHidCmdV2RecvFsm>(c);
}

TEST(HidFsm, V1ReportSequences)
{
    const Bytes VH = {7, 2, 18};
    const Bytes LH = {7, 6, 110};
    Bytes msg30 = {7, 2, 18, 0, 0, 30, 25};
    const Bytes p30 = seq(1, 30);
    msg30.insert(msg30.end(), p30.begin(), p30.end());
    // A version reply whose second entry is zero is cut to one entry (3 bytes).
    Bytes ver = v1({7, 2, 9}, 0, 6, {1, 12, 3, 0, 0, 0});
    // The corrected version reply has both its total and its length rewritten from 6 to 3, besides
    // losing its tail.
    const Case cases[] = {
        {"single", {v1(LH, 0, 1, {1})}, {0}, {7, 6, 110, 0, 0, 1, 1, 1}},
        {"multi", {v1(VH, 0, 30, seq(1, 25)), v1(VH, 1, 30, seq(26, 5))}, {1, 0}, msg30},
        {"interleaved", {v1(VH, 0, 30, seq(1, 25)), v1(LH, 0, 1, {1})}, {1, 0}, {7, 6, 110, 0, 0, 1, 1, 1}},
        {"version reply correction", {ver}, {0}, {7, 2, 9, 0, 0, 3, 3, 1, 12, 3}},
        {"truncated", {Bytes{7, 2, 9, 0, 0, 0}}, {3}, {}},
        {"index not zero", {v1(LH, 3, 1, {1})}, {5}, {}},
        {"length beyond bytes", {Bytes{7, 6, 110, 0, 0, 1, 2, 1}}, {4}, {}},
        {"oversized total", {v1(VH, 0, 65530, seq(1, 25))}, {6}, {}},
        {"beyond total", {v1(VH, 0, 30, seq(1, 25)), v1(VH, 1, 30, seq(26, 25))}, {1, 7}, {}},
    };
    for (const auto& c : cases)
        run<VnHidCmdV1RecvFsm>(c);
}

TEST(HidFsm, V1VersionCorrectionNeedsZeroTail)
{
    VnHidCmdV1RecvFsm fsm;
    Bytes r = v1({7, 2, 9}, 0, 6, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(fsm.onDataRecv(r.data(), quint8(r.size())), 0);
    // Seven header bytes plus all six payload bytes: the second entry is 4, 5, 6, so nothing is
    // cut.
    EXPECT_EQ(fsm.getMsgLen(), 13);
}
