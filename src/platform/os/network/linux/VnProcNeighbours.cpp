/*
 * Looks up the MAC address of an IPv4 neighbour in two ways: macOf parses the text table at path_,
 * while entryOf ignores that path, asks the kernel over rtnetlink and also judges how recently the
 * entry was confirmed. Both only read what the table already holds; resolve prompts the kernel to
 * fill in a missing entry, so a caller runs it first and looks again later. The object keeps
 * nothing but the path, and each lookup opens its own file or socket.
 */
#include "VnProcNeighbours.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace vn::os::network {

namespace {

class ProcNeighbourBackend final : public NeighbourBackend {
public:
    explicit ProcNeighbourBackend(std::string path) : path_(std::move(path)) {}

    std::string macOf(const std::string& ipv4) override
    {
        std::ifstream in(path_);
        if (!in)
            return {};
        std::stringstream text;
        text << in.rdbuf();
        return macFromProcNetArp(text.str(), ipv4);
    }

    void resolve(const std::string& ipv4) override
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        if (::inet_pton(AF_INET, ipv4.c_str(), &to.sin_addr) != 1)
            return;
        // Sending makes the kernel look up the neighbour, and nobody has to listen at the other
        // end. The result of the send is not checked: success shows only as a later table entry.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        ::sendto(fd, "", 0, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ::close(fd);
    }

    Entry entryOf(const std::string& ipv4, int64_t confirmedWithinMs) override
    {
        in_addr want{};
        if (::inet_pton(AF_INET, ipv4.c_str(), &want) != 1)
            return {};
        return kernelEntry(want, confirmedWithinMs);
    }

private:
    // The kernel's entry, asked over rtnetlink (no privileges needed for a dump).
    static Entry kernelEntry(in_addr want, int64_t confirmedWithinMs)
    {
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd < 0)
            return {};
        struct {
            nlmsghdr header;
            ndmsg body;
        } request{};
        request.header.nlmsg_len = sizeof request;
        request.header.nlmsg_type = RTM_GETNEIGH;
        // A dump returns the whole IPv4 table, so the wanted address is picked out of the replies
        // below.
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        request.header.nlmsg_seq = 1;
        request.body.ndm_family = AF_INET;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        Entry found;
        if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
            ::close(fd);
            return {};
        }
        const long tick = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
        alignas(nlmsghdr) char buffer[32768];
        for (bool done = false; !done;) {
            // The limit of 1000 ms applies to each wait, not to the whole dump. On a timeout the
            // entry found so far, if any, is returned.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) != 1)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            int left = static_cast<int>(n);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                // A message too short for an ndmsg is skipped before its body is read; this also
                // keeps attrLen below from going negative.
                if (h->nlmsg_type != RTM_NEWNEIGH || h->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg)))
                    continue;
                const auto* nd = static_cast<const ndmsg*>(NLMSG_DATA(h));
                // NUD_NONE is zero and adds nothing to the mask, so the state is also compared
                // with 0.
                if (nd->ndm_family != AF_INET || (nd->ndm_state & (NUD_INCOMPLETE | NUD_FAILED | NUD_NONE)) ||
                    nd->ndm_state == 0)
                    continue;
                const unsigned char* mac = nullptr;
                bool match = false;
                // Stays -1 when the entry carries no cache info, and then only its state can make
                // it fresh. Otherwise ticks become milliseconds: 250 ticks at 100 per second give
                // 2500, which is within a limit of 3000 but not within 2000.
                int64_t confirmedAgo = -1;
                int attrLen = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
                // The attributes are collected first and judged after the loop, so their order in
                // the message does not matter. The size checks admit just 4-byte IPv4 addresses
                // and 6-byte MACs.
                for (auto* a =
                         reinterpret_cast<rtattr*>(reinterpret_cast<char*>(NLMSG_DATA(h)) + NLMSG_ALIGN(sizeof(ndmsg)));
                     RTA_OK(a, attrLen); a = RTA_NEXT(a, attrLen)) {
                    if (a->rta_type == NDA_DST && RTA_PAYLOAD(a) == sizeof(in_addr))
                        match = std::memcmp(RTA_DATA(a), &want, sizeof want) == 0;
                    else if (a->rta_type == NDA_LLADDR && RTA_PAYLOAD(a) == 6)
                        mac = static_cast<const unsigned char*>(RTA_DATA(a));
                    else if (a->rta_type == NDA_CACHEINFO && RTA_PAYLOAD(a) >= sizeof(nda_cacheinfo))
                        confirmedAgo =
                            int64_t(static_cast<const nda_cacheinfo*>(RTA_DATA(a))->ndm_confirmed) * 1000 / tick;
                }
                // The first usable match wins; later ones are passed over while the dump is read
                // to its end.
                if (!match || !mac || !found.mac.empty())
                    continue;
                char text[18];
                std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                              mac[4], mac[5]);
                found.mac = text;
                // A changed MAC moves the confirmation time into the past, so it must be
                // confirmed again by traffic.
                found.fresh = (nd->ndm_state & (NUD_REACHABLE | NUD_PERMANENT | NUD_NOARP)) ||
                              (confirmedAgo >= 0 && confirmedAgo <= confirmedWithinMs);
            }
        }
        ::close(fd);
        return found;
    }

    std::string path_;
};

}  // namespace

std::shared_ptr<NeighbourBackend> makeProcNeighbourBackend(std::string path)
{
    return std::make_shared<ProcNeighbourBackend>(std::move(path));
}

}  // namespace vn::os::network
