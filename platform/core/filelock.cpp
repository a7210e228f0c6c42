#include "filelock.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <sys/file.h>
#include <thread>
#include <utility>

namespace filelock {

namespace {

std::chrono::milliseconds wait = kLockWait;
WaitIndicator indicator;

// Time between two tries while the lock is held: short at first, for the brief locks of a write
// in place, then up to 20 ms.
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};

// One try without waiting: true when the lock is taken, or when the file system has no such locks.
bool tryLock(int descriptor, int operation)
{
    int result;
    while ((result = ::flock(descriptor, operation | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0 || errno != EWOULDBLOCK;
}

// The indicator raised for as long as it lives.
class ShownWait
{
public:
    ShownWait() { show(true); }
    ~ShownWait() { show(false); }
    ShownWait(const ShownWait&) = delete;
    ShownWait& operator=(const ShownWait&) = delete;

private:
    static void show(bool waiting)
    {
        if (indicator)
            indicator(waiting);
    }
};

// Tries again after each pause until the lock is taken or the wait has run out, with the wait shown
// meanwhile.
bool tryWithinTheWait(int descriptor, int operation)
{
    const ShownWait shown;
    const QDeadlineTimer deadline(wait);
    for (auto pause = kFirstPause; !deadline.hasExpired(); pause = std::min(pause * 2, kLongestPause)) {
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(pause, deadline.remainingTimeAsDuration()));
        if (tryLock(descriptor, operation))
            return true;
    }
    return false;
}

}

bool lockWhole(int descriptor, int operation)
{
    if (tryLock(descriptor, operation) || tryWithinTheWait(descriptor, operation))
        return true;
    errno = kHeldByAnother; // set once the indicator, which may change errno, is down
    return false;
}

WaitIndicator setWaitIndicator(WaitIndicator newIndicator) { return std::exchange(indicator, std::move(newIndicator)); }

std::chrono::milliseconds setWaitForTests(std::chrono::milliseconds newWait) { return std::exchange(wait, newWait); }

}
