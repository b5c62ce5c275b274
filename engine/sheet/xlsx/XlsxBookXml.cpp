/*
 * Builds small XML parts as text: each public function but HasDefinedNames appends to the caller's
 * string and clears nothing, so a buffer used for a new part must be emptied first. Part names and
 * relationship ids are derived from a sheet's index in the book, so the content types, the
 * workbook relationships and the workbook part agree only when they get the same sheets in the
 * same order. The workbook part takes several calls: the head, then the names and print names of
 * the sheets, then the tail, with one hasNames value for both ends.
 */
#include "XlsxBookXml.hpp"

#include "CellAddress.hpp"
#include "XmlText.hpp"

namespace sheetforge::xl {
namespace {

// The encoding is declared here once for all the parts, so text appended after it has to be UTF-8.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Left open: the function that appends this must also append the closing Relationships tag.
constexpr std::string_view kRelationshipsOpen =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// Ends in a slash, so a type is made by adding its last word, such as "worksheet" or "styles".
constexpr std::string_view kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Turns an index from 0 into the number from 1 used in part names, sheetId and rId: index 0 gives
// 1.
void AppendSheetNumber(std::string& out, std::size_t sheet) {
    AppendInteger(out, static_cast<std::int64_t>(sheet + 1));
}

// Type and target are written as they come, without escaping. That holds because the callers pass
// fixed text and numbers; a target taken from a user would need escaping first.
void AppendRelationship(std::string& out, std::size_t id, std::string_view type, std::string_view target) {
    out += "<Relationship Id=\"rId";
    AppendInteger(out, static_cast<std::int64_t>(id));
    out.append("\" Type=\"").append(type).append("\" Target=\"").append(target).append("\"/>");
}

// localSheetId is the sheet's index from 0, unlike sheetId and rId, which count from 1: for the
// first sheet it is 0. It says which sheet owns the name, while sheetName says where the area
// lies, and the two may be different sheets.
void AppendName(std::string& out, std::string_view name, std::size_t sheet, std::string_view sheetName,
                const Area& area) {
    out += "<definedName name=\"";
    AppendXmlAttribute(out, name);
    out += "\" localSheetId=\"";
    AppendInteger(out, static_cast<std::int64_t>(sheet));
    out += "\">";
    AppendXmlText(out, SheetPrefix(sheetName));
    AppendXmlText(out, AbsoluteAddress(area));
    out += "</definedName>";
}

// Pads to two digits, which the date format requires: 7 gives "07". Meant for 0 to 99, as higher
// digits are dropped.
void AppendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// std::tm counts years from 1900 and months from 0, hence the two corrections: tm_year 124, tm_mon
// 0, tm_mday 5 gives 2024-01-05. The closing Z claims UTC, so t must not hold local time.
void AppendW3cDate(std::string& out, const std::tm& t) {
    AppendInteger(out, t.tm_year + 1900);
    out += '-';
    AppendTwoDigits(out, t.tm_mon + 1);
    out += '-';
    AppendTwoDigits(out, t.tm_mday);
    out += 'T';
    AppendTwoDigits(out, t.tm_hour);
    out += ':';
    AppendTwoDigits(out, t.tm_min);
    out += ':';
    AppendTwoDigits(out, t.tm_sec);
    out += 'Z';
}

}  // namespace

// The Default entries give a type by file extension, and an Override replaces it for one named
// part. Without its Override a sheet would count as plain application/xml and not as a worksheet.
void AppendContentTypes(std::string& out, std::size_t sheets) {
    out += kDeclaration;
    out +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    // The names made here have to match the targets in AppendWorkbookRelationships: two sheets
    // give sheet1.xml and sheet2.xml.
    for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
        out += "<Override PartName=\"/xl/worksheets/sheet";
        AppendSheetNumber(out, sheet);
        out += ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    out += "</Types>";
}

// These targets are relative to the package root, so the workbook is "xl/workbook.xml"; those of
// the workbook's own relationships are relative to xl/ and leave that folder out.
void AppendPackageRelationships(std::string& out) {
    out += kDeclaration;
    out += kRelationshipsOpen;
    AppendRelationship(out, 1, std::string(kRelationshipTypes) + "officeDocument", "xl/workbook.xml");
    // Core properties belong to the package standard, so their type does not start with
    // kRelationshipTypes and is spelled out.
    AppendRelationship(out, 2, "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                       "docProps/core.xml");
    AppendRelationship(out, 3, std::string(kRelationshipTypes) + "extended-properties", "docProps/app.xml");
    out += "</Relationships>";
}

// Sheets take rId1 ... rIdN, the styles rIdN+1.
void AppendWorkbookRelationships(std::string& out, std::size_t sheets) {
    out += kDeclaration;
    out += kRelationshipsOpen;
    const std::string worksheet = std::string(kRelationshipTypes) + "worksheet";
    for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
        // The id must equal the r:id that AppendWorkbookHead writes for the same sheet, since that
        // is how the sheet list finds its worksheet.
        AppendRelationship(out, sheet + 1, worksheet, "worksheets/sheet" + std::to_string(sheet + 1) + ".xml");
    }
    // With three sheets the styles get rId4, clear of the ids the sheets use.
    AppendRelationship(out, sheets + 1, std::string(kRelationshipTypes) + "styles", "styles.xml");
    out += "</Relationships>";
}

// The sheet count appears twice, in the heading pair and as the size of the title vector; both
// must equal the number of lpstr titles written by the loop.
void AppendAppProperties(std::string& out, const BookModel& book) {
    out += kDeclaration;
    out +=
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<Application>Sheetforge</Application>"
        "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
        "</vt:variant><vt:variant><vt:i4>";
    AppendInteger(out, static_cast<std::int64_t>(book.sheets.size()));
    out += "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"";
    AppendInteger(out, static_cast<std::int64_t>(book.sheets.size()));
    out += "\" baseType=\"lpstr\">";
    for (const auto& sheet : book.sheets) {
        out += "<vt:lpstr>";
        AppendXmlText(out, sheet->Name());
        out += "</vt:lpstr>";
    }
    out += "</vt:vector></TitlesOfParts></Properties>";
}

// The date is formatted once and used for both elements, so created and modified cannot differ.
// gmtime_r fills the local tm and not a shared buffer, so saves on several threads do not disturb
// each other.
void AppendCoreProperties(std::string& out, std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::string date;
    AppendW3cDate(date, utc);
    out += kDeclaration;
    out +=
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    out += date;
    out += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    out += date;
    out += "</dcterms:modified></cp:coreProperties>";
}

// Leaves the workbook element open, and definedNames too when hasNames is true. The flag speaks
// for the whole book: it must be true if HasDefinedNames holds for at least one sheet.
void AppendWorkbookHead(std::string& out, const BookModel& book, bool hasNames) {
    out += kDeclaration;
    out +=
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<workbookPr/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
        "windowHeight=\"9660\"/></bookViews><sheets>";
    for (std::size_t sheet = 0; sheet < book.sheets.size(); ++sheet) {
        out += "<sheet name=\"";
        AppendXmlAttribute(out, book.sheets[sheet]->Name());
        out += "\" sheetId=\"";
        AppendSheetNumber(out, sheet);
        out += "\" r:id=\"rId";
        AppendSheetNumber(out, sheet);
        out += "\"/>";
    }
    out += "</sheets>";
    if (hasNames) out += "<definedNames>";
}

// A name without a sheet of its own to refer to points at the sheet that owns it. Either way
// localSheetId stays the owner's index.
void AppendDefinedNames(std::string& out, std::span<const DefinedName> names, std::size_t sheet,
                        std::string_view sheetName) {
    for (const DefinedName& name : names)
        AppendName(out, name.name, sheet, name.refersToSheet.empty() ? sheetName : name.refersToSheet, name.refersTo);
}

// The _xlnm prefix marks names built into the file format, which is how a reader tells a print
// area from a user's name.
void AppendPrintNames(std::string& out, const PageSettings& page, std::size_t sheet, std::string_view sheetName) {
    if (page.printArea) AppendName(out, "_xlnm.Print_Area", sheet, sheetName, *page.printArea);
    if (page.printTitleRows) AppendName(out, "_xlnm.Print_Titles", sheet, sheetName, *page.printTitleRows);
}

// hasNames must be the value given to AppendWorkbookHead, or the definedNames tags do not pair up.
// fullCalcOnLoad has the application recalculate the formulas when it opens the file, so stored
// results do not have to be current.
void AppendWorkbookTail(std::string& out, bool hasNames) {
    if (hasNames) out += "</definedNames>";
    out += "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
}

// Mirrors the conditions under which AppendDefinedNames and AppendPrintNames write something. A
// new kind of name must be added here as well, or it could be written with no definedNames element
// around it.
bool HasDefinedNames(const SheetModel& model) {
    return !model.Names().empty() || model.Page().printArea || model.Page().printTitleRows;
}

}  // namespace sheetforge::xl
