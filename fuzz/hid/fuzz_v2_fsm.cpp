// V2 receive state machine on arbitrary report sequences.
#include "VnHidCmdRecvFsms.h"
#include "fuzz_fsm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzFsm<VnHidCmdV2RecvFsm>(data, size, 8);
}
