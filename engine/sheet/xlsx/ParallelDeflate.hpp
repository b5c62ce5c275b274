// The raw deflate stream of one zip entry, made on several threads.
//
// The entry is given as pieces, in order, each as a function that renders
// the piece's text. Workers render the pieces and compress each one on its
// own, primed with the (up to) 32 KB of text before it and ended with a sync
// flush; the last piece ends the stream. The compressed pieces, joined in
// order, are one valid deflate stream; its CRC is combined from the pieces'.
// The calling thread hands the compressed pieces to the sink in order, and
// waits while a few pieces per worker are in flight: memory stays the same
// however long the entry is.
//
//     ParallelDeflate stream(1, SaveThreads(), [&](std::string_view bytes) { zip.WriteRaw(bytes); });
//     stream.Add([](std::string& text) { text += "<sheetData>"; });
//     ParallelDeflate::Summary summary = stream.Finish();
//
// A failure of a render function or of zlib is rethrown by the Add or Finish
// that hands that piece over; zlib running out of memory raises error 7.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sheetforge::xl {

// How many threads a save compresses on: the processors this process may run
// on, capped by SHEETFORGE_SAVE_THREADS when that holds a positive number.
unsigned SaveThreads();

class ParallelDeflate {
public:
    using Render = std::function<void(std::string& text)>;
    using Sink = std::function<void(std::string_view compressed)>;

    struct Summary {
        std::uint32_t crc = 0;   // of the uncompressed entry
        std::uint64_t size = 0;  // uncompressed bytes
    };

    ParallelDeflate(int level, unsigned threads, Sink sink);
    // Stops the workers; pieces not yet handed to the sink are dropped.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Queues the next piece; first hands the finished pieces to the sink,
    // waiting while the pipeline is full.
    void Add(Render render);
    // Ends the stream and hands every remaining piece to the sink; the next
    // Add starts a new stream.
    Summary Finish();

private:
    // A piece's text, read by the piece after it too, whose compression it
    // primes. Texts and compressed buffers are reused from piece to piece:
    // no large allocation per piece.
    struct Text {
        std::string bytes;
        bool ready = false;
    };
    class Deflater;
    struct Piece {
        Render render;
        Text* text = nullptr;
        Text* before = nullptr;  // null for a stream's first piece
        bool last = false;
        std::string compressed;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        bool done = false;
        std::exception_ptr failure;
    };

    void StopWorkers();
    void Submit(Render render, bool last);
    // Hands the finished pieces at the front to the sink until fewer than
    // `limit` pieces are in flight.
    void HandOverUntilFewerThan(std::size_t limit);
    void Deliver(Piece& piece);
    Text* SpareText();
    void Recycle(Text* text);
    void Work();
    void Process(Piece& piece, Deflater& deflater);

    int m_level;
    Sink m_sink;
    std::size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_pieceQueued;    // workers wait for a piece
    std::condition_variable m_textRendered;  // workers wait for the text before theirs
    std::condition_variable m_pieceDone;     // the caller waits for the oldest piece
    std::deque<Piece> m_pieces;  // in flight, oldest first
    std::size_t m_taken = 0;     // pieces at the front that a worker took
    bool m_stop = false;
    // Only the calling thread touches these.
    std::vector<std::unique_ptr<Text>> m_texts;
    std::vector<Text*> m_spareTexts;
    std::vector<std::string> m_spareBuffers;
    Text* m_lastText = nullptr;       // of the piece queued last
    Text* m_deliveredText = nullptr;  // of the piece handed over last; the piece after it still reads it
    Summary m_summary;
    std::vector<std::thread> m_workers;
};

}  // namespace sheetforge::xl
