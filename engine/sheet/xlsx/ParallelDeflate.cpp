#include "ParallelDeflate.hpp"

#include "Crc32.hpp"

#include <pthread.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "RuntimeError.hpp"

namespace sheetforge::xl {
namespace {

// Deflate looks back at most this far: the text a piece is primed with.
constexpr std::size_t kWindowBytes = 32 * 1024;
// Pieces in flight per worker, and beyond those: pieces are handed over in
// order, so the oldest one, when slower than the rest (a piece of long
// texts, a worker the machine gave to another process for a while), holds
// up every piece after it. With one piece per worker the others stood idle
// a quarter of their time on 7 processors; with two, a tenth. Waiting pieces
// keep only their tails: the memory follows the workers, not the entry.
constexpr std::size_t kPiecesPerWorker = 2;
constexpr std::size_t kSparePieces = 2;
// The XML of a workbook deflates to well under a quarter: the output starts
// that large and grows only for a piece that does not.
constexpr std::size_t kExpectedRatio = 4;

bool IsOutOfMemory(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void ZlibFailed(int code) {
    if (code == Z_MEM_ERROR) throw std::bad_alloc();
    automation::Raise(automation::kSpreadsheetFailed, std::string("compressing the workbook failed: ") + zError(code));
}

}  // namespace

unsigned CompressionThreads(unsigned cap) {
    // hardware_concurrency counts every processor of the machine, also those
    // a CPU affinity (taskset, a container) keeps this process off.
    unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        processors = std::min(processors, static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed))));
    }
    unsigned threads = processors > 2 ? processors - 1 : processors;
    if (cap > 0) threads = std::min(threads, cap);
    return threads;
}

// One worker's zlib stream, reset for every piece.
class ParallelDeflate::Deflater {
public:
    explicit Deflater(int level) {
        const int code = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (code != Z_OK) ZlibFailed(code);
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses into out, which keeps its size from piece to piece (growing
    // it zeroes it first); returns the bytes written.
    std::size_t Compress(std::string_view input, std::string_view before, bool last, std::string& out) {
        if (input.size() > UINT32_MAX / 2)
            automation::Raise(automation::kSpreadsheetFailed, "a piece of the workbook is too large");
        Check(deflateReset(&m_stream));
        if (!input.empty() && !before.empty()) {
            const std::string_view window = before.substr(before.size() - std::min(before.size(), kWindowBytes));
            Check(deflateSetDictionary(&m_stream, Bytes(window.data()), static_cast<uInt>(window.size())));
        }
        m_stream.next_in = Bytes(input.data());
        m_stream.avail_in = static_cast<uInt>(input.size());
        const std::size_t expected = input.size() / kExpectedRatio + 64;
        if (out.size() < expected) out.resize(expected);
        std::size_t used = 0;
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            m_stream.avail_out = static_cast<uInt>(out.size() - used);
            const int code = deflate(&m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
            used = out.size() - m_stream.avail_out;
            if (code == Z_STREAM_END) break;
            if (code != Z_OK && code != Z_BUF_ERROR) ZlibFailed(code);
            // A flush is complete once it leaves room in the buffer.
            if (!last && m_stream.avail_out > 0) break;
            if (m_stream.avail_out > 0) ZlibFailed(Z_BUF_ERROR);
            out.resize(out.size() * 2 + 64);
        }
        return used;
    }

private:
    static Bytef* Bytes(const char* data) { return reinterpret_cast<Bytef*>(const_cast<char*>(data)); }
    static void Check(int code) {
        if (code != Z_OK) ZlibFailed(code);
    }

    z_stream m_stream{};
};

ParallelDeflate::ParallelDeflate(int level, unsigned threads, Sink sink)
    : m_level(level), m_sink(std::move(sink)), m_threadsAsked(std::max(1u, threads)) {
    StartWorkers(m_threadsAsked);
}

ParallelDeflate::~ParallelDeflate() { StopWorkers(); }

// As many workers as can be started, up to count; with none the calling
// thread compresses each piece as it is queued.
void ParallelDeflate::StartWorkers(unsigned count) {
    m_stop = false;
    for (unsigned i = 0; i < count; ++i) {
        try {
            m_workers.emplace_back([this] { Work(); });
        } catch (const std::system_error& error) {
            NoteFewerThreads(std::string("a thread could not be started (") + error.what() + ")");
            break;
        } catch (const std::bad_alloc&) {
            NoteFewerThreads("a thread could not be started (out of memory)");
            break;
        }
    }
    const auto started = static_cast<unsigned>(m_workers.size());
    std::lock_guard lock(m_mutex);
    m_inline = started == 0;
    m_window = kPiecesPerWorker * std::max(1u, started) + kSparePieces;
    m_fewestThreads = std::min(m_fewestThreads, started);
}

void ParallelDeflate::NoteFewerThreads(const std::string& why) {
    if (m_whyFewerThreads.find(why) != std::string::npos) return;
    if (!m_whyFewerThreads.empty()) m_whyFewerThreads += "; ";
    m_whyFewerThreads += why;
}

// A worker ran out of memory on a piece: half the workers go on (none: the
// calling thread alone), and every piece not yet handed over is made again,
// from its render function, with the memory the others gave back.
void ParallelDeflate::Shrink() {
    const auto count = static_cast<unsigned>(m_workers.size() / 2);
    StopWorkers();
    m_workers.clear();
    NoteFewerThreads("memory for a piece of the workbook could not be had");
    {
        std::lock_guard lock(m_mutex);
        m_shrink = false;
        m_taken = 0;
        for (Piece& piece : m_pieces) {
            std::string().swap(piece.tail->bytes);
            piece.tail->ready = false;
            std::string().swap(piece.compressed);
            piece.done = false;
            piece.failure = nullptr;
        }
        m_spareBuffers.clear();
        m_spareTexts.clear();
        for (Tail* tail : m_spareTails) std::string().swap(tail->bytes);
    }
    StartWorkers(count);
}

// With no workers: the calling thread compresses what is queued, in order.
void ParallelDeflate::RunInline() {
    for (;;) {
        Piece* piece = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_failure) std::rethrow_exception(m_failure);
            if (m_taken == m_pieces.size()) return;
            piece = &m_pieces[m_taken++];
        }
        try {
            if (!m_ownDeflater) m_ownDeflater = std::make_unique<Deflater>(m_level);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            std::rethrow_exception(m_failure);
        }
        Process(*piece, *m_ownDeflater);
    }
}

