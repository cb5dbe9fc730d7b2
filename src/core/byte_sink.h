#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace dendrix {

// The writers of the project file and of the script put their bytes into a sink: a string,
// a file (FileWriter in file_io.h) or a counter. Every sink offers
//   append(bytes), append(count, c)  copy bytes in;
//   reserve(n) -> char*, advance(end) a place for up to n bytes, written directly, then
//                                     handed back with the end of what was put there.

/// Bytes collected in a string.
class StringSink {
public:
    explicit StringSink(std::string& text) : text_(text), used_(text.size()) {}
    ~StringSink() { text_.resize(used_); }
    StringSink(const StringSink&) = delete;
    StringSink& operator=(const StringSink&) = delete;

    void append(std::string_view bytes)
    {
        char* at = reserve(bytes.size());
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        advance(at + bytes.size());
    }
    void append(std::size_t count, char c)
    {
        char* at = reserve(count);
        std::memset(at, c, count);
        advance(at + count);
    }
    char* reserve(std::size_t bytes)
    {
        if (text_.size() - used_ < bytes) {
            // Room the caller reserved in advance is used before the string grows.
            const std::size_t wanted = used_ + bytes;
            text_.resize(wanted <= text_.capacity() ? text_.capacity() : std::max(2 * text_.capacity(), wanted));
        }
        return text_.data() + used_;
    }
    void advance(char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }

private:
    std::string& text_;
    std::size_t used_;
};

/// Counts the bytes a writer would produce, keeping none of them.
class CountingSink {
public:
    void append(std::string_view bytes) { count_ += bytes.size(); }
    void append(std::size_t count, char) { count_ += count; }
    std::size_t count() const { return count_; }

private:
    std::size_t count_ = 0;
};

}  // namespace dendrix
