/*
 * Each intercepted heap call passes through noteAllocation or noteDeallocation, which add to the
 * calling thread's counts only while its flag is up. Constructing a ScopedAllocationCounter zeroes
 * the counts and raises the flag, and destroying it lowers the flag. Both belong to the thread and
 * not to the object, so keep one counter alive per thread at a time: a nested one would restart
 * the outer count and end it early.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Under a sanitizer (VELQ_SANITIZER_ALLOCATOR, from cmake/VelqSanitizers.cmake) its
// allocator owns malloc and new and reports every call to hooks; elsewhere the counter
// replaces them and forwards to glibc.
namespace
{
// Flag and counts are constant-initialised, so a malloc that runs before any constructor finds
// counting off and has nothing to build first.
thread_local bool counting = false;
thread_local velq::test::AllocationCounts threadCounts;

inline void noteAllocation()
{
    if (counting)
        ++threadCounts.allocations;
}
inline void noteDeallocation(const volatile void* p)
{
    // Freeing null releases nothing, so it is not counted; deleting null arrives here too, through
    // free.
    if (counting && p != nullptr)
        ++threadCounts.deallocations;
}
} // namespace

namespace velq::test
{
ScopedAllocationCounter::ScopedAllocationCounter()
{
    threadCounts = {};
    counting = true;
}
ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = false;
}
AllocationCounts ScopedAllocationCounter::counts() const
{
    // Returns a copy, so a test can read the counts while counting goes on.
    return threadCounts;
}
} // namespace velq::test

#if defined(VELQ_SANITIZER_ALLOCATOR)
#include <sanitizer/allocator_interface.h>

namespace
{
void onAllocation(const volatile void*, std::size_t)
{
    noteAllocation();
}
void onDeallocation(const volatile void* p)
{
    noteDeallocation(p);
}
// The variable exists for its initialiser, which installs the hooks during static initialisation.
[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onDeallocation);
} // namespace
#else
// glibc's own entry points, so that our replacements can forward to them.
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void __libc_free(void*);
    void* __libc_memalign(std::size_t, std::size_t);
}

extern "C"
{
    void* malloc(std::size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }
    void* calloc(std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, std::size_t size)
    {
        // Counts as one allocation even if the block moves: malloc, realloc and free give 2
        // allocations and 1 deallocation, a total of 3.
        noteAllocation();
        return __libc_realloc(p, size);
    }
    void free(void* p)
    {
        noteDeallocation(p);
        __libc_free(p);
    }
    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *out = __libc_memalign(alignment, size);
        return *out != nullptr ? 0 : 12; // ENOMEM
    }
    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
}

void* operator new(std::size_t size)
{
    // The replaced malloc does the counting, so noting here would count twice. A size of 0 asks
    // for 1 byte, which leaves null to mean failure alone.
    if (auto* p = malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept
{
    free(p);
}
void operator delete[](void* p) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    free(p);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    // This path goes straight to glibc and past the counting malloc, so it has to note itself.
    noteAllocation();
    if (auto* p = __libc_memalign((std::size_t)alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    // glibc's free also takes memory from memalign, so aligned blocks need no release path of
    // their own.
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
#endif
