// The raw deflate stream of one zip entry, made on several threads.
//
// The entry is given as pieces, in order, each as a function that renders
// the piece's text. Workers render the pieces and compress each one on its
// own, primed with the (up to) 32 KB of text before it and ended with a sync
// flush; the last piece ends the stream. The compressed pieces, joined in
// order, are one valid deflate stream; its CRC is combined from the pieces'.
// The worker that finishes the oldest piece hands it (and the finished ones
// after it) to the sink, one worker at a time, so the calling thread only
// queues pieces; it waits while two pieces per worker are in flight:
// memory stays the same however long the entry is.
//
//     ParallelDeflate stream(1, CompressionThreads(), [&](std::string_view bytes) { zip.WriteDeflated(bytes); });
//     stream.Add([](std::string& text) { text += "<sheetData>"; });
//     ParallelDeflate::Summary summary = stream.Finish();
//
// Fewer threads than asked for do the work when no more can be started
// (std::system_error from std::thread), down to the calling thread alone. A
// worker running out of memory (std::bad_alloc, zlib's included) halves the
// workers and the pieces not yet handed over are made again; the compressed
// bytes do not depend on the threads. ThreadsUsed tells how it went.
//
// A failure of a render function, of zlib or of the sink is rethrown by the
// next Add or Finish, and by every one after it; running out of memory on the
// calling thread alone raises std::bad_alloc. Render functions may be called
// more than once for a piece, and are kept until it is handed over.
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

// How many threads compress a save: the processors this process may run on
// but one, which the saving thread keeps to work out the rows (all of them
// when there are no more than two), and at most cap when cap is not 0.
unsigned CompressionThreads(unsigned cap = 0);

class ParallelDeflate {
public:
    using Render = std::function<void(std::string& text)>;
    using Sink = std::function<void(std::string_view compressed)>;

    struct Summary {
        std::uint32_t crc = 0;   // of the uncompressed entry
        std::uint64_t size = 0;  // uncompressed bytes
    };
    struct Threads {
        unsigned asked = 0;
        unsigned fewest = 0;   // the fewest workers at any time; 0: the calling thread alone
        std::string whyFewer;  // "" when all that were asked for ran throughout
    };

    ParallelDeflate(int level, unsigned threads, Sink sink);
    // Stops the workers; pieces not yet handed to the sink are dropped.
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    // Queues the next piece, waiting while the pipeline is full.
    void Add(Render render);
    // Runs step, which takes memory on the calling thread for the next piece;
    // when that memory cannot be had while workers run, half of them go and
    // step runs again. step must leave nothing changed when it throws.
    void WithMemory(const std::function<void()>& step);
    // Ends the stream and waits until the sink has every piece; the next Add
    // starts a new stream.
    Summary Finish();
    Threads ThreadsUsed() const;

private:
    // The end of a piece's text (its last 32 KB), which primes the
    // compression of the piece after it. A piece's whole text lives only
    // while the piece is rendered and compressed: the pieces waiting to be
    // handed over keep no more than their tails. Tails, texts and compressed
    // buffers are reused from piece to piece: no large allocation per piece.
    struct Tail {
        std::string bytes;
        bool ready = false;
    };
    class Deflater;
    struct Piece {
        Render render;
        Tail* tail = nullptr;
        Tail* before = nullptr;  // null for a stream's first piece
        bool last = false;
        std::string compressed;  // its first compressedSize bytes
        std::size_t compressedSize = 0;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        bool done = false;
        std::exception_ptr failure;
    };

    void StartWorkers(unsigned count);
    void StopWorkers();
    void NoteFewerThreads(const std::string& why);
    void Shrink();
    void RunInline();
    template <class Ready>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready);
    void Submit(Render render, bool last);
    void Work();
    void Process(Piece& piece, Deflater& deflater);
    // With the lock held: hands the finished pieces at the front to the sink,
    // unless another worker is at it already.
    void DeliverFinished(std::unique_lock<std::mutex>& lock);
    Tail* SpareTail();
    void Recycle(Tail* tail);
    std::string SpareText();
    void RecycleText(std::string text);

    int m_level;
    Sink m_sink;
    unsigned m_threadsAsked;
    std::unique_ptr<Deflater> m_ownDeflater;  // the calling thread's, when it works alone
    // Changed by the calling thread only, while no worker runs.
    std::vector<std::thread> m_workers;
    std::string m_whyFewerThreads;
    mutable std::mutex m_mutex;  // guards everything below
    std::size_t m_window = 0;
    bool m_inline = false;  // no workers: the calling thread compresses
    bool m_shrink = false;  // the oldest piece ran out of memory on a worker
    unsigned m_fewestThreads = UINT32_MAX;
    std::condition_variable m_pieceQueued;     // workers wait for a piece
    std::condition_variable m_textRendered;    // workers wait for the tail before theirs
    std::condition_variable m_pieceDelivered;  // the caller waits for room, or the end
    std::deque<Piece> m_pieces;                // queued and not yet handed over, oldest first
    std::size_t m_taken = 0;                   // pieces at the front that a worker took
    bool m_delivering = false;                 // a worker is handing pieces to the sink
    std::exception_ptr m_failure;              // the first one; nothing is handed over after it
    bool m_stop = false;
    std::vector<std::unique_ptr<Tail>> m_tails;
    std::vector<Tail*> m_spareTails;
    std::vector<std::string> m_spareTexts;
    std::vector<std::string> m_spareBuffers;
    Tail* m_lastTail = nullptr;       // of the piece queued last
    Tail* m_deliveredTail = nullptr;  // of the piece handed over last; the piece after it still reads it
    Summary m_summary;
};

}  // namespace sheetforge::xl
