// Test helpers: run outside tools (FFmpeg, tshark, scapy) and read fixture files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace vntp_test {

inline std::string fixture(const std::string &name) { return std::string(VNTP_FIXTURES_DIR) + "/" + name; }

inline std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline bool writeFile(const std::string &path, const std::vector<uint8_t> &data)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
    return bool(f);
}

// Runs a shell command; its standard output, and the exit status through `status`.
inline std::string run(const std::string &cmd, int *status = nullptr)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

inline std::vector<std::string> lines(const std::string &s)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t e = s.find('\n', pos);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(pos, e - pos));
        pos = e + 1;
    }
    return out;
}

// A private scratch folder removed at the end of the test.
struct TempDir {
    std::string path;
    TempDir()
    {
        char tmpl[] = "/tmp/vntp_test_XXXXXX";
        char *p = mkdtemp(tmpl);
        path = p ? p : "/tmp";
    }
    ~TempDir()
    {
        if (path != "/tmp") std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// The access units of an H.265 Annex B file as FFmpeg splits them, with FFmpeg's key-frame flag
// and the NAL unit types its header trace reads (`ffmpeg` is the FFmpeg program to run).
struct HevcUnit {
    std::vector<uint8_t> bytes;
    bool key = false;
    std::vector<int> nal_types;
};

inline std::vector<HevcUnit> hevcUnitsByFfmpeg(const std::string &ffmpeg, const std::string &path)
{
    const std::vector<uint8_t> file = readFile(path);
    const std::string trace =
        run(ffmpeg + " -hide_banner -nostats -i '" + path + "' -c copy -bsf:v trace_headers -f null - 2>&1");
    std::vector<HevcUnit> units;
    size_t offset = 0;
    for (const std::string &l : lines(trace)) {
        size_t at = l.find("Packet: ");
        if (at != std::string::npos) {
            size_t n = std::stoul(l.substr(at + 8));
            if (offset + n > file.size()) return {};
            HevcUnit u;
            u.bytes.assign(file.begin() + long(offset), file.begin() + long(offset + n));
            u.key = l.find("key frame") != std::string::npos;
            units.push_back(std::move(u));
            offset += n;
        } else if (l.find(" nal_unit_type ") != std::string::npos && !units.empty()) {
            units.back().nal_types.push_back(std::stoi(l.substr(l.rfind('=') + 1)));
        }
    }
    if (offset != file.size()) return {};
    return units;
}

} // namespace vntp_test
