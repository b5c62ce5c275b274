// Reads generated item exports of 2,000 and 20,000 items and prints the
// reading time per item and the ratio of the two. Each export is a
// collection of structures five levels deep; every item has a part-list
// line with designators and a local alternate, two manufacturers with tied
// vendors, a vendor of its own and linked documents with files.
//
//     reader_bench            # exits 1 when 10x the items take over 11x the time
#include "ExportReader.hpp"
#include "RunState.hpp"
#include "Records.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sf = sheetforge;

namespace {

// Levels run from 0 to 4. With three children per item, a full structure holds 1 + 3 + 9 + 27 + 81
// = 121 items.
constexpr int kDepth = 5;
constexpr int kFanOut = 3;
// Each size is read this many times and the fastest run counts, which filters out interruptions by
// other work on the machine.
constexpr int kRepeats = 7;

// Builds one export in memory by recursion. The budget is shared by all levels, so the last
// structure is cut short where the items run out: 2,000 items make 16 full structures of 121 and
// one of 64. An object serves for one export, because Write uses up the budget and gives the text
// away.
class ExportWriter {
public:
    explicit ExportWriter(long itemsNumber) : m_budget(itemsNumber) {}

    std::string Write() {
        m_xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root_Element>\n";
        while (m_budget > 0) Item(0);
        m_xml += "</Root_Element>\n";
        // The text is a member, so without the move it would be copied on return.
        return std::move(m_xml);
    }

    // Meaningful after Write; before that it is 0.
    long Written() const { return m_serial; }

private:
    // Writes one item with all that hangs on it, then its children nested inside its own element.
    // The number is taken before the recursion, so items are numbered in document order.
    void Item(int level) {
        const long n = m_serial++;
        // Paid before the children are written, so that their loop sees what is really left.
        --m_budget;
        const std::string id = "P-" + std::to_string(n);
        m_xml += "<Part Number=\"" + id + "\" Rev=\"" + std::to_string(n % 7) + "\" Title=\"Part number " +
                 std::to_string(n) + "\" Material=\"Steel\" Finish=\"Zinc\" Weight=\"" + std::to_string(n % 97) +
                 " g\" Unit=\"pc\" Lifecycle=\"Released\" Category=\"Mechanical\" Owner=\"eng\">\n";
        // Keys come from a pool of 50 and recur across items: item 49 gets MK-49 and MK-0. The
        // vendor repeats the key in MnfRef, which ties it to the manufacturer just written.
        for (int m = 0; m < 2; ++m) {
            const std::string key = "MK-" + std::to_string((n + m) % 50);
            m_xml += "<PartMaker MnfKey=\"" + key + "\" Country=\"DE\" Status=\"Approved\"><Maker Code=\"" + key +
                     "\" Name=\"Maker " + key + "\"/></PartMaker>\n";
            m_xml += "<PartVendor MnfRef=\"" + key + "\" PartNo=\"" + id + "-" + std::to_string(m) +
                     "\" LeadTime=\"14\" Price=\"1.20\"><Vendor Code=\"V" + std::to_string(m) +
                     "\" Name=\"Vendor\"/><Tie/></PartVendor>\n";
        }
        // This vendor has no MnfRef and so belongs to none of the manufacturers.
        m_xml +=
            "<PartVendor PartNo=\"" + id + "-own\" LeadTime=\"3\"><Vendor Code=\"VX\" Name=\"Own\"/></PartVendor>\n";
        // Even items get one document, odd ones two, each with two files.
        for (int d = 0; d < 1 + static_cast<int>(n % 2); ++d) {
            m_xml += "<PartDoc><Doc Number=\"D-" + std::to_string(n) + "-" + std::to_string(d) +
                     "\" Rev=\"A\" Title=\"Drawing\" DocType=\"DWG\" Status=\"Released\">";
            for (int f = 0; f < 2; ++f)
                m_xml += "<DocFile><File FileName=\"d" + std::to_string(n) + "_" + std::to_string(f) +
                         ".pdf\" Format=\"PDF\" Size=\"1024\"/></DocFile>";
            m_xml += "</Doc></PartDoc>\n";
        }
        // Items 0, 3, 6 and so on get a folder, with ten folder names in rotation.
        if (n % 3 == 0)
            m_xml += "<PartFolder><Folder Name=\"F-" + std::to_string(n % 10) + "\" Title=\"Project\"/></PartFolder>\n";
        // Items on level 4 get no children, which ends the recursion.
        if (level + 1 < kDepth) {
            // The budget is tested before each child, since the child before it may have spent the
            // rest on its own descendants.
            for (int c = 0; c < kFanOut && m_budget > 0; ++c) {
                m_xml +=
                    "<BomLine Qty=\"" + std::to_string(c + 1) + "\" FindNo=\"" + std::to_string(10 * (c + 1)) + "\">";
                Item(level + 1);
                // The first child gets R1, R4, R7, R10 and the third R3, R6, R9, R1, so the
                // designators are neither consecutive nor always in order.
                for (int r = 0; r < 4; ++r) m_xml += "<RefDes Des=\"R" + std::to_string((r * 3 + c) % 11 + 1) + "\"/>";
                // Here n is still the number of the parent, not of the child just nested in the
                // line.
                m_xml += "<LocalAlt AltNumber=\"ALT-" + std::to_string(n) + "\"/></BomLine>\n";
            }
        }
        m_xml += "</Part>\n";
    }

