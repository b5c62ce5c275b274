// Reads generated item exports of 2,000 and 20,000 items and prints the
// reading time per item and the ratio of the two. Each export is a
// collection of structures five levels deep; every item has a part-list
// line with designators and a local alternate, two manufacturers with tied
// vendors, a vendor of its own and linked documents with files.
//
//     reader_bench            # exits 1 when 10x the items take over 11x the time
#include "clsXMLPars.hpp"
#include "modGlobals.hpp"
#include "modRecords.hpp"
#include "modResources.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sf = sheetforge;

namespace {

// Together with the fan-out this fixes the shape of a structure: levels 0 to 4 with three children
// each, 121 items when complete.
constexpr int kDepth = 5;
constexpr int kFanOut = 3;
// Repeated reads of each size; only the shortest time is kept, as the one least disturbed by other
// load.
constexpr int kRepeats = 7;

// Generates an export as text, depth first. One item budget covers the whole document rather than
// each structure, so 500 items become four full structures of 121 and a partial one of 16. Write
// can be used once per object: afterwards the budget is spent and the text has been moved out.
class ExportWriter {
public:
    explicit ExportWriter(long lItems) : m_lBudget(lItems) {}

    std::string Write() {
        m_xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root_Element>\n";
        while (m_lBudget > 0) Item(0);
        m_xml += "</Root_Element>\n";
        // Moves the member out; a plain return would copy the whole export.
        return std::move(m_xml);
    }

    long Written() const { return m_lSerial; }

private:
    // Writes an item, its makers, vendors, documents and folder, and then calls itself for each
    // child inside a BomLine element. Because the number is drawn on entry, a parent has a lower
    // number than its descendants.
    void Item(int iLevel) {
        const long n = m_lSerial++;
        // The item is charged on entry, so the nested calls share an up-to-date remainder.
        --m_lBudget;
        const std::string id = "P-" + std::to_string(n);
        m_xml += "<Part Number=\"" + id + "\" Rev=\"" + std::to_string(n % 7) + "\" Title=\"Part number " +
                 std::to_string(n) + "\" Material=\"Steel\" Finish=\"Zinc\" Weight=\"" + std::to_string(n % 97) +
                 " g\" Unit=\"pc\" Lifecycle=\"Released\" Category=\"Mechanical\" Owner=\"eng\">\n";
        // The two makers get neighbouring keys out of 50, wrapping at the end: item 49 has MK-49
        // and MK-0. Each is followed by a vendor whose MnfRef names the same key.
        for (int m = 0; m < 2; ++m) {
            const std::string key = "MK-" + std::to_string((n + m) % 50);
            m_xml += "<PartMaker MnfKey=\"" + key + "\" Country=\"DE\" Status=\"Approved\"><Maker Code=\"" + key +
                     "\" Name=\"Maker " + key + "\"/></PartMaker>\n";
            m_xml += "<PartVendor MnfRef=\"" + key + "\" PartNo=\"" + id + "-" + std::to_string(m) +
                     "\" LeadTime=\"14\" Price=\"1.20\"><Vendor Code=\"V" + std::to_string(m) +
                     "\" Name=\"Vendor\"/><Tie/></PartVendor>\n";
        }
        // Without a MnfRef this vendor stays untied to the makers above.
        m_xml += "<PartVendor PartNo=\"" + id + "-own\" LeadTime=\"3\"><Vendor Code=\"VX\" Name=\"Own\"/></PartVendor>\n";
        // One document for even item numbers and two for odd ones.
        for (int d = 0; d < 1 + static_cast<int>(n % 2); ++d) {
            m_xml += "<PartDoc><Doc Number=\"D-" + std::to_string(n) + "-" + std::to_string(d) +
                     "\" Rev=\"A\" Title=\"Drawing\" DocType=\"DWG\" Status=\"Released\">";
            for (int f = 0; f < 2; ++f)
                m_xml += "<DocFile><File FileName=\"d" + std::to_string(n) + "_" + std::to_string(f) +
                         ".pdf\" Format=\"PDF\" Size=\"1024\"/></DocFile>";
            m_xml += "</Doc></PartDoc>\n";
        }
        // One item in three has a folder; the names repeat from F-0 to F-9.
        if (n % 3 == 0) m_xml += "<PartFolder><Folder Name=\"F-" + std::to_string(n % 10) + "\" Title=\"Project\"/></PartFolder>\n";
        // The deepest level that still gets children is 3, so nesting stops at level 4.
        if (iLevel + 1 < kDepth) {
            // The remaining budget is checked again for each child, because one child can use up
            // many items below it.
            for (int c = 0; c < kFanOut && m_lBudget > 0; ++c) {
                // Quantities run 1, 2, 3 and find numbers 10, 20, 30 within a parent.
                m_xml += "<BomLine Qty=\"" + std::to_string(c + 1) + "\" FindNo=\"" + std::to_string(10 * (c + 1)) + "\">";
                Item(iLevel + 1);
                // For the second child this gives R2, R5, R8, R11; for the third the last value
                // wraps round to R1, after R9. Grouping therefore gets separate numbers, not one
                // plain run.
                for (int r = 0; r < 4; ++r)
                    m_xml += "<RefDes Des=\"R" + std::to_string((r * 3 + c) % 11 + 1) + "\"/>";
                // The alternate is numbered after the parent n, although it follows the nested
                // child in the text.
                m_xml += "<LocalAlt AltNumber=\"ALT-" + std::to_string(n) + "\"/></BomLine>\n";
            }
        }
        m_xml += "</Part>\n";
    }

