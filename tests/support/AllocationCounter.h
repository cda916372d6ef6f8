#pragma once

#include <cstdint>

/** Counts heap operations (new/delete and malloc/calloc/realloc/free) made by the
    calling thread while a ScopedAllocationCounter is alive on it. */
namespace velq::test
{
struct AllocationCounts
{
    std::int64_t allocations = 0;
    std::int64_t deallocations = 0;
    std::int64_t total() const { return allocations + deallocations; }
};

class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    AllocationCounts counts() const;
};
} // namespace velq::test
