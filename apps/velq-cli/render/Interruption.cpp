/*
 * Turns SIGINT and SIGTERM into one atomic flag for render loops to poll.
 */
#include "render/Interruption.h"

#include <atomic>
#include <csignal>

namespace velq::cli
{
namespace
{
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onInterruption(int signalNumber)
{
    interrupted.store(true);
    // The default action returns, so that repeating the signal ends the program without waiting
    // for a poll.
    std::signal(signalNumber, SIG_DFL);
}
} // namespace

void catchInterruptions()
{
    std::signal(SIGINT, onInterruption);
    std::signal(SIGTERM, onInterruption);
}

bool interruptionRequested() noexcept
{
    return interrupted.load();
}
} // namespace velq::cli
