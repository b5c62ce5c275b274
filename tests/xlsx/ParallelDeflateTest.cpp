// The parallel deflate stream: pieces of any size, on any number of
// threads, join into one raw deflate stream that zlib inflates to the pieces'
// text, with the CRC of the whole; failures reach the caller.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ParallelDeflate.hpp"

namespace sheetforge::xl {
namespace {

// Text alike enough that deflate reaches back into the piece before.
std::string PieceText(std::size_t size, int seed) {
    std::string text;
    text.reserve(size);
    for (int row = seed; text.size() < size; ++row) {
        text += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" s=\"3\"><v>" +
                std::to_string(row * 7919 % 1000) + "</v></c></row>";
    }
    text.resize(size);
    return text;
}

std::string Inflate(const std::string& compressed) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    std::string out;
    std::vector<char> buffer(1 << 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int code = Z_OK;
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        code = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - stream.avail_out);
    }
    EXPECT_EQ(code, Z_STREAM_END) << "the stream does not end where its bytes end";
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the end of the stream";
    inflateEnd(&stream);
    return out;
}

std::uint32_t Crc(const std::string& text) {
    return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

// Piece sizes around the 32 KB window: empty, smaller than it, larger.
const std::vector<std::size_t> kPieceSizes = {0, 1, 700, 32767, 32768, 40000, 0, 5, 250000, 3, 65536, 100};

TEST(ParallelDeflate, PiecesJoinIntoOneStreamOfTheirText) {
    for (unsigned threads : {1u, 2u, 7u}) {
        for (int level : {1, 4, 9}) {
            std::string compressed;
            ParallelDeflate stream(level, threads, [&](std::string_view bytes) { compressed += bytes; });
            std::string whole;
            for (std::size_t i = 0; i < kPieceSizes.size(); ++i) {
                const std::string text = PieceText(kPieceSizes[i], static_cast<int>(i * 100));
                whole += text;
                stream.Add([text](std::string& out) { out += text; });
            }
            const ParallelDeflate::Summary summary = stream.Finish();
            EXPECT_EQ(Inflate(compressed), whole) << threads << " threads, level " << level;
            EXPECT_EQ(summary.size, whole.size());
            EXPECT_EQ(summary.crc, Crc(whole));
            EXPECT_LT(compressed.size(), whole.size() / 4) << "the pieces are primed with the text before them";
        }
    }
}

// A stream that finishes leaves nothing behind: the next one stands alone.
TEST(ParallelDeflate, EachFinishedStreamStandsAlone) {
    std::vector<std::string> streams(3);
    std::size_t current = 0;
    ParallelDeflate stream(6, 3, [&](std::string_view bytes) { streams[current] += bytes; });
    std::vector<std::string> texts;
    for (current = 0; current < streams.size(); ++current) {
        const std::string text = PieceText(50000, 7);  // the same text each time: a tempting match
        texts.push_back(text + text);
        stream.Add([text](std::string& out) { out += text; });
        stream.Add([text](std::string& out) { out += text; });
        EXPECT_EQ(stream.Finish().crc, Crc(texts.back()));
    }
    for (std::size_t i = 0; i < streams.size(); ++i) EXPECT_EQ(Inflate(streams[i]), texts[i]) << "stream " << i;
}

// The sink receives the stream while it is made: a long entry never waits
// in memory as a whole.
TEST(ParallelDeflate, TheSinkReceivesTheStreamAsItIsMade) {
    std::size_t received = 0;
    ParallelDeflate stream(1, 2, [&](std::string_view bytes) { received += bytes.size(); });
    for (int i = 0; i < 64; ++i) {
        stream.Add([i](std::string& out) { out += PieceText(100000, i * 1000); });
    }
    EXPECT_GT(received, 0u) << "nothing was handed over before the end";
    stream.Finish();
}

TEST(ParallelDeflate, AFailingPieceReachesTheCaller) {
    for (unsigned threads : {1u, 4u}) {
        ParallelDeflate stream(1, threads, [](std::string_view) {});
        std::string failure;
        try {
            for (int i = 0; i < 24; ++i) {
                stream.Add([i](std::string& out) {
                    if (i == 3) throw std::runtime_error("render failed");
                    out += PieceText(1000, 0);
                });
            }
            stream.Finish();
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        EXPECT_EQ(failure, "render failed") << threads << " threads";
    }
}

TEST(ParallelDeflate, AFailingSinkReachesTheCaller) {
    ParallelDeflate stream(1, 3, [](std::string_view) { throw std::runtime_error("disk full"); });
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i) stream.Add([](std::string& out) { out += PieceText(1000, 0); });
            stream.Finish();
        },
        std::runtime_error);
}

// A worker out of memory halves the workers, down to the calling thread
// alone; the pieces are made again and the stream is the same, byte for
// byte. Out of memory on the calling thread alone reaches the caller.
TEST(ParallelDeflate, RunningOutOfMemoryGoesOnWithFewerThreads) {
    constexpr int kPieces = 40;
    const auto compress = [](unsigned threads, std::vector<int> failOnce, bool alwaysFail, ParallelDeflate::Threads& used) {
        std::string compressed;
        ParallelDeflate stream(4, threads, [&](std::string_view bytes) { compressed += bytes; });
        std::vector<std::atomic<bool>> failed(kPieces);
        for (int i = 0; i < kPieces; ++i) {
            const bool fails = (alwaysFail && i == 5) || std::find(failOnce.begin(), failOnce.end(), i) != failOnce.end();
            stream.Add([i, fails, alwaysFail, &failed](std::string& out) {
                if (fails && (alwaysFail || !failed[static_cast<std::size_t>(i)].exchange(true))) throw std::bad_alloc();
                out += PieceText(20000, i * 1000);
            });
        }
        stream.Finish();
        used = stream.ThreadsUsed();
        return compressed;
    };
    ParallelDeflate::Threads used;
    const std::string expected = compress(1, {}, false, used);
    EXPECT_EQ(used.fewest, 1u);
    EXPECT_EQ(used.whyFewer, "");

    struct Case {
        unsigned threads;
        std::vector<int> failOnce;
        unsigned fewest;
    };
    const Case cases[] = {{8, {5}, 4}, {2, {3, 20}, 0}, {1, {0}, 0}, {3, {39}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads");
        EXPECT_EQ(compress(c.threads, c.failOnce, false, used), expected);
        EXPECT_EQ(used.asked, c.threads);
        EXPECT_EQ(used.fewest, c.fewest);
        EXPECT_EQ(used.whyFewer, "memory for a piece of the workbook could not be had");
    }
    EXPECT_THROW(compress(4, {}, true, used), std::bad_alloc);
}

// The cap a save is given (the host's setting); how gridmint reads it from
// SHEETFORGE_SAVE_THREADS is tested with gridmint.
TEST(ParallelDeflate, TheThreadSettingCapsTheThreads) {
    const unsigned machine = CompressionThreads();
    EXPECT_GE(machine, 1u);
    EXPECT_EQ(CompressionThreads(0), machine);
    const std::pair<unsigned, unsigned> settings[] = {
        {1u, 1u}, {2u, std::min(2u, machine)}, {100000u, machine}, {0u, machine}};
    for (const auto& [cap, threads] : settings) EXPECT_EQ(CompressionThreads(cap), threads) << cap;
}

}  // namespace
}  // namespace sheetforge::xl
