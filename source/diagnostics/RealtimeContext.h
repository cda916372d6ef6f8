#pragma once

// RealtimeSanitizer's entry points (clang's RTSan runtime), declared weak: a program has them
// only when it is linked with the runtime, as the test builds' real-time checks are
// (cmake/VelqRealtimeSanitizer.cmake). Everywhere else they are null and a scope costs one
// test of a pointer.
#if defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
extern "C" void __rtsan_realtime_enter() __attribute__((weak));
extern "C" void __rtsan_realtime_exit() __attribute__((weak));
#define VELQ_REALTIME_CHECKS_POSSIBLE 1
#else
#define VELQ_REALTIME_CHECKS_POSSIBLE 0
#endif

namespace velq
{
/** Marks what runs during its lifetime, on this thread, as an audio callback: in a program
    linked with RealtimeSanitizer every allocation, lock or blocking call made meanwhile is
    reported. */
class ScopedRealtimeContext
{
public:
    ScopedRealtimeContext() noexcept
    {
#if VELQ_REALTIME_CHECKS_POSSIBLE
        if (__rtsan_realtime_enter != nullptr)
            __rtsan_realtime_enter();
#endif
    }

    ~ScopedRealtimeContext()
    {
#if VELQ_REALTIME_CHECKS_POSSIBLE
        if (__rtsan_realtime_exit != nullptr)
            __rtsan_realtime_exit();
#endif
    }

    ScopedRealtimeContext(const ScopedRealtimeContext&) = delete;
    ScopedRealtimeContext& operator=(const ScopedRealtimeContext&) = delete;

    /** Whether this program is linked with RealtimeSanitizer. */
    static bool isChecked() noexcept
    {
#if VELQ_REALTIME_CHECKS_POSSIBLE
        return __rtsan_realtime_enter != nullptr;
#else
        return false;
#endif
    }
};
} // namespace velq
