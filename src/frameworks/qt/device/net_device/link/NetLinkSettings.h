#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// The settings of the network-camera link, kept in one place: the 16-byte AES key that
// every camera link and discovery link uses (the value the cameras expect unless the
// application's settings give another), and the developer switch that lets discovery
// use the loopback interface. The key is never written to a log.
class NetLinkSettings {
public:
    using Key = std::array<uint8_t, 16>;

    static Key linkKey();
    // Takes exactly 16 bytes; anything else leaves the key as it is and answers false.
    static bool setLinkKey(const QByteArray& key);
    static void resetLinkKey();

    // Off by default.
    static bool loopbackDiscovery();
    static void setLoopbackDiscovery(bool on);
};
