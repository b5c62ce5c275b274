/*
 * Walks the entries of one zip package with minizip and writes each to a second one in the same
 * order. The workbook part is unpacked, checked, extended with the names and compressed anew; an
 * entry of another kind is checked if it is XML and then moved over in its compressed form. Errors
 * end in Fail, which raises, and the owning pointers in FinishPackage close both packages on the
 * way out. A target begun before the error is not removed here.
 */
#include "XlsxPackage.hpp"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "CellAddress.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"

namespace sheetforge::xl {
namespace {

// Compared exactly, case included, with the entry names in the package.
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";

[[noreturn]] void Fail(std::string_view what) {
    automation::Raise(automation::kSpreadsheetFailed, "storing the workbook failed: " + std::string(what));
}

// Serves both halves of minizip, as UNZ_OK and ZIP_OK are both 0. Results of unzReadCurrentFile do
// not belong here: they are byte counts when positive.
void Check(int result, std::string_view what) {
    if (result != UNZ_OK) Fail(what);
}

// Goes over the text once, so the & of an entity it has just written is not escaped again: "R&D"
// becomes "R&amp;D". With the double quote covered, the result fits element text and double-quoted
// attributes alike; an apostrophe can stay as it is in both.
std::string EscapeXml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// localSheetId is the position in book.sheets, from 0, so the book's order must be that of the
// sheet list in the package. Without names the result is empty, which WithDefinedNames takes as
// nothing to add.
std::string DefinedNameElements(const BookModel& book) {
    std::string xml;
    for (std::size_t sheet = 0; sheet < book.sheets.size(); ++sheet) {
        const SheetModel& model = book.sheets[sheet]->Model();
        const std::string prefix = SheetPrefix(model.Name());
        for (const DefinedName& defined : model.Names()) {
            xml += "<definedName name=\"" + EscapeXml(defined.name) + "\" localSheetId=\"" + std::to_string(sheet) +
                   "\">" + EscapeXml(prefix + AbsoluteAddress(defined.refersTo)) + "</definedName>";
        }
    }
    return xml;
}

// The names join the library's own (print area, print titles) or, when there
// are none, form the element that follows the sheet list.
std::string WithDefinedNames(std::string workbookXml, const std::string& elements) {
    // Also keeps an empty definedNames element out of the workbook part.
    if (elements.empty()) return workbookXml;
    // A plain text search is enough, since XML does not allow a bare < in a sheet name or other
    // value: a match cannot come from the user's text.
    if (auto at = workbookXml.find("<definedNames>"); at != std::string::npos) {
        workbookXml.insert(at + std::string_view("<definedNames>").size(), elements);
    } else if (auto end = workbookXml.find("</sheets>"); end != std::string::npos) {
        workbookXml.insert(end + std::string_view("</sheets>").size(), "<definedNames>" + elements + "</definedNames>");
    } else {
        Fail("the workbook part has no sheet list");
    }
    return workbookXml;
}

// The result of closing is ignored because the source is only read, so nothing can be lost by
// then.
struct UnzipCloser {
    void operator()(void* file) const { unzClose(file); }
};
// Runs only when an error unwinds FinishPackage; on success the handle is released first and
// closed with its result checked.
struct ZipCloser {
    void operator()(void* file) const { zipClose(file, nullptr); }
};

// Carries over the entry's time and attributes. minizip takes the time from dosDate when it is not
// zero, so the zeroed tmz_date does not matter.
zip_fileinfo EntryInfo(const unz_file_info64& info) {
    zip_fileinfo entry{};
    entry.dosDate = info.dosDate;
    entry.internal_fa = info.internal_fa;
    entry.external_fa = info.external_fa;
    return entry;
}

// Holds the whole entry in memory, which only the workbook part needs.
std::string ReadEntry(unzFile in, const unz_file_info64& info) {
    Check(unzOpenCurrentFile(in), "reading the package");
    std::string content(static_cast<std::size_t>(info.uncompressed_size), '\0');
    // An empty entry has nothing to read. Otherwise a single call fills the buffer unless the data
    // ends early, and one comparison catches both a short read and a negative error code.
    const int read = content.empty() ? 0 : unzReadCurrentFile(in, content.data(), static_cast<unsigned>(content.size()));
    if (read != static_cast<int>(content.size())) Fail("reading the package");
    // Once all the bytes are read, closing the entry reports a wrong CRC, so this result counts as
    // much as the read.
    Check(unzCloseCurrentFile(in), "reading the package");
    return content;
}

// Only the time and attributes come from info. Sizes and CRC are worked out anew by minizip,
// because the content may have grown by the names.
void WriteEntry(zipFile out, const char* name, const unz_file_info64& info, const std::string& content) {
    const zip_fileinfo entry = EntryInfo(info);
    Check(zipOpenNewFileInZip(out, name, &entry, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION),
          "writing the package");
    Check(zipWriteInFileInZip(out, content.data(), static_cast<unsigned>(content.size())), "writing the package");
    Check(zipCloseFileInZip(out), "writing the package");
}

// The element an XML part opens with, and the end the part must close it with.
class XmlEndCheck {
public:
    void Feed(const char* data, std::size_t size) {
        // The head keeps the first 512 bytes across pieces and then stops growing; the root
        // element's name has to lie within them.
        if (m_head.size() < kKeep) m_head.append(data, std::min(size, kKeep - m_head.size()));
        // Only the end matters: a long piece replaces the tail instead of
        // being copied in whole.
        if (size >= kKeep) {
            m_tail.assign(data + size - kKeep, kKeep);
        } else {
            m_tail.append(data, size);
            // Trimming only past twice the size avoids moving bytes on each small piece: 1000
            // bytes kept plus 100 new make 1100, over 1024, so the first 588 go and 512 stay.
            if (m_tail.size() > 2 * kKeep) m_tail.erase(0, m_tail.size() - kKeep);
        }
    }
    // Takes the first tag that is neither a declaration nor a comment as the root, then wants the
    // part to end with that root's end tag, white space aside. For "<?xml ...?><worksheet ...>"
    // the first < is passed over, the root is "worksheet" and the end must be "</worksheet>". An
    // empty part, or one cut inside the root's name, is not complete.
    bool Complete() const {
        std::size_t open = 0;
        while ((open = m_head.find('<', open)) != std::string::npos &&
               open + 1 < m_head.size() && (m_head[open + 1] == '?' || m_head[open + 1] == '!')) {
            ++open;
        }
        if (open == std::string::npos) return false;
        // The name may be followed by attributes, a line break or the end of the tag. The search
        // also fails when < is the last byte kept.
        const std::size_t nameEnd = m_head.find_first_of(" \t\r\n/>", open + 1);
        if (nameEnd == std::string::npos) return false;
        const std::string root = m_head.substr(open + 1, nameEnd - open - 1);
        std::string_view tail = m_tail;
        while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back()))) tail.remove_suffix(1);
        const std::string closing = "</" + root + ">";
        return tail.size() >= closing.size() && tail.substr(tail.size() - closing.size()) == closing;
    }

