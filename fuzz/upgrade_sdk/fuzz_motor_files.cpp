// The motor package's Intel HEX converter and both flash-info ini readers (motor and
// audio chip) fed arbitrary files.
#include "ListenUpgradeControl.h"
#include "MotorUpgradeControl.h"
#include "hex2bin.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// hex2Bin prints every character it skips to standard output.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return std::freopen("/dev/null", "w", stdout) ? 0 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vn_motor_files_fuzz." + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static std::vector<uint8_t> image(HEX2BIN_IMAGE_SIZE);
    long n = 0;
    hex2Bin(path.c_str(), image.data(), &n);
    At32UpgradeControl motor;
    motor.parseConfigFile(path.c_str());
    ListenUpgradeControl listen;
    listen.parseConfigFile(path.c_str());
    return 0;
}
