/*
 * A growing byte buffer in its own anonymous memory mapping, enlarged with mremap so that the
 * kernel can move pages instead of copying bytes.
 */
#include "platform/db/append_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace host::db {

namespace {

// What a buffer keeps when it is emptied: enough for the units of a form saving records.
constexpr size_t kKeptBytes = size_t(1) << 20;

size_t pageSize() {
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

AppendBuffer::~AppendBuffer() {
    if (data_)
        ::munmap(data_, capacity_);
}

void AppendBuffer::append(std::string_view bytes) {
    // size_ never exceeds capacity_, so the subtraction cannot wrap.
    if (bytes.size() > capacity_ - size_)
        reserve(size_ + bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

// Grows at least twofold, from 64 KiB up, in whole pages. The mapping may move, which makes
// earlier pointers into it stale; on failure the old one stays intact.
void AppendBuffer::reserve(size_t bytes) {
    size_t page = pageSize();
    size_t wanted = std::max({bytes, 2 * capacity_, size_t(64) << 10});
    wanted = (wanted + page - 1) / page * page;
    void* p = data_ ? ::mremap(data_, capacity_, wanted, MREMAP_MAYMOVE)
                    : ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = wanted;
}

void AppendBuffer::clear() {
    size_ = 0;
    if (capacity_ > kKeptBytes) {
        ::munmap(data_, capacity_);
        // Null makes the next reserve() map afresh and the destructor skip munmap.
        data_ = nullptr;
        capacity_ = 0;
    }
}

}  // namespace host::db
