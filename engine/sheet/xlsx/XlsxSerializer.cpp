#include "XlsxSerializer.hpp"

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <span>
#include <string_view>

#include "ParallelDeflate.hpp"
#include "BookModel.hpp"
#include "StyleTable.hpp"
#include "XlsxBookXml.hpp"
#include "XlsxRowPlanner.hpp"
#include "XlsxSheetXml.hpp"
#include "XlsxStyles.hpp"
#include "ZipPackage.hpp"

namespace sheetforge::xl {
namespace {

// zlib's level 4 makes the sheet's XML 15 % smaller than level 1 does, within
// 10 % of the default level 6, at 1.5 times the cost of level 1 and half the
// cost of level 6: spread over the workers that costs little.
constexpr int kDeflateLevel = 4;
// A part that may reach this size gets zip64 sizes: its compressed size
// may exceed the uncompressed one a little (stored blocks).
constexpr std::uint64_t kZip64Bytes = 0xFFFFFFFFull - (0xFFFFFFFFull >> 6);
// Merged blocks, hyperlinks and names are rendered this many to a piece.
constexpr std::size_t kEntriesPerPiece = 4096;

// The package being written: every part is deflated on the stream's threads
// and stored raw.
class PackageWriter {
public:
    PackageWriter(const std::string& fileName, const SaveOptions& options)
        : m_zip(fileName),
          m_stream(kDeflateLevel, CompressionThreads(options.maxThreads),
                   [this](std::string_view bytes) { m_zip.WriteDeflated(bytes); }) {}

    // addPieces(stream) gives the part's pieces in order; bound is at least
    // the part's size.
    template <class AddPieces>
    void Part(std::string_view name, AddPieces addPieces, std::uint64_t bound = 0) {
        m_zip.BeginPart(name, kDeflateLevel, bound >= kZip64Bytes);
        addPieces(m_stream);
        const ParallelDeflate::Summary summary = m_stream.Finish();
        m_zip.EndPart(summary.crc, summary.size);
    }

    // A part rendered as one piece.
    void SmallPart(std::string_view name, ParallelDeflate::Render render) {
        Part(name, [&](ParallelDeflate& stream) { stream.Add(std::move(render)); });
    }