    // What is left of the requested number of items, counted down by every call of Item.
    long m_lBudget;
    // Serves both as the next item number and as the total that Written reports.
    long m_lSerial = 0;
    std::string m_xml;
};

// Puts each field name in both columns of its own row. The row argument is the last index, not the
// count: two fields pass 1 and fill rows 0 and 1.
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

// Fills the shared run state that ThisRun returns with the names used by ExportWriter, the label
// tables and the log path. It has to run before the first read, and its names must be changed
// together with those in the writer.
void SetVocabulary(const std::string& sLogFile) {
    using namespace sf;
    ThisRun().context.g_sLogFile = sLogFile;
    ThisRun().names.g_sCustItem = "Part", ThisRun().names.g_sCustItemPSDef = "BomLine", ThisRun().names.g_sCustItemMnf = "PartMaker";
    ThisRun().names.g_sCustItmVndMnf = "PartVendor", ThisRun().names.g_sCustItemDoc = "PartDoc", ThisRun().names.g_sCustItemFolder = "PartFolder";
    ThisRun().names.g_sCustLocalAltItem = "LocalAlt", ThisRun().names.g_sCustRefDesDef = "RefDes";
    ThisRun().names.g_sCustDoc = "Doc", ThisRun().names.g_sCustDocDataset = "DocFile", ThisRun().names.g_sCustDataset = "File", ThisRun().names.g_sCustFolder = "Folder";
    ThisRun().names.g_sFldFileName = "FileName", ThisRun().names.g_sFldDesignationKey = "Des", ThisRun().names.g_sFldMnfVndKey = "MnfRef";
    ThisRun().fields.g_sItemCapFld1 = "Number", ThisRun().fields.g_sItemCapFld2 = "Rev", ThisRun().fields.g_sItemCapFld3 = "Title";
    ThisRun().fields.g_sDocCapFld1 = "Number", ThisRun().fields.g_sDocCapFld2 = "Rev", ThisRun().fields.g_sDocCapFld3 = "Title";
    // The generated folders carry Name and Title but no Rev attribute.
    ThisRun().fields.g_sFoldCapFld1 = "Name", ThisRun().fields.g_sFoldCapFld2 = "Rev", ThisRun().fields.g_sFoldCapFld3 = "Title";
    ThisRun().fields.g_sItemMainFld5 = "Qty", ThisRun().fields.g_sItemMainFld3 = "FindNo", ThisRun().fields.g_sAltListFld1 = "AltNumber";
    // The third caption field of makers and vendors sits on the linking element, PartMaker or
    // PartVendor; the first two are on the Maker or Vendor inside it.
    ThisRun().fields.g_sMnfCapFld1 = "Code", ThisRun().fields.g_sMnfCapFld2 = "Name", ThisRun().fields.g_sMnfCapFld3 = "MnfKey";
    ThisRun().fields.g_sVndCapFld1 = "Code", ThisRun().fields.g_sVndCapFld2 = "Name", ThisRun().fields.g_sVndCapFld3 = "PartNo";
    ThisRun().labels.g_arrItemAttrLbl = Labels({"Material", "Finish", "Weight", "Unit", "Lifecycle", "Category", "Owner"});
    ThisRun().labels.g_arrDocAttrLbl = Labels({"DocType", "Status"});
    ThisRun().labels.g_arrFileAttrLbl = Labels({"Format", "Size"});
    ThisRun().labels.g_arrFolderAttrLbl = Labels({"Owner"});
    ThisRun().labels.g_arrMnfAttrLbl = Labels({"Country", "Status"});
    ThisRun().labels.g_arrVndAttrLbl = Labels({"LeadTime", "Price"});
    ThisRun().context.g_iObjectKind = kKindItem;
    ThisRun().context.g_iSpaceType = kSpaceCollection;
}

// Describes one export and collects its best time; the starting value is far above any real run,
// so the first one always wins.
struct Result {
    std::filesystem::path path;
    long lItems = 0;
    double seconds = 1e30;  // best run: load and walk
};

Result Generate(const std::filesystem::path& dir, long lItems) {
    ExportWriter writer(lItems);
    Result result;
    result.path = dir / ("export-" + std::to_string(lItems) + ".xml");
    // The unnamed stream is flushed and closed when the statement ends, before ReadOnce opens the
    // path.
    std::ofstream(result.path, std::ios::binary) << writer.Write();
    // Read after Write has run, because the serial counts up only while items are written.
    result.lItems = writer.Written();
    return result;
}

// Measures one read of an export. The reader leaves its records in the shared run state, so this
// function first empties that state, then reads, then checks what arrived. A false result means
// the load failed or a check did not hold.
bool ReadOnce(Result& result) {
    sf::ThisRun().records.g_arrItems.clear();
    // An upper bound of -1 stands for no items. Without this reset, the state of the preceding
    // read would still be there when the next one starts.
    sf::ThisRun().context.g_lMainUBound = -1;
    sf::clsXMLPars reader;
    std::unique_ptr<sf::XmlDocument> doc;
    // The clock starts after the reset and the construction of the reader, which are not part of
    // the reading time.
    const auto start = std::chrono::steady_clock::now();
    if (!reader.LoadCurrentXML(doc, result.path.string())) return false;
    reader.MainXStruct(*doc);
    // Destroying the document inside the timed span makes its release count as reading cost.
    doc.reset();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    result.seconds = std::min(result.seconds, took.count());
    // The bound is the last index, so 1999 means 2,000 items. A mismatch fails the run, since the
    // time of a partial read says nothing.
    if (sf::ThisRun().context.g_lMainUBound + 1 != result.lItems) {
        std::fprintf(stderr, "read %ld of %ld items\n", sf::ThisRun().context.g_lMainUBound + 1, result.lItems);
        return false;
    }
    // Index 1 is there once the count has matched. In document order it is the first child in the
    // first structure, whose line has four designators; item 0 stands at the top without a line.
    if (sf::ThisRun().records.g_arrItems[1].sRefDes.empty()) {
        std::fprintf(stderr, "designators were not grouped (is libquillon.so beside the benchmark?)\n");
        return false;
    }
    return true;
}

}  // namespace

