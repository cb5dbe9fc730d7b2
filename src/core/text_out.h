#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dendrix {

/// Text put into a sink (byte_sink.h) straight into the sink's own buffer. Every put asks
/// for the room it needs at the moment it writes, so no caller counts a line ahead of
/// writing it, and a count that a new line forgets cannot write past the buffer.
template <class Sink>
class TextOut {
public:
    explicit TextOut(Sink& sink) : sink_(sink) {}
    ~TextOut() { handBack(); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    void put(std::string_view text)
    {
        char* at = room(text.size());
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at_ = at + text.size();
    }
    void put(char ch)
    {
        *room(1) = ch;
        ++at_;
    }
    void number(std::uint64_t value)
    {
        constexpr std::size_t kDigits = 20;  // of the largest 64-bit value
        char* at = room(kDigits);
        at_ = std::to_chars(at, at + kDigits, value).ptr;
    }
    /// For writers that transform a text in one pass: `write(at)` puts at most `most` bytes
    /// at `at` and returns the end of what it put. The caller's bound comes from the same
    /// table that its writer replaces bytes from (see JsEscape).
    template <class Write>
    void transform(std::size_t most, Write write)
    {
        at_ = write(room(most));
    }

    /// Makes sure of `bytes` free at once, so that the puts of one line share a request;
    /// only a matter of speed, since every put asks for its own room.
    char* room(std::size_t bytes)
    {
        if (static_cast<std::size_t>(end_ - at_) < bytes) {
            handBack();
            // Asking for more than one put needs lets many short puts share one request.
            const std::size_t ask = std::max(bytes, kBatch);
            at_ = sink_.reserve(ask);
            end_ = at_ + ask;
        }
        return at_;
    }
private:
    void handBack()
    {
        if (at_) sink_.advance(at_);
        at_ = end_ = nullptr;
    }

    static constexpr std::size_t kBatch = 4096;

    Sink& sink_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace dendrix
