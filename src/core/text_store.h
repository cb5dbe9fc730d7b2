#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace dendrix {

/// A block of raw bytes taken from the slot pool's chunk allocator: a large one is offered
/// to huge pages, and nothing is zeroed or constructed that will be overwritten anyway.
class ByteBlock {
public:
    ByteBlock() = default;
    explicit ByteBlock(std::size_t capacity);
    ~ByteBlock() { reset(); }
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;
    ByteBlock(ByteBlock&& other) noexcept { swap(other); }
    ByteBlock& operator=(ByteBlock&& other) noexcept
    {
        ByteBlock gone(std::move(*this));
        swap(other);
        return *this;
    }

    char* data() const { return data_; }
    /// Bytes in use, at the start of the block.
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    void setSize(std::size_t size) { size_ = size; }
    std::string_view view() const { return {data_, size_}; }
    void reset() noexcept;
    void swap(ByteBlock& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// Where a text lies in its tree's TextStore.
struct TextRef {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

/// The texts of one tree, as byte ranges of two blocks: a fixed one (the bytes of the file
/// the tree was read from, or the texts gathered by the last compaction) and one that
/// edits append to. A text is never changed in place, so one range may serve several
/// texts, and a text already in the store is referred to instead of copied.
class TextStore {
public:
    /// Offsets are 32-bit: a store holds at most this many bytes.
    static constexpr std::size_t kMaxBytes = UINT32_MAX;

    std::string_view view(TextRef ref) const
    {
        const char* at = ref.offset < fixedSize_ ? fixed_.data() + ref.offset
                                                 : appended_.data() + (ref.offset - fixedSize_);
        return {at, ref.size};
    }

    /// The reference of a text that lies in the store already, or false. Inline: a reader
    /// asks it for every line it keeps.
    bool find(std::string_view text, TextRef& ref) const
    {
        if (text.empty()) {
            ref = TextRef();
            return true;
        }
        if (Inside(text, fixed_)) {
            ref = {static_cast<std::uint32_t>(text.data() - fixed_.data()), static_cast<std::uint32_t>(text.size())};
            return true;
        }
        if (Inside(text, appended_)) {
            ref = {static_cast<std::uint32_t>(fixedSize_ + (text.data() - appended_.data())),
                   static_cast<std::uint32_t>(text.size())};
            return true;
        }
        return false;
    }
    /// Appends a text (which must not lie in the store) and returns its reference. Throws
    /// Error when the store would exceed kMaxBytes.
    TextRef append(std::string_view text);
    /// Whether appending `bytes` more would rather call for a compaction first: the
    /// appended block has grown as large as the fixed one (and past a floor), or the store
    /// would run out of offsets.
    bool wantsCompaction(std::size_t bytes) const;

    /// Replaces everything by `block`; the references into the old store are void.
    void reset(ByteBlock block = ByteBlock());
    const ByteBlock& fixed() const { return fixed_; }
    /// Bytes held, both blocks together.
    std::size_t size() const { return fixedSize_ + appended_.size(); }

private:
    static bool Inside(std::string_view text, const ByteBlock& block)
    {
        // std::less gives a total order even for pointers into different blocks.
        const std::less<const char*> before;
        return block.data() && !before(text.data(), block.data()) &&
               !before(block.data() + block.size(), text.data() + text.size());
    }

    ByteBlock fixed_;
    std::uint32_t fixedSize_ = 0;  // fixed_.size(), where view() wants it
    ByteBlock appended_;
};

}  // namespace dendrix