    // Items still to be written, across all levels of the recursion.
    long m_budget;
    // The next item number, and therefore also the count of items written so far.
    long m_serial = 0;
    std::string m_xml;
};

// Makes a two-column table with the same text in both columns of a row. The table is sized by its
// last row index: seven fields pass 6 and fill rows 0 to 6.
sf::StringTable Labels(std::initializer_list<const char*> fields) {
    sf::StringTable table(static_cast<long>(fields.size()) - 1, 2);
    long r = 0;
    for (const char* field : fields) {
        table.At(r, 0) = field;
        table.At(r, 1) = field;
        ++r;
    }
    return table;
}

// Tells the reader which element and attribute names to look for. They must match what
// ExportWriter writes; renaming one there means renaming it here, or the reader looks for names
// the export does not contain.
void SetVocabulary(sf::RunSetup& setup) {
    using namespace sf;
    setup.names.item = "Part", setup.names.itemLine = "BomLine", setup.names.itemManufacturer = "PartMaker";
    setup.names.itemVendorManufacturer = "PartVendor", setup.names.itemDocument = "PartDoc",
    setup.names.itemFolder = "PartFolder";
    setup.names.localAlternate = "LocalAlt", setup.names.referenceDesignator = "RefDes";
    setup.names.document = "Doc", setup.names.documentDataset = "DocFile", setup.names.dataset = "File",
    setup.names.folder = "Folder";
    setup.names.fileNameField = "FileName", setup.names.designationKeyField = "Des",
    setup.names.manufacturerVendorKeyField = "MnfRef";
    setup.fields.itemCaptionField1 = "Number", setup.fields.itemCaptionField2 = "Rev",
    setup.fields.itemCaptionField3 = "Title";
    setup.fields.documentCaptionField1 = "Number", setup.fields.documentCaptionField2 = "Rev",
    setup.fields.documentCaptionField3 = "Title";
    setup.fields.folderCaptionField1 = "Name", setup.fields.folderCaptionField2 = "Rev",
    setup.fields.folderCaptionField3 = "Title";
    setup.fields.itemMainField5 = "Qty", setup.fields.itemMainField3 = "FindNo",
    setup.fields.alternateListField1 = "AltNumber";
    // Code and Name stand on the inner Maker element, MnfKey on the PartMaker around it. Vendors
    // are split the same way, with PartNo on the outer PartVendor.
    setup.fields.manufacturerCaptionField1 = "Code", setup.fields.manufacturerCaptionField2 = "Name",
    setup.fields.manufacturerCaptionField3 = "MnfKey";
    setup.fields.vendorCaptionField1 = "Code", setup.fields.vendorCaptionField2 = "Name",
    setup.fields.vendorCaptionField3 = "PartNo";
    setup.labels.itemAttributes = Labels({"Material", "Finish", "Weight", "Unit", "Lifecycle", "Category", "Owner"});
    setup.labels.documentAttributes = Labels({"DocType", "Status"});
    setup.labels.fileAttributes = Labels({"Format", "Size"});
    setup.labels.folderAttributes = Labels({"Owner"});
    setup.labels.manufacturerAttributes = Labels({"Country", "Status"});
    setup.labels.vendorAttributes = Labels({"LeadTime", "Price"});
    setup.objectKind = ObjectKind::Item;
    setup.spaceType = SpaceType::Collection;
}

// One generated export and its best time so far. The huge initial time makes the first measured
// run replace it.
struct Result {
    std::filesystem::path path;
    long itemsNumber = 0;
    double seconds = 1e30;  // best run: load and walk
};

Result Generate(const std::filesystem::path& dir, long itemsNumber) {
    ExportWriter writer(itemsNumber);
    Result result;
    result.path = dir / ("export-" + std::to_string(itemsNumber) + ".xml");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before anything reads it.
    std::ofstream(result.path, std::ios::binary) << writer.Write();
    // Has to follow Write, which does the counting.
    result.itemsNumber = writer.Written();
    return result;
}

// Times one load and walk and keeps the result if it is the fastest. Returns false when the
// document does not load or the records fail a check, so that a quick but incomplete read cannot
// pass as a good time.
bool ReadOnce(const sf::RunSetup& setup, Result& result) {
    sf::ExportReader reader(setup);
    std::unique_ptr<sf::XmlDocument> doc;
    const auto start = std::chrono::steady_clock::now();
    if (!reader.LoadDocument(doc, result.path.string())) return false;
    const sf::RecordTables records = reader.ReadRecords(*doc);
    // Freed before the clock stops, so the cost of tearing down the document is part of the
    // measured time.
    doc.reset();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    result.seconds = std::min(result.seconds, took.count());
    if (static_cast<long>(records.items.size()) != result.itemsNumber) {
        std::fprintf(stderr, "read %zu of %ld items\n", records.items.size(), result.itemsNumber);
        return false;
    }
    // The second item in document order is the first child of the first structure, so its line
    // carries designators; a top-level item has no line. The count check above ensures that index
    // 1 exists.
    if (records.items[1].designators.empty()) {
        std::fprintf(stderr, "designators were not grouped (is libquillon.so beside the benchmark?)\n");
        return false;
    }
    return true;
}

}  // namespace

