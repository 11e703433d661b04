// Network family (function 6): Wi-Fi, access point and stream push.
#include "VnSimHidFamilies.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <openssl/sha.h>
#include <string>

namespace vn::sim {

using namespace wire;
using C = SimHidCall;

namespace {

// The SHA-256 (lowercase hex) of the password the simulated networks take, from
// VN_SIM_WIFI_KEY_SHA256; empty when unset: then any key is taken.
std::string accessPointKeyDigest()
{
    // Read again for each connect request rather than cached. An unset variable gives a null
    // pointer, which must not be passed to std::string.
    const char* v = std::getenv("VN_SIM_WIFI_KEY_SHA256");
    std::string d = v ? v : "";
    // Lets a digest written in capitals match the lowercase text from sha256Hex. The cast is
    // needed because tolower is undefined for negative char values.
    for (char& ch : d)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return d;
}

// Hashes the whole text in one call and writes each byte as two digits, high half first: 0x3F
// becomes 3f. The 32 bytes of the digest give 64 characters.
std::string sha256Hex(const std::string& text)
{
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), md);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : md) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

}  // namespace

const SimHidFamily& simHidFamilyNetwork()
{
    static const SimHidFamily& f = *new SimHidFamily{
        "network",
        {
            {6, 0, 0x00, "has password", [](C& c) { c.r.push_back(0); }},
            {6, 1, 0x00, "get Wi-Fi list",
             [](C& c) {  // one reply per scanned network
                 // With no scanned networks, each stays empty and holds no reply message.
                 c.separate = true;
                 for (const auto& w : c.s.scan) {
                     // Seven fixed bytes with the signal at 2 and the encryption flag at 3; the
                     // BSSID starts at byte 7, followed by the SSID length and the SSID.
                     Bytes e{0, 0, w.rssi, uint8_t(w.encrypted ? 1 : 0), 0, 0, 0};
                     e.insert(e.end(), w.bssid.begin(), w.bssid.end());
                     e.push_back(uint8_t(w.ssid.size()));
                     text(e, w.ssid);
                     c.each.push_back(std::move(e));
                 }
             }},
            {6, 1, 0x01, "connect Wi-Fi",
             [](C& c) {
                 const Bytes& p = c.p;
                 // The SSID length is at byte 6 and the key length at byte 7; both texts follow
                 // from byte 8 without terminators. An SSID of 4 and a key of 8 put the key at
                 // bytes 12 to 19 and need 20 bytes in all.
                 const uint8_t sl = at(p, 6), kl = at(p, 7);
                 // The key never reaches the command log.
                 c.shownBytes = 8u + sl;
                 // Must come before the strings are built, or their iterators could run past the
                 // payload. The log limit is already set by then, so it also holds for a request
                 // dropped here.
                 if (p.size() < 8u + sl + kl) {
                     c.silent = true;
                     return;
                 }
                 const std::string ssid(p.begin() + 8, p.begin() + 8 + sl);
                 const std::string key(p.begin() + 8 + sl, p.begin() + 8 + sl + kl);
                 auto& s = c.s;
                 auto it = std::find_if(s.scan.begin(), s.scan.end(), [&](const auto& w) { return w.ssid == ssid; });
                 const auto saved = s.savedKeys.find(ssid);
                 // The network must be in the scan list. A non-empty key passes this step in any
                 // case; an empty one passes only if no key is saved for the SSID or the saved key
                 // is empty too.
                 bool ok = it != s.scan.end() && (saved == s.savedKeys.end() || saved->second == key || kl > 0);
                 const std::string want = accessPointKeyDigest();
                 // A configured digest has the last word over the looser rule above. A network
                 // that is not in the scan list is refused without hashing the key and leaves no
                 // note.
                 if (ok && !want.empty()) {
                     ok = sha256Hex(key) == want;
                     c.note = ok ? "the access point accepts the key" : "the access point refuses the key";
                 }
                 // State changes only on success, so a refused attempt keeps the earlier
                 // connection and saved key.
                 if (ok) {
                     s.savedKeys[ssid] = key;
                     s.connectedSsid = ssid;
                 }
                 // A refusal is answered with 1, whereas a payload that is too short gets no
                 // answer.
                 c.r.push_back(ok ? 0 : 1);
             }},
            {6, 1, 0x02, "get Wi-Fi signal", [](C& c) { c.r.push_back(uint8_t(c.s.connectedSsid.empty() ? 0 : 200)); }},
            {6, 1, 0x03, "forget current Wi-Fi",
             [](C& c) {
                 c.s.savedKeys.erase(std::string(c.p.begin() + 1, c.p.end()));
                 c.s.connectedSsid.clear();
                 c.code();
             }},
            {6, 1, 0x04, "disconnect Wi-Fi",
             [](C& c) {
                 // The saved key stays, so get saved Wi-Fi still finds the network afterwards.
                 c.s.connectedSsid.clear();
                 c.code();
             }},
            {6, 1, 0x07, "get access point state", [](C& c) { c.r.push_back(c.s.apSta); }},
            {6, 1, 0x08, "set access point state", [](C& c) { c.set(c.s.apSta); }},
            {6, 1, 0x09, "get saved Wi-Fi",
             [](C& c) {
                 // Skips the first payload byte and takes the rest as the SSID; the test for empty
                 // keeps the start from passing the end.
                 const auto it = c.s.savedKeys.find(std::string(c.p.begin() + (c.p.empty() ? 0 : 1), c.p.end()));
                 if (it == c.s.savedKeys.end()) {
                     c.r.push_back(0);
                 } else {
                     c.r.push_back(1);
                     c.r.push_back(uint8_t(it->second.size()));
                     text(c.r, it->second);
                 }
             }},
            {6, 1, 0x0A, "get station info",
             [](C& c) {
                 const auto& s = c.s;
                 c.r.push_back(s.connectedSsid.empty() ? 0 : 1);
                 c.r.push_back(s.connectedSsid.empty() ? 0 : 200);
                 // Two bytes are set so far; the zeros fill bytes 2 to 39 and put the MAC at
                 // offset 40.
                 c.r.resize(40, 0);
                 // The station's own MAC, not the access point's.
                 c.r.insert(c.r.end(), s.stationMac.begin(), s.stationMac.end());
                 c.r.push_back(uint8_t(s.connectedSsid.size()));
                 text(c.r, s.connectedSsid);
             }},
            {6, 2, 0x00, "start RTMP push",
             [](C& c) {
                 // The push commands keep nothing in the camera state. Their replies come from
                 // constants and the first two request bytes, so get push state answers the same
                 // before and after a start.
                 c.code();
                 c.r.push_back(0);
             }},
            {6, 2, 0x01, "start RTSP push",
             [](C& c) {
                 c.code();
                 c.r.push_back(0);
                 const std::string url = "rtsp://sim/live";
                 c.r.push_back(uint8_t(url.size()));
                 text(c.r, url);
             }},
            {6, 2, 0x02, "stop push",
             [](C& c) {
                 c.code();
                 c.r.push_back(c.p0());
                 c.r.push_back(at(c.p, 1));
             }},
            {6, 2, 0x03, "get push state",
             [](C& c) {
                 c.r.push_back(0);
                 c.r.push_back(c.p0());
                 c.r.push_back(at(c.p, 1));
             }},
            {6, 2, 0x04, "get push address",
             [](C& c) {
                 c.code();
                 c.r.push_back(c.p0());
                 c.r.push_back(at(c.p, 1));
                 const std::string url = "rtmp://sim/app";
                 c.r.push_back(uint8_t(url.size()));
                 text(c.r, url);
             }},
            {6, 2, 0x05, "get push info",
             [](C& c) {
                 c.code();
                 c.r.push_back(c.p0());
                 c.r.push_back(at(c.p, 1));
                 // Pads the code and the two echoed bytes with 21 zeros to a fixed 24 bytes.
                 c.r.resize(24, 0);
             }},
        }};
    return f;
}

}  // namespace vn::sim
