#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace dendrix {

namespace detail {
/// Raw memory for pool chunks. Chunks of kHugeChunk bytes and more are mapped on their own,
/// aligned for and offered to transparent huge pages where the system has them: a large tree
/// then takes a few hundred page faults instead of tens of thousands, and its memory goes back
/// to the system whole when the tree goes.
inline constexpr std::size_t kHugeChunk = std::size_t(2) << 20;
void* AllocateChunk(std::size_t bytes);
void FreeChunk(void* chunk, std::size_t bytes) noexcept;
/// Offers the whole huge pages inside a large block of other memory to the system.
void AdviseHugePages(void* start, std::size_t bytes) noexcept;
}  // namespace detail

/// Fixed-size storage for many objects of one type: slots are carved from growing chunks and
/// recycled through a free list, which saves a heap allocation (and its header) per object.
/// It only hands out raw storage; constructing and destroying the objects is the caller's job,
/// and every object must be destroyed before the pool is released.
template <class T>
class SlotPool {
public:
    SlotPool() = default;
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    ~SlotPool() { freeChunks(); }
    SlotPool(SlotPool&& other) noexcept { *this = std::move(other); }
    SlotPool& operator=(SlotPool&& other) noexcept
    {
        freeChunks();
        chunks_ = std::move(other.chunks_);
        free_ = std::exchange(other.free_, nullptr);
        next_ = std::exchange(other.next_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        nextChunk_ = std::exchange(other.nextChunk_, kFirstChunk);
        other.chunks_.clear();
        return *this;
    }

    void* allocate()
    {
        if (free_) return std::exchange(free_, free_->next);
        if (next_ == end_) grow();
        return next_++;
    }
    /// Makes the next n allocations come from one run of adjacent slots, as long as no
    /// freed slot is waiting to be reused.
    void reserve(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - next_) < n) addChunk(n);
    }
    void deallocate(void* p)
    {
        Slot* slot = static_cast<Slot*>(p);
        slot->next = free_;
        free_ = slot;
    }
    /// Gives all memory back; only valid when no object lives in the pool.
    void release() { *this = SlotPool(); }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    static constexpr std::size_t kFirstChunk = 32;
    static constexpr std::size_t kMaxChunk = detail::kHugeChunk / sizeof(Slot);

    void grow()
    {
        addChunk(nextChunk_);
        nextChunk_ = std::min(nextChunk_ * 2, kMaxChunk);
    }
    void addChunk(std::size_t count)
    {
        chunks_.reserve(chunks_.size() + 1);
        const std::size_t bytes = count * sizeof(Slot);
        chunks_.emplace_back(static_cast<Slot*>(detail::AllocateChunk(bytes)), bytes);
        next_ = chunks_.back().first;
        end_ = next_ + count;
    }
    void freeChunks() noexcept
    {
        for (auto& [chunk, bytes] : chunks_) detail::FreeChunk(chunk, bytes);
        chunks_.clear();
    }

    std::vector<std::pair<Slot*, std::size_t>> chunks_;  // memory and size in bytes
    Slot* free_ = nullptr;
    Slot* next_ = nullptr;
    Slot* end_ = nullptr;
    std::size_t nextChunk_ = kFirstChunk;
};

}  // namespace dendrix