    void Close() { m_zip.Close(); }
    ParallelDeflate::Threads Threads() const { return m_stream.ThreadsUsed(); }

private:
    ZipPackage m_zip;  // outlives the stream, whose workers hand it their bytes
    ParallelDeflate m_stream;
};

// Batches of rows go round: the saving thread fills one, a worker renders
// it, and it comes back here when its piece lets go of it. Their buffers
// stay allocated and warm; fresh memory for every batch would cost the
// saving thread as much as planning the rows.
class BatchPool {
public:
    // A batch for the planner, handed back to the pool when the last holder
    // lets go of it.
    std::shared_ptr<RowBatch> Take() {
        std::unique_ptr<RowBatch> batch;
        {
            std::lock_guard lock(m_mutex);
            if (!m_spare.empty()) {
                batch = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (!batch) batch = std::make_unique<RowBatch>();
        return {batch.release(), [this](RowBatch* back) { Give(std::unique_ptr<RowBatch>(back)); }};
    }

private:
    void Give(std::unique_ptr<RowBatch> batch) {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(batch));
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<RowBatch>> m_spare;
};

// Adds pieces rendering entries [0, total) in slices: render(text, first, size).
template <class Render>
void AddSlices(ParallelDeflate& stream, std::size_t total, Render render) {
    for (std::size_t first = 0; first < total; first += kEntriesPerPiece) {
        const std::size_t size = std::min(kEntriesPerPiece, total - first);
        stream.Add([render, first, size](std::string& text) { render(text, first, size); });
    }
}

std::size_t FileLinks(std::span<const Hyperlink> links) {
    return static_cast<std::size_t>(
        std::count_if(links.begin(), links.end(), [](const Hyperlink& link) { return !link.address.empty(); }));
}

// Hyperlinks and their relationships are sliced alike: render(text, slice,
// first, fileLinksBefore).
template <class Render>
void AddLinkSlices(ParallelDeflate& stream, std::span<const Hyperlink> links, Render render) {
    std::size_t fileLinksBefore = 0;
    for (std::size_t first = 0; first < links.size(); first += kEntriesPerPiece) {
        const std::span<const Hyperlink> slice = links.subspan(first, std::min(kEntriesPerPiece, links.size() - first));
        stream.Add([render, slice, first, fileLinksBefore](std::string& text) {
            render(text, slice, first, fileLinksBefore);
        });
        fileLinksBefore += FileLinks(slice);
    }
}

// The rows are planned here, on the saving thread, a batch per piece; the
// workers render and compress them. The observer hears of every batch.
void AddSheetPieces(ParallelDeflate& stream, BatchPool& batches, XlsxRowPlanner& planner, const SheetModel& model,
                    bool selected, const std::function<void(long, long)>& onRowsSaved) {
    const PageSettings& page = model.Page();
    stream.Add([outline = planner.Outline(), &page, selected](std::string& text) {
        AppendSheetHead(text, outline, page, selected);
    });
    while (!planner.Done()) {
        std::shared_ptr<RowBatch> batch;
        // A batch's memory is a piece's too: short of it, fewer workers go on.
        stream.WithMemory([&] {
            batch = batches.Take();
            planner.PlanNext(*batch);
        });
        const long lastRow = batch->lastRow;
        stream.Add([batch = std::move(batch)](std::string& text) {
            text.reserve(batch->cells.size() * 64 + batch->rows.size() * 32);
            AppendRows(text, *batch);
        });
        if (onRowsSaved) onRowsSaved(lastRow, model.LastRow());
    }
    stream.Add(AppendSheetDataEnd);
    const std::span<const MergedBlock> merges(model.Merges());
    AddSlices(stream, merges.size(), [merges](std::string& text, std::size_t first, std::size_t size) {
        AppendMerges(text, merges.subspan(first, size), first, merges.size());
    });
    const std::span<const Hyperlink> links(model.Hyperlinks());
    AddLinkSlices(stream, links,
                  [total = links.size()](std::string& text, std::span<const Hyperlink> slice, std::size_t first,
                                         std::size_t before) { AppendHyperlinks(text, slice, first, total, before); });
    stream.Add([&page](std::string& text) { AppendSheetTail(text, page); });
}

void AddSheetRelationshipPieces(ParallelDeflate& stream, std::span<const Hyperlink> links) {
    AddLinkSlices(
        stream, links,
        [total = links.size()](std::string& text, std::span<const Hyperlink> slice, std::size_t first,
                               std::size_t before) { AppendSheetRelationships(text, slice, first, total, before); });
}

void AddWorkbookPieces(ParallelDeflate& stream, const BookModel& book) {
    const bool hasNames =
        std::any_of(book.sheets.begin(), book.sheets.end(), [](const auto& sheet) { return HasDefinedNames(*sheet); });
    stream.Add([&book, hasNames](std::string& text) { AppendWorkbookHead(text, book, hasNames); });
    for (std::size_t sheet = 0; sheet < book.sheets.size(); ++sheet) {
        const SheetModel& model = *book.sheets[sheet];
        const std::span<const DefinedName> names(model.Names());
        AddSlices(stream, names.size(), [names, sheet, &model](std::string& text, std::size_t first, std::size_t size) {
            AppendDefinedNames(text, names.subspan(first, size), sheet, model.Name());
        });
        stream.Add([&model, sheet](std::string& text) { AppendPrintNames(text, model.Page(), sheet, model.Name()); });
    }
    stream.Add([hasNames](std::string& text) { AppendWorkbookTail(text, hasNames); });
}

std::string SheetPartName(std::size_t sheet, std::string_view folder) {
    return "xl/worksheets/" + std::string(folder) + "sheet" + std::to_string(sheet + 1) + ".xml" +
           (folder.empty() ? "" : ".rels");
}

}  // namespace

XlsxSaveThreads WriteXlsx(const BookModel& book, const std::string& fileName, const SaveOptions& options) {
    BatchPool batches;  // outlives the pieces that hold its batches
    PackageWriter package(fileName, options);
    const std::size_t sheets = book.sheets.size();
    package.SmallPart("[Content_Types].xml", [sheets](std::string& text) { AppendContentTypes(text, sheets); });
    package.SmallPart("_rels/.rels", AppendPackageRelationships);
    package.SmallPart("docProps/app.xml", [&book](std::string& text) { AppendAppProperties(text, book); });
    package.SmallPart("docProps/core.xml",
                      [now = std::time(nullptr)](std::string& text) { AppendCoreProperties(text, now); });
    StyleTable styles;
    std::vector<std::uint64_t> sheetBounds;
    std::unique_ptr<XlsxRowPlanner> firstPlanner;
    package.Part("xl/workbook.xml", [&](ParallelDeflate& stream) {
        AddWorkbookPieces(stream, book);
        // Both walk every row of a sheet: done while the workers compress
        // the workbook part, not while they wait for the first rows.
        for (const auto& model : book.sheets) sheetBounds.push_back(SheetPartBound(*model));
        if (sheets > 0) firstPlanner = std::make_unique<XlsxRowPlanner>(*book.sheets.front(), styles);
    });
    package.SmallPart("xl/_rels/workbook.xml.rels",
                      [sheets](std::string& text) { AppendWorkbookRelationships(text, sheets); });
    for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
        const SheetModel& model = *book.sheets[sheet];
        const std::unique_ptr<XlsxRowPlanner> planner =
            sheet == 0 ? std::move(firstPlanner) : std::make_unique<XlsxRowPlanner>(model, styles);
        package.Part(
            SheetPartName(sheet, ""),
            [&](ParallelDeflate& stream) {
                AddSheetPieces(stream, batches, *planner, model, sheet == 0, book.onRowsSaved);
            },
            sheetBounds[sheet]);
        if (FileLinks(model.Hyperlinks()) > 0) {
            package.Part(
                SheetPartName(sheet, "_rels/"),
                [&](ParallelDeflate& stream) { AddSheetRelationshipPieces(stream, model.Hyperlinks()); },
                SheetRelationshipsBound(model));
        }
    }
    // Last: the sheets numbered the styles.
    package.SmallPart("xl/styles.xml", [&styles](std::string& text) { AppendStylesPart(text, styles.Formats()); });
    package.Close();
    ParallelDeflate::Threads threads = package.Threads();
    return {threads.asked, threads.fewest, std::move(threads.whyFewer)};
}

}  // namespace sheetforge::xl
