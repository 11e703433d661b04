#include "VnProcNeighbours.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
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
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        ::sendto(fd, "", 0, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ::close(fd);
    }

private:
    std::string path_;
};

}  // namespace

std::shared_ptr<NeighbourBackend> makeProcNeighbourBackend(std::string path)
{
    return std::make_shared<ProcNeighbourBackend>(std::move(path));
}

}  // namespace vn::os::network
