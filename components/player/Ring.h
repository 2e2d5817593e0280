#pragma once
// A first-in first-out ring that keeps its storage: once it has grown to what a playback
// needs, adding and taking allocate nothing.
#include <cstddef>
#include <utility>
#include <vector>

namespace vek {

template <class T>
class TRing {
public:
    explicit TRing(size_t capacity = 16) : items_(capacity ? capacity : 1) {}

    bool Empty() const { return count_ == 0; }
    size_t Size() const { return count_; }

    void Push(T item)
    {
        if (count_ == items_.size()) {
            Grow();
        }
        items_[(head_ + count_) % items_.size()] = std::move(item);
        ++count_;
    }
    T& Front() { return items_[head_]; }
    void Pop()
    {
        head_ = (head_ + 1) % items_.size();
        --count_;
    }
    void Clear()
    {
        head_ = 0;
        count_ = 0;
    }
    // Visits the entries from the oldest on.
    template <class F>
    void ForEach(F&& f)
    {
        for (size_t i = 0; i < count_; ++i) {
            f(items_[(head_ + i) % items_.size()]);
        }
    }

private:
    void Grow()
    {
        std::vector<T> larger(items_.size() * 2);
        for (size_t i = 0; i < count_; ++i) {
            larger[i] = std::move(items_[(head_ + i) % items_.size()]);
        }
        items_ = std::move(larger);
        head_ = 0;
    }

    std::vector<T> items_;
    size_t head_ = 0;
    size_t count_ = 0;
};

} // namespace vek
