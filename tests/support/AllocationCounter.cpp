#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int counting = 0;
thread_local std::size_t allocations = 0;

void* Allocate(std::size_t size) {
    if (counting > 0) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too: the standard library allocates its temporary buffers (stable_partition's)
// with them and frees them with the plain delete above, which must then be the same malloc/free pair.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting > 0) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace tuvik::test {

AllocationCounter::AllocationCounter() {
    ++counting;
    allocations = 0;
}
AllocationCounter::~AllocationCounter() { --counting; }
std::size_t AllocationCounter::count() const { return allocations; }

}  // namespace tuvik::test