int main() {
    // A folder named after the process id, so that benchmarks running side by side do not
    // overwrite each other's exports.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sheetforge-reader-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The log path lies in the same folder, so a log found there later comes from this run.
    SetVocabulary((dir / "ExportExcel.log").string());

    Result warmUp = Generate(dir, 500);  // library loading, caches
    Result small = Generate(dir, 2000);
    Result large = Generate(dir, 20000);
    // Interleaved, so that both sizes meet the same load of the machine.
    bool ok = ReadOnce(warmUp);
    // Small and large alternate, and a failure in either stops all further reads.
    for (int r = 0; ok && r < kRepeats; ++r) ok = ReadOnce(small) && ReadOnce(large);
    // Looked up before the folder is deleted, as the log lies inside it.
    const bool logged = std::filesystem::exists(dir / "ExportExcel.log");
    std::filesystem::remove_all(dir);
    // A failed read ends with status 2, after the cleanup and before times that would mean nothing
    // are printed.
    if (!ok) return 2;

    for (const Result& r : {small, large})
        std::printf("%6ld items: %8.2f ms, %6.2f us per item\n", r.lItems, r.seconds * 1e3,
                    r.seconds * 1e6 / static_cast<double>(r.lItems));
    // Compares the best times of both sizes. Linear reading gives about 10, so 30 ms against 300
    // ms passes, while 30 ms against 345 ms is 11.5 and ends with status 1.
    const double ratio = large.seconds / small.seconds;
    std::printf("time ratio for %.0fx the items: %.2fx (limit 11x)\n",
                static_cast<double>(large.lItems) / static_cast<double>(small.lItems), ratio);
    if (logged) std::printf("note: the reader wrote log entries\n");
    return ratio <= 11.0 ? 0 : 1;
}
