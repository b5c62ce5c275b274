// The ORDER lists keep the order of the exchange sort they have always used,
// ties included, now computed without its quadratic cost. Checked against a
// direct exchange sort on random lists of every shape.
#include "ExchangeOrder.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace sheetforge {
namespace {

// The exchange sort exactly as the lists were always sorted: for each i,
// every later j with a strictly smaller key is swapped with i.
std::vector<std::size_t> DirectExchangeSort(std::vector<long> keys) {
    std::vector<std::size_t> index(keys.size());
    std::iota(index.begin(), index.end(), std::size_t{0});
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(index[i], index[j]);
            }
    return index;
}

TEST(ExchangeOrder, SmallCases) {
    struct Case {
        std::vector<long> keys;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {{}, {}},
        {{7}, {0}},
        {{2, 2, 1}, {2, 1, 0}},
        {{3, 1, 2}, {1, 2, 0}},
        {{1, 1, 1}, {0, 1, 2}},
        {{5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
        {{-3, 9, -3, 0}, {0, 2, 3, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.order, ExchangeOrder(c.keys));
}

TEST(ExchangeOrder, SameAsTheDirectExchangeSortOnRandomLists) {
    std::mt19937 random(20261221);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 40)(random);
        // Few distinct values give many ties; many give almost none.
        const long spread = std::uniform_int_distribution<long>(1, round % 3 == 0 ? 1000 : 6)(random);
        std::vector<long> keys(length);
        for (long& key : keys) key = std::uniform_int_distribution<long>(-spread, spread)(random);
        ASSERT_EQ(DirectExchangeSort(keys), ExchangeOrder(keys)) << "round " << round;
    }
}

TEST(ExchangeOrder, SameOnLongListsWithRunsAndDescents) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<long> keys;
        while (keys.size() < 3000) {
            // Descending runs make the exchange sort move the most entries.
            const long start = std::uniform_int_distribution<long>(0, 50)(random);
            for (long k = start; k >= 0 && keys.size() < 3000; k -= 1 + round % 3) keys.push_back(k);
        }
        ASSERT_EQ(DirectExchangeSort(keys), ExchangeOrder(keys)) << "round " << round;
    }
}

}  // namespace
}  // namespace sheetforge
