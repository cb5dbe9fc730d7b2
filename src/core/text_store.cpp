/*
 * Grows the appended block of a tree's text store, swaps in a new fixed block and tells when a
 * compaction is due. Offsets run on from the fixed block into the appended one, so the two sizes
 * together must stay within kMaxBytes. Both append and reset check their limit before they change
 * anything.
 */
#include "text_store.h"

#include "errors.h"
#include "slot_pool.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace dendrix {

namespace {

// Below this the appended block is not worth a compaction, whatever the fixed block holds.
constexpr std::size_t kCompactionFloor = std::size_t(64) << 20;

}  // namespace

ByteBlock::ByteBlock(std::size_t capacity)
    : data_(capacity ? static_cast<char*>(detail::AllocateChunk(capacity)) : nullptr), capacity_(capacity)
{
}

void ByteBlock::reset() noexcept
{
    if (data_) detail::FreeChunk(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

bool TextStore::wantsCompaction(std::size_t bytes) const
{
    const std::size_t appended = appended_.size() + bytes;
    // size() stays within kMaxBytes, so the subtraction cannot wrap.
    return appended > std::max<std::size_t>(fixedSize_, kCompactionFloor) || bytes > kMaxBytes - size();
}

TextRef TextStore::append(std::string_view text)
{
    if (text.size() > kMaxBytes - size())
        throw Error("The project's texts would take more than 4 GiB, more than the editor can hold");
    const std::size_t used = appended_.size();
    if (text.size() > appended_.capacity() - used) {
        ByteBlock grown(std::max({std::size_t(4096), 2 * appended_.capacity(), used + text.size()}));
        if (used) std::memcpy(grown.data(), appended_.data(), used);
        grown.setSize(used);
        // The old block is freed here, which is why the text must not lie in the store: it is
        // copied only afterwards.
        appended_ = std::move(grown);
    }
    std::memcpy(appended_.data() + used, text.data(), text.size());
    appended_.setSize(used + text.size());
    return {static_cast<std::uint32_t>(fixedSize_ + used), static_cast<std::uint32_t>(text.size())};
}

void TextStore::reset(ByteBlock block)
{
    if (block.size() > kMaxBytes)
        throw Error("The project's texts would take more than 4 GiB, more than the editor can hold");
    fixed_ = std::move(block);
    fixedSize_ = static_cast<std::uint32_t>(fixed_.size());
    appended_.reset();
}

}  // namespace dendrix
