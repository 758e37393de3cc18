// A fixed-size queue for one producer and one consumer, without locks or allocation.
#pragma once

#include <atomic>
#include <cstddef>

namespace tsy::winmm {

template <class T, size_t N>
class Ring {
  static_assert((N & (N - 1)) == 0, "N must be a power of two");

 public:
  bool Push(const T& item) {
    size_t head = m_head.load(std::memory_order_relaxed);
    if (head - m_tail.load(std::memory_order_acquire) == N) return false;
    m_items[head & (N - 1)] = item;
    m_head.store(head + 1, std::memory_order_release);
    return true;
  }
  // The oldest item without taking it, or nullptr.
  const T* Peek() const {
    size_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail == m_head.load(std::memory_order_acquire)) return nullptr;
    return &m_items[tail & (N - 1)];
  }
  // Any thread; exact only while nobody pushes or pops.
  bool Empty() const { return m_tail.load(std::memory_order_acquire) == m_head.load(std::memory_order_acquire); }
  void Pop() { m_tail.store(m_tail.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

 private:
  T m_items[N];
  std::atomic<size_t> m_head{0};
  std::atomic<size_t> m_tail{0};
};

}  // namespace tsy::winmm
