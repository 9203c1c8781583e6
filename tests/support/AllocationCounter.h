#pragma once
#include <cstddef>

namespace tuvik::test {

// Counts the operator-new allocations of this thread while it lives (the test binary replaces the
// global operator new for that).
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    std::size_t count() const;
};

}  // namespace tuvik::test
