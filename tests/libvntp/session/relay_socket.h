// A relay's UDP socket on 127.0.0.1 and its seeded draws, shared by the relays of the session
// tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdint>

namespace vntp_test {

// Bound to a port the system picks (in *port), with a 4 MiB receive buffer and a 5 ms receive
// timeout.
inline int openRelaySocket(uint16_t *port)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&s), sizeof s);
    socklen_t l = sizeof s;
    getsockname(fd, reinterpret_cast<sockaddr *>(&s), &l);
    *port = ntohs(s.sin_port);
    int sz = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &sz, sizeof sz);
    timeval tv{0, 5000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// xorshift32: the next draw of the generator x.
inline uint32_t relayDraw(uint32_t &x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

}  // namespace vntp_test
