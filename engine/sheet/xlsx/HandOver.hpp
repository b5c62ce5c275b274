// A bounded queue between one thread that gives and one that takes: the giver
// waits while `capacity` items are waiting, the taker while none is. Either
// side may stop early: the giver by finishing (with or without a failure for
// the taker to rethrow), the taker by cancelling, which releases a waiting
// giver.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace sheetforge::xl {

template <class T>
class HandOver {
public:
    explicit HandOver(std::size_t capacity) : m_capacity(capacity) {}

    // Giver: false once the taker has cancelled (the item is dropped).
    bool Push(T item) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_cancelled || m_items.size() < m_capacity; });
        if (m_cancelled) return false;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    // Giver: nothing more will come; a failure is rethrown by the taker.
    void Finish(std::exception_ptr failure = nullptr) {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failure = failure;
        m_changed.notify_all();
    }

    // Taker: the next item; none once the giver has finished and every item
    // was taken. Rethrows the giver's failure then.
    std::optional<T> Pop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_finished || !m_items.empty(); });
        if (m_items.empty()) {
            if (m_failure) std::rethrow_exception(m_failure);
            return std::nullopt;
        }
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return item;
    }

    // Taker: stop; the giver's next or waiting Push returns false.
    void Cancel() {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_items.clear();
        m_changed.notify_all();
    }

private:
    std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_items;
    bool m_finished = false;
    bool m_cancelled = false;
    std::exception_ptr m_failure;
};

}  // namespace sheetforge::xl
