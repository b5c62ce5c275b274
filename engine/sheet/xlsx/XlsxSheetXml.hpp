// The worksheet part (xl/worksheets/sheetN.xml) and its relationships, as
// pieces of XML appended to a buffer, in the order the format's schema
// gives: sheet properties, used range, view, row defaults, columns, the rows,
// merged blocks, hyperlinks, margins, page setup, header and footer. Each
// function renders one piece from plain data, so that pieces can be rendered
// on any thread.
//
//     AppendSheetHead(xml, planner.Outline(), model.Page(), true);
//     AppendRows(xml, batch);
//     AppendSheetDataEnd(xml);
//     AppendMerges(xml, model.Merges(), 0, count);
//     AppendSheetTail(xml, model.Page());
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "SheetModel.hpp"
#include "XlsxRowPlanner.hpp"

namespace sheetforge::xl {

// Everything before the first row, up to the opening of the rows.
void AppendSheetHead(std::string& out, const SheetOutline& outline, const PageSettings& page, bool selected);

// Each row is written into room made for its worst case (RowRoom bytes);
// debug and sanitizer builds assert that no row writes past it.
void AppendRows(std::string& out, const RowBatch& batch);
std::size_t RowRoom(const PlannedRow& row, const RowBatch& batch);

// Closes the rows; what follows them in the part.
void AppendSheetDataEnd(std::string& out);

// A slice of the merged blocks; the first slice opens the list (of
// `total` blocks), the one reaching `total` closes it.
void AppendMerges(std::string& out, std::span<const MergedBlock> merges, std::size_t first, std::size_t total);

// A slice of the hyperlinks, opened and closed likewise. A file link refers
// to its relationship: the n-th file link of the sheet (from 1) to "rId<n>";
// `fileLinksBefore` counts those in the slices before.
void AppendHyperlinks(std::string& out, std::span<const Hyperlink> links, std::size_t first, std::size_t total,
                      std::size_t fileLinksBefore);

// Margins, page setup, header and footer, and the end of the part.
void AppendSheetTail(std::string& out, const PageSettings& page);

// The sheet's relationships part: one relationship per file link, the
// link's target exactly as given. Sliced like the hyperlinks.
void AppendSheetRelationships(std::string& out, std::span<const Hyperlink> links, std::size_t first, std::size_t total,
                              std::size_t fileLinksBefore);

// At least as many bytes as the worksheet part of the model takes (far more
// for most sheets): whether the part may need zip64 sizes.
std::uint64_t SheetPartBound(const SheetModel& model);
// Likewise for the sheet's relationships part.
std::uint64_t SheetRelationshipsBound(const SheetModel& model);

// The width a column element states for a width in characters: the
// application adds the cell padding (5 pixels of a 7-pixel digit) and
// rounds to 1/256 of a character.
double FileColumnWidth(double characters);

}  // namespace sheetforge::xl
