#include "platform/core/HugePageBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace platform {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kPage = 4096;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

} // namespace

HugePageBuffer::HugePageBuffer(size_t size) : m_size(size)
{
    if (size == 0)
        return;
    m_mapped = roundUp(size, kPage);
    // Mapped with room to spare, then cut to a range that starts on a huge-page boundary. The kernel backs
    // the whole huge pages inside it with huge pages and the tail with ordinary ones, so nothing is wasted.
    const size_t spare = m_mapped + kHugePage;
    void* at = ::mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    char* raw = static_cast<char*>(at);
    char* aligned = reinterpret_cast<char*>(roundUp(reinterpret_cast<uintptr_t>(raw), kHugePage));
    if (aligned > raw)
        ::munmap(raw, size_t(aligned - raw));
    if (char* end = raw + spare; aligned + m_mapped < end)
        ::munmap(aligned + m_mapped, size_t(end - (aligned + m_mapped)));
    m_data = aligned;
    if (m_mapped >= kHugePage)
        ::madvise(m_data, m_mapped, MADV_HUGEPAGE); // only advice: without it the memory is ordinary
}

HugePageBuffer::~HugePageBuffer()
{
    if (m_data)
        ::munmap(m_data, m_mapped);
}

HugePageBuffer::HugePageBuffer(HugePageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0))
{
}

HugePageBuffer& HugePageBuffer::operator=(HugePageBuffer&& other) noexcept
{
    if (this != &other) {
        HugePageBuffer gone(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

} // namespace platform