int main() {
    // The process id keeps the files of runs going on at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sheetforge-reader-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Points the log into the temporary folder, where its presence afterwards shows whether
    // anything was logged.
    sf::ThisRun().context.logFile = (dir / "ExportExcel.log").string();
    sf::RunSetup setup;
    SetVocabulary(setup);

    Result warmUp = Generate(dir, 500);  // library loading, caches
    Result small = Generate(dir, 2000);
    Result large = Generate(dir, 20000);
    // Interleaved, so that both sizes meet the same load of the machine.
    bool ok = ReadOnce(setup, warmUp);
    // The first failed read ends the loop, and the small export's failure skips the large one.
    for (int r = 0; ok && r < kRepeats; ++r) ok = ReadOnce(setup, small) && ReadOnce(setup, large);
    // Must be asked before the folder, and the log with it, is removed.
    const bool logged = std::filesystem::exists(dir / "ExportExcel.log");
    std::filesystem::remove_all(dir);
    // Status 2 means a read failed, as opposed to 1 for a ratio over the limit; the folder is
    // already gone in either case.
    if (!ok) return 2;

    for (const Result& r : {small, large})
        std::printf("%6ld items: %8.2f ms, %6.2f us per item\n", r.itemsNumber, r.seconds * 1e3,
                    r.seconds * 1e6 / static_cast<double>(r.itemsNumber));
    // Strictly linear reading would give about 10. With 20 ms for the small export, the large one
    // may take up to 220 ms.
    const double ratio = large.seconds / small.seconds;
    std::printf("time ratio for %.0fx the items: %.2fx (limit 11x)\n",
                static_cast<double>(large.itemsNumber) / static_cast<double>(small.itemsNumber), ratio);
    if (logged) std::printf("note: the reader wrote log entries\n");
    return ratio <= 11.0 ? 0 : 1;
}
