#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// Root passes every file permission check. For the length of a scope the calling
// thread checks file permissions like any other user, so that tests of unreadable
// files and read-only folders mean the same under root. Does nothing for other users.
class PlainFileAccess
{
public:
    PlainFileAccess()
    {
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        active = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~PlainFileAccess()
    {
        if (active)
            ::syscall(SYS_capset, &header, saved);
    }
    PlainFileAccess(const PlainFileAccess&) = delete;
    PlainFileAccess& operator=(const PlainFileAccess&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool active = false;
};

} // namespace testsupport
