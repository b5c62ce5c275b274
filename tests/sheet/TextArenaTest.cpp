// The cells' text arena: every text comes back as it was added, wherever
// its chunk ended, however long it is, and a formula's pair stays together.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "TextArena.hpp"

namespace sheetforge::xl {
namespace {

TEST(TextArena, EveryTextComesBackAsAddedAcrossChunksOfEverySize) {
    const std::string kMegabyte(std::size_t{1} << 20, 'x');
    const std::vector<std::string> texts = {
        "", "a", std::string(127, 'b'), std::string(128, 'c'),     // one and two length bytes
        std::string(300000, 'd'), std::string(300000, 'e'),        // together they pass a chunk's end
        std::string(300000, 'f'), std::string(300000, 'g'), "h",  // a chunk started for what no longer fits
        kMegabyte + "i",                                           // longer than a chunk: one of its own
        "after the long one"};
    TextArena arena;
    std::vector<TextArena::Place> places;
    for (const std::string& text : texts) places.push_back(arena.Append(text));
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(arena.At(places[i]), texts[i]) << "text " << i;
    // A view that holds no pointer at all, as an empty record field is.
    EXPECT_EQ(arena.At(arena.Append(std::string_view())), "");
}

TEST(TextArena, APairIsReadBackToBackEvenWhereAChunkWouldEnd) {
    TextArena arena;
    const TextArena::Place filler = arena.Append(std::string((std::size_t{1} << 20) - 10, 'z'));
    const std::pair<std::string, std::string> pair = {"HYPERLINK(\"#ID_1\",\"shown\")", "shown"};
    const TextArena::Place place = arena.AppendPair(pair.first, pair.second);
    const std::string longText(std::size_t{1} << 20, 'l');  // a pair longer than a chunk: one of its own
    const TextArena::Place longPlace = arena.AppendPair(longText, "cached");
    EXPECT_EQ(arena.PairAt(place), (std::pair<std::string_view, std::string_view>(pair.first, pair.second)));
    EXPECT_EQ(arena.PairAt(longPlace), (std::pair<std::string_view, std::string_view>(longText, "cached")));
    EXPECT_EQ(arena.At(filler).size(), (std::size_t{1} << 20) - 10);
}

TEST(TextArena, AShortTextFillsAChunkToItsLastByte) {
    TextArena arena;
    // Three length bytes and the filler leave eight bytes of the chunk.
    const std::string filler((std::size_t{1} << 20) - 11, 'z');
    const std::vector<std::string> texts = {filler, "1234567", "next chunk", std::string(127, 'm')};
    std::vector<TextArena::Place> places;
    for (const std::string& text : texts) places.push_back(arena.Append(text));
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(arena.At(places[i]), texts[i]) << "text " << i;
    EXPECT_EQ(places[1] >> 20, 0U) << "the last bytes of the first chunk";
    EXPECT_EQ(places[2], 1U << 20) << "the start of the second chunk";
}

}  // namespace
}  // namespace sheetforge::xl
