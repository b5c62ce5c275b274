// The index of names and links by hash: every entry is found again after the
// slots have grown, entries of one hash (or of one digest) are told apart by
// the caller, and a hash never added finds nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HashIndex.hpp"

namespace sheetforge::xl {
namespace {

TEST(HashIndex, EveryEntryIsFoundAgainAfterTheSlotsGrew) {
    HashIndex index;
    constexpr std::uint32_t kEntries = 100000;
    // Keys as a link table makes them: rows above a column, so that keys
    // differ in their low bits alone.
    const auto key = [](std::uint32_t i) { return (std::uint64_t{i / 6 + 1} << 16) | (i % 6 + 1); };
    for (std::uint32_t i = 0; i < kEntries; ++i) index.Insert(key(i), i);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        ASSERT_EQ(index.Find(key(i), [](std::uint32_t) { return true; }), i) << "entry " << i;
    }
    EXPECT_EQ(index.Find(key(kEntries), [](std::uint32_t) { return true; }), HashIndex::kNone);
}

TEST(HashIndex, EntriesOfOneHashAreToldApartByTheCaller) {
    HashIndex index;
    EXPECT_EQ(index.Find(7, [](std::uint32_t) { return true; }), HashIndex::kNone);  // nothing added yet
    const std::vector<int> keys = {10, 20, 30};
    for (std::uint32_t place = 0; place < keys.size(); ++place) index.Insert(42, place);
    for (std::uint32_t place = 0; place < keys.size(); ++place) {
        const int wanted = keys[place];
        EXPECT_EQ(index.Find(42, [&](std::uint32_t at) { return keys[at] == wanted; }), place);
    }
    EXPECT_EQ(index.Find(42, [](std::uint32_t) { return false; }), HashIndex::kNone);
    // A hash of another key, folded by the slots to the same digest as 42.
    const std::uint64_t sameDigest = (std::uint64_t{1} << 32) | 43;
    index.Insert(sameDigest, 3);
    EXPECT_EQ(index.Find(sameDigest, [](std::uint32_t at) { return at == 3; }), 3U);
    EXPECT_EQ(index.Find(42, [&](std::uint32_t at) { return at < keys.size() && keys[at] == 20; }), 1U);
}

}  // namespace
}  // namespace sheetforge::xl
