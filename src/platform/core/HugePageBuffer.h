#pragma once
// A block of anonymous memory for large data kept a long time, mapped on a 2 MB boundary and offered to the
// kernel for huge pages: filling 200 MB of it then takes about a hundred page faults instead of fifty
// thousand. Where the kernel gives no huge pages it is ordinary memory. Zero-filled, move-only.
#include <cstddef>

namespace platform {

class HugePageBuffer {
public:
    HugePageBuffer() = default;
    // Throws std::bad_alloc when the memory cannot be mapped.
    explicit HugePageBuffer(size_t size);
    ~HugePageBuffer();
    HugePageBuffer(HugePageBuffer&& other) noexcept;
    HugePageBuffer& operator=(HugePageBuffer&& other) noexcept;
    HugePageBuffer(const HugePageBuffer&) = delete;
    HugePageBuffer& operator=(const HugePageBuffer&) = delete;

    char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0;
};

} // namespace platform
