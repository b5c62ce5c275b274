// The zip CRC of the parts: the same number as zlib's for every length,
// alignment and starting CRC (the folded path takes 64 bytes and more).
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <string_view>

#include "Crc32.hpp"

namespace sheetforge::xl {
namespace {

std::uint32_t ZlibCrc(std::uint32_t crc, std::string_view bytes) {
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

TEST(Crc32, AgreesWithZlibForEveryLengthAlignmentAndStart) {
    std::mt19937 random(22);
    std::string bytes(70000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (std::uint32_t start : {0u, 0xFFFFFFFFu, 0x1234ABCDu}) {
        for (std::size_t offset : {0u, 1u, 7u}) {
            for (std::size_t size = 0; size <= 300; ++size) {
                const std::string_view piece(bytes.data() + offset, size);
                ASSERT_EQ(Crc32(start, piece), ZlibCrc(start, piece)) << size << " bytes at " << offset;
            }
            for (std::size_t size : {4095u, 4096u, 65536u, 69993u}) {
                const std::string_view piece(bytes.data() + offset, size);
                ASSERT_EQ(Crc32(start, piece), ZlibCrc(start, piece)) << size << " bytes at " << offset;
            }
        }
    }
}

TEST(Crc32, PartsCombineToTheWhole) {
    const std::string text(1000, 'x');
    const std::string_view all(text);
    EXPECT_EQ(Crc32(Crc32(0, all.substr(0, 333)), all.substr(333)), ZlibCrc(0, all));
    EXPECT_EQ(Crc32(0, "123456789"), 0xCBF43926u);  // the check value of the zip CRC
}

}  // namespace
}  // namespace sheetforge::xl
