#pragma once
// The records a unit appends, gathered in memory up to its end. A bulk load gathers a whole table:
// the buffer lies in a mapping of its own that grows by remapping, so growing never copies what it
// holds nor touches its memory a second time, as a string doubling its capacity would.

#include <cstddef>
#include <string_view>

namespace host::db {

class AppendBuffer {
public:
    AppendBuffer() = default;
    AppendBuffer(const AppendBuffer&) = delete;
    AppendBuffer& operator=(const AppendBuffer&) = delete;
    ~AppendBuffer();

    const char* data() const { return data_; }
    char* data() { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }

    // Throws std::bad_alloc when the memory cannot be had.
    void append(std::string_view bytes);
    void push_back(char byte) { append({&byte, 1}); }
    // Empties the buffer; the memory of a big unit goes back to the system.
    void clear();

private:
    void reserve(size_t bytes);

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;  // of the mapping
};

}  // namespace host::db