private:
    static constexpr std::size_t kKeep = 512;
    std::string m_head, m_tail;
};

// The length test comes first, as substr with a start computed from a shorter name would wrap
// around. Other entries, such as images, have no end tag to look for.
bool IsXmlPart(std::string_view name) {
    auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    return endsWith(".xml") || endsWith(".rels") || endsWith(".vml");
}

// Unpacks the part piece by piece and keeps only its head and tail, so a large worksheet does not
// have to fit in memory. The buffer must not be empty: a read of 0 bytes would look like the end
// of the part.
void CheckPartComplete(unzFile in, const char* name, std::vector<char>& buffer) {
    if (!IsXmlPart(name)) return;
    Check(unzOpenCurrentFile(in), "reading the package");
    XmlEndCheck check;
    for (;;) {
        const int read = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) Fail("reading the package");
        if (read == 0) break;
        check.Feed(buffer.data(), static_cast<std::size_t>(read));
    }
    Check(unzCloseCurrentFile(in), "reading the package");  // also checks the part's CRC
    if (!check.Complete()) Fail(std::string("the part ") + name + " was written incompletely");
}

// Moves an entry's compressed bytes over as they are.
void CopyEntryRaw(unzFile in, zipFile out, const char* name, const unz_file_info64& info, std::vector<char>& buffer) {
    int method = 0;
    int level = 0;
    // The last argument asks for raw bytes and the call fills in method and level, which the new
    // entry needs to describe data it did not compress itself.
    Check(unzOpenCurrentFile2(in, &method, &level, 1), "reading the package");
    const zip_fileinfo entry = EntryInfo(info);
    Check(zipOpenNewFileInZip2(out, name, &entry, nullptr, 0, nullptr, 0, nullptr, method, level, 1),
          "writing the package");
    for (;;) {
        const int read = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) Fail("reading the package");
        if (read == 0) break;
        Check(zipWriteInFileInZip(out, buffer.data(), static_cast<unsigned>(read)), "writing the package");
    }
    // minizip has not seen the unpacked data of a raw entry, so it must be told the size and CRC,
    // here those of the source.
    Check(zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc), "writing the package");
    Check(unzCloseCurrentFile(in), "reading the package");
}

}  // namespace

// source and target must be different files, because creating the target empties it while the
// source is still being read.
void FinishPackage(const std::string& source, const std::string& target, const BookModel& book) {
    std::unique_ptr<void, UnzipCloser> in(unzOpen64(source.c_str()));
    if (!in) Fail("cannot read the package written by the file library");
    std::unique_ptr<void, ZipCloser> out(zipOpen64(target.c_str(), APPEND_STATUS_CREATE));
    if (!out) Fail("cannot create the workbook file");
    const std::string elements = DefinedNameElements(book);
    std::vector<char> buffer(1 << 16);
    // The end of the list stops the loop, and another code that is not OK is caught by the Check
    // at the top of the body.
    for (int step = unzGoToFirstFile(in.get()); step != UNZ_END_OF_LIST_OF_FILE; step = unzGoToNextFile(in.get())) {
        Check(step, "reading the package");
        unz_file_info64 info{};
        char name[512];
        Check(unzGetCurrentFileInfo64(in.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0), "reading the package");
        // kWorkbookPart is a string_view, so this compares the characters and not the array's
        // address.
        if (name == kWorkbookPart) {
            const std::string workbookXml = ReadEntry(in.get(), info);
            XmlEndCheck check;
            check.Feed(workbookXml.data(), workbookXml.size());
            // Checked before the names go in, so a cut-off part is reported as such and not as one
            // without a sheet list.
            if (!check.Complete()) Fail("the workbook part was written incompletely");
            WriteEntry(out.get(), name, info, WithDefinedNames(workbookXml, elements));
        } else {
            // Must come before the raw copy, which does not unpack the data and so would pass on a
            // damaged part unnoticed. Each of the two opens and closes the current entry for
            // itself.
            CheckPartComplete(in.get(), name, buffer);
            CopyEntryRaw(in.get(), out.get(), name, info, buffer);
        }
    }
    // Closing writes the zip's central directory, so a full disk may show up only here. The
    // pointer gives up the handle first, or ZipCloser would close it a second time.
    if (zipClose(out.release(), nullptr) != ZIP_OK) Fail("writing the package");
}

}  // namespace sheetforge::xl
