/*
 * Turns errno values into IOKit statuses and statuses into text, so that code above the Linux
 * backend deals with a single set of codes. The two conversions share no state.
 */
#include "VnUvcPlatform.h"

#include "VnBackends.h"
#include "linux/VnLinuxUvc.h"

#include <cerrno>
#include <cstdio>

namespace vn::os::uvc {

VN_BACKEND_ACCESSORS(UvcBackend, "uvc", makeLinuxUvcBackend, uvcBackend, setUvcBackend)

std::string ioReturnName(IOReturn status)
{
    struct Name {
        IOReturn value;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {kIOReturnSuccess, "kIOReturnSuccess"},
        {kIOReturnError, "kIOReturnError"},
        {kIOReturnNoMemory, "kIOReturnNoMemory"},
        {kIOReturnNoDevice, "kIOReturnNoDevice"},
        {kIOReturnNotPrivileged, "kIOReturnNotPrivileged"},
        {kIOReturnBadArgument, "kIOReturnBadArgument"},
        {kIOReturnExclusiveAccess, "kIOReturnExclusiveAccess"},
        {kIOReturnUnsupported, "kIOReturnUnsupported"},
        {kIOReturnIOError, "kIOReturnIOError"},
        {kIOReturnNotOpen, "kIOReturnNotOpen"},
        {kIOReturnBusy, "kIOReturnBusy"},
        {kIOReturnTimeout, "kIOReturnTimeout"},
        {kIOReturnUnderrun, "kIOReturnUnderrun"},
        {kIOReturnOverrun, "kIOReturnOverrun"},
        {kIOReturnNotResponding, "kIOReturnNotResponding"},
    };
    // The table is searched in order; a status that is not in it falls through to the hex form
    // below.
    for (const Name& n : kNames) {
        if (n.value == status)
            return n.name;
    }
    char buffer[32];
    // The cast makes a negative status print as its eight hex digits: -1 gives
    // "kIOReturn(0xffffffff)". That is 21 characters and a terminator, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "kIOReturn(0x%08x)", static_cast<unsigned>(status));
    return buffer;
}

// Expects the positive errno value, so callers holding -errno negate it first; a negative number
// would end in the default branch. Several errors share one status, so the original errno cannot
// be recovered. Note that EBUSY becomes kIOReturnExclusiveAccess, not kIOReturnBusy, and ETIMEDOUT
// becomes kIOReturnNotResponding, not kIOReturnTimeout.
IOReturn ioReturnFromErrno(int error)
{
    switch (error) {
    case 0: return kIOReturnSuccess;
    case ENODEV:
    case ENXIO:
    case ENOENT:
    case ESHUTDOWN: return kIOReturnNoDevice;
    case EINVAL:
    case ERANGE:
    case EFAULT:
    case ENOTTY: return kIOReturnBadArgument;
    case EBUSY: return kIOReturnExclusiveAccess;
    case EPIPE:
    case EIO:
    case EPROTO:
    case ETIMEDOUT:
    case EILSEQ: return kIOReturnNotResponding;
    case EACCES:
    case EPERM: return kIOReturnNotPrivileged;
    case ENOMEM: return kIOReturnNoMemory;
    case ENOBUFS:
    case EOVERFLOW: return kIOReturnOverrun;
    default: return kIOReturnError;
    }
}

}  // namespace vn::os::uvc
