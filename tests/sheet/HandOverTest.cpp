// The queue between the row planning and the library's writing of a save.
#include "HandOver.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using sheetforge::xl::HandOver;

// Passes numbers from a giving thread to a taker through a bounded queue. Push tells whether the
// item was accepted; Pop hands items out in order and, once they are used up after Finish, gives
// an empty value or throws the exception Finish was given.
TEST(HandOver, ItemsArriveInOrderAndEndWhenTheGiverFinishes) {
    HandOver<int> queue(2);
    std::thread giver([&] {
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(queue.Push(i));
        queue.Finish();
    });
    std::vector<int> taken;
    while (auto item = queue.Pop()) taken.push_back(*item);
    giver.join();
    ASSERT_EQ(taken.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(taken[static_cast<std::size_t>(i)], i);
}

TEST(HandOver, TheGiversFailureReachesTheTakerAfterTheItemsBeforeIt) {
    HandOver<int> queue(4);
    std::thread giver([&] {
        queue.Push(1);
        queue.Push(2);
        queue.Finish(std::make_exception_ptr(std::runtime_error("planning failed")));
    });
    // Joining before the first Pop works only because both items fit into the capacity of 4.
    giver.join();
    EXPECT_EQ(queue.Pop(), 1);
    EXPECT_EQ(queue.Pop(), 2);
    EXPECT_THROW(queue.Pop(), std::runtime_error);
}

TEST(HandOver, CancellingReleasesAGiverWaitingOnAFullQueue) {
    HandOver<int> queue(1);
    std::atomic<bool> refused = false;
    std::thread giver([&] {
        queue.Push(1);
        refused = !queue.Push(2);  // waits: the queue is full
    });
    // The pause lets the giver block in its second Push, so that Cancel has a waiting thread to
    // release.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Cancel();
    giver.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(queue.Push(3));
}

}  // namespace