// Waits, with the lock held, until ready() holds or a failure came; shrinks
// the workers and compresses on the calling thread on the way as needed.
template <class Ready>
void ParallelDeflate::WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
    for (;;) {
        m_pieceDelivered.wait(lock, [&] { return m_failure || m_shrink || ready(); });
        if (m_failure) std::rethrow_exception(m_failure);
        if (!m_shrink) return;
        lock.unlock();
        Shrink();
        if (m_inline) RunInline();
        lock.lock();
    }
}

ParallelDeflate::Threads ParallelDeflate::ThreadsUsed() const {
    std::lock_guard lock(m_mutex);
    return {m_threadsAsked, m_fewestThreads, m_whyFewerThreads};
}

void ParallelDeflate::StopWorkers() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_pieceQueued.notify_all();
    m_textRendered.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) worker.join();
    }
}

void ParallelDeflate::Add(Render render) { Submit(std::move(render), false); }

void ParallelDeflate::WithMemory(const std::function<void()>& step) {
    for (;;) {
        try {
            step();
            return;
        } catch (const std::bad_alloc&) {
            if (m_workers.empty()) throw;
        }
        Shrink();
        if (m_inline) RunInline();
    }
}

ParallelDeflate::Summary ParallelDeflate::Finish() {
    Submit([](std::string&) {}, true);
    std::unique_lock lock(m_mutex);
    WaitUntil(lock, [&] { return m_pieces.empty() && !m_delivering; });
    // The next stream starts afresh: nothing primes its first piece.
    Recycle(std::exchange(m_deliveredTail, nullptr));
    m_lastTail = nullptr;
    return std::exchange(m_summary, {});
}

ParallelDeflate::Tail* ParallelDeflate::SpareTail() {
    if (m_spareTails.empty()) {
        m_tails.push_back(std::make_unique<Tail>());
        return m_tails.back().get();
    }
    Tail* tail = m_spareTails.back();
    m_spareTails.pop_back();
    tail->bytes.clear();
    tail->ready = false;
    return tail;
}

void ParallelDeflate::Recycle(Tail* tail) {
    if (tail) m_spareTails.push_back(tail);
}

// With the lock held: a buffer for a piece's text, empty, warm from an
// earlier piece when there is one.
std::string ParallelDeflate::SpareText() {
    if (m_spareTexts.empty()) return {};
    std::string text = std::move(m_spareTexts.back());
    m_spareTexts.pop_back();
    text.clear();
    return text;
}

