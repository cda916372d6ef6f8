#pragma once

namespace velq::cli
{
/** From now on Control-C (SIGINT) or SIGTERM asks the running renders to stop, so that they
    remove their unfinished files; a second one ends the program at once. */
void catchInterruptions();

/** Whether an interruption has been asked for. */
bool interruptionRequested() noexcept;
} // namespace velq::cli
