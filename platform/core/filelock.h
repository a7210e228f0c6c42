#pragma once

#include <cerrno>
#include <chrono>
#include <functional>

// Advisory locks on whole files, as the writes in place and the readers of such files take them.
// flock has no time limit of its own; these wait at most kLockWait while another program holds the
// file, so that no holder (a copy of the program stopped amid a write, or any other program) can
// keep this one waiting for longer.
namespace filelock {

// How long a read or a write waits for another program's lock on its file before it gives up.
inline constexpr std::chrono::milliseconds kLockWait = std::chrono::seconds(10);

// The system's error of a lock that another program still held when the wait ran out.
inline constexpr int kHeldByAnother = EWOULDBLOCK;

// Takes the lock on the whole open file: LOCK_SH, shared with other readers, or LOCK_EX, alone.
// Waits while another program holds it, at most the wait; false, with errno kHeldByAnother, when
// it is still held then. Where the file system has no such locks there is nothing to wait for:
// true.
bool lockWhole(int descriptor, int operation);

// Called with true when a lock has to be waited for and with false when the wait ends, however it
// ends: the layer with windows shows the busy cursor meanwhile. Returns the one set before.
using WaitIndicator = std::function<void(bool waiting)>;
WaitIndicator setWaitIndicator(WaitIndicator indicator);

// For tests, which do not wait 10 seconds for each lock they hold: the wait in place of kLockWait.
// Returns the wait before.
std::chrono::milliseconds setWaitForTests(std::chrono::milliseconds wait);

}