// A buffer that cannot be kept (out of memory) is freed instead.
void ParallelDeflate::RecycleText(std::string text) {
    try {
        m_spareTexts.push_back(std::move(text));
    } catch (const std::bad_alloc&) {
    }
}

void ParallelDeflate::Submit(Render render, bool last) {
    bool runInline = false;
    {
        std::unique_lock lock(m_mutex);
        WaitUntil(lock, [&] { return m_pieces.size() < m_window; });
        Piece& piece = m_pieces.emplace_back();
        piece.render = std::move(render);
        piece.tail = SpareTail();
        piece.before = std::exchange(m_lastTail, piece.tail);
        piece.last = last;
        if (!m_spareBuffers.empty()) {
            piece.compressed = std::move(m_spareBuffers.back());
            m_spareBuffers.pop_back();
        }
        runInline = m_inline;
    }
    if (runInline) {
        RunInline();
    } else {
        m_pieceQueued.notify_one();
    }
}

void ParallelDeflate::DeliverFinished(std::unique_lock<std::mutex>& lock) {
    if (m_delivering) return;
    m_delivering = true;
    while (!m_stop && !m_failure && !m_shrink && !m_pieces.empty() && m_pieces.front().done) {
        // Out of memory with workers: the pieces are made again with fewer.
        if (!m_inline && m_pieces.front().failure && IsOutOfMemory(m_pieces.front().failure)) {
            m_shrink = true;
            break;
        }
        Piece piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        --m_taken;
        lock.unlock();
        std::exception_ptr failure = piece.failure;
        if (!failure) {
            try {
                m_sink(std::string_view(piece.compressed.data(), piece.compressedSize));
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure) {
            m_failure = failure;
            break;
        }
        m_summary.crc =
            static_cast<std::uint32_t>(crc32_combine(m_summary.crc, piece.crc, static_cast<z_off_t>(piece.size)));
        m_summary.size += piece.size;
        // This piece is done, so the tail before it is no longer read.
        Recycle(std::exchange(m_deliveredTail, piece.tail));
        m_spareBuffers.push_back(std::move(piece.compressed));
    }
    m_delivering = false;
    m_pieceDelivered.notify_all();
}

void ParallelDeflate::Work() {
    pthread_setname_np(pthread_self(), "sf-deflate");  // how tools list the workers
    std::exception_ptr startFailure;
    std::unique_ptr<Deflater> deflater;
    try {
        deflater = std::make_unique<Deflater>(m_level);
    } catch (...) {
        startFailure = std::current_exception();
    }
    for (;;) {
        Piece* piece = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_pieceQueued.wait(lock, [&] { return m_stop || m_taken < m_pieces.size(); });
            if (m_stop) return;
            piece = &m_pieces[m_taken++];  // deque elements stay put while others come and go
            if (startFailure) {
                piece->failure = startFailure;
                piece->tail->ready = piece->done = true;
                m_textRendered.notify_all();
                DeliverFinished(lock);
                continue;
            }
        }
        Process(*piece, *deflater);
    }
}

// Renders the piece, keeps its tail, waits until the piece before it is
// rendered (its tail primes this one), compresses, gives the text back and
// hands over what is finished.
void ParallelDeflate::Process(Piece& piece, Deflater& deflater) {
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        text = SpareText();
    }
    Tail& tail = *piece.tail;
    try {
        piece.render(text);
        piece.size = text.size();
        piece.crc = Crc32(0, text);
        const std::size_t tailBytes = std::min(text.size(), kWindowBytes);
        tail.bytes.assign(text, text.size() - tailBytes, tailBytes);
    } catch (...) {
        piece.failure = std::current_exception();
    }
    {
        std::unique_lock lock(m_mutex);
        tail.ready = true;
        m_textRendered.notify_all();
        m_textRendered.wait(lock, [&] { return m_stop || !piece.before || piece.before->ready; });
        if (m_stop) return;
    }
    if (!piece.failure) {
        try {
            piece.compressedSize =
                deflater.Compress(text, piece.before ? std::string_view(piece.before->bytes) : std::string_view(),
                                  piece.last, piece.compressed);
        } catch (...) {
            piece.failure = std::current_exception();
        }
    }
    std::unique_lock lock(m_mutex);
    RecycleText(std::move(text));
    piece.done = true;  // from here on the piece may be handed over and gone
    DeliverFinished(lock);
}

}  // namespace sheetforge::xl
