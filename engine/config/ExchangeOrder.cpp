#include "ExchangeOrder.hpp"

#include <algorithm>
#include <numeric>

namespace sheetforge {
namespace {

// Counts marked slots; finds the k-th marked slot.
class Fenwick {
public:
    explicit Fenwick(std::size_t size) : m_tree(size + 1, 0) {}

    void Add(std::size_t slot, long delta) {
        for (std::size_t i = slot + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
    }
    // Marked slots below `end`.
    long CountBelow(std::size_t end) const {
        long count = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1)) count += m_tree[i];
        return count;
    }
    // The marked slot of 0-based rank k.
    std::size_t FindRank(long k) const {
        std::size_t slot = 0;
        std::size_t step = 1;
        while (step * 2 < m_tree.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (slot + step < m_tree.size() && m_tree[slot + step] <= k) {
                slot += step;
                k -= m_tree[slot];
            }
        }
        return slot;
    }

private:
    std::vector<long> m_tree;
};

long Modulo(long value, long size) { return ((value % size) + size) % size; }

// Why this works: the keys of one value v end up in the order that the
// exchange sort gives them when every smaller key counts as one "low" mark
// and larger keys are left out. In that reduced sort the keys of v waiting
// before the next low mark form a queue, and each low mark that is passed
// moves the queue's front to its back. So: push the j-th key of v, then
// rotate by the low marks between it and the next key of v (lows[j]).
// The final queue is found backwards: undo each rotation, and the key pushed
// last is the one just before the front.
void OrderOneValue(std::span<const std::size_t> group, std::span<const long> lows, std::vector<std::size_t>& out) {
    const std::size_t m = group.size();
    Fenwick present(m);
    for (std::size_t slot = 0; slot < m; ++slot) present.Add(slot, 1);
    std::vector<std::size_t> slots(m);
    long size = static_cast<long>(m);
    long front = 0;
    for (std::size_t j = m; j-- > 0;) {
        front = Modulo(front - lows[j], size);
        const long last = Modulo(front - 1, size);
        const std::size_t slot = present.FindRank(last);
        slots[slot] = group[j];
        present.Add(slot, -1);
        --size;
        if (front != 0) --front;
    }
    out.insert(out.end(), slots.begin(), slots.end());
}

}  // namespace

std::vector<std::size_t> ExchangeOrder(std::span<const long> keys) {
    const std::size_t n = keys.size();
    std::vector<std::size_t> byValue(n);
    std::iota(byValue.begin(), byValue.end(), std::size_t{0});
    std::stable_sort(byValue.begin(), byValue.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<std::size_t> out;
    out.reserve(n);
    Fenwick smaller(n);  // the keys of the values already placed
    std::vector<long> lows;
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin;
        while (end < n && keys[byValue[end]] == keys[byValue[begin]]) ++end;
        const std::span<const std::size_t> group(byValue.data() + begin, end - begin);
        lows.assign(group.size(), 0);
        for (std::size_t j = 0; j < group.size(); ++j) {
            const std::size_t next = j + 1 < group.size() ? group[j + 1] : n;
            lows[j] = smaller.CountBelow(next) - smaller.CountBelow(group[j]);
        }
        OrderOneValue(group, lows, out);
        for (std::size_t index : group) smaller.Add(index, 1);
        begin = end;
    }
    return out;
}

}  // namespace sheetforge
