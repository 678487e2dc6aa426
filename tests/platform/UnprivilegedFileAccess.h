#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

// While it lives, file access is checked as for an unprivileged user, also when the tests run
// as root (root would otherwise pass every permission check). Only this thread's file access
// changes; the process keeps its ids.
class UnprivilegedFileAccess
{
public:
    static constexpr uid_t Nobody = 65534;

    UnprivilegedFileAccess()
    {
        if (::geteuid() == 0) {
            m_dropped = true;
            ::setfsgid(Nobody);
            ::setfsuid(Nobody);
        }
    }
    ~UnprivilegedFileAccess()
    {
        if (m_dropped) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

    // setfsuid() reports no error; an invalid id returns the one in force.
    bool inForce() const { return !m_dropped || ::setfsuid(uid_t(-1)) == Nobody; }

private:
    bool m_dropped = false;
};
