// The workbook's parts besides its sheets and styles: content types, the
// package's and the workbook's relationships, the document properties and
// the workbook part itself (sheets, defined names with print areas and
// print titles). Sheet n (from 1) is xl/worksheets/sheet<n>.xml.
//
//     AppendContentTypes(xml, 1);
//     AppendWorkbookHead(xml, book, true);
//     AppendDefinedNames(xml, model.Names(), 0, model.Name());
//     AppendWorkbookTail(xml, true);
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "BookModel.hpp"

namespace sheetforge::xl {

void AppendContentTypes(std::string& out, std::size_t sheets);
void AppendPackageRelationships(std::string& out);
void AppendWorkbookRelationships(std::string& out, std::size_t sheets);
void AppendAppProperties(std::string& out, const BookModel& book);
// Created and modified at `now`, in UTC.
void AppendCoreProperties(std::string& out, std::time_t now);

// The workbook part up to its defined names (opened when there are any),
// then the names, then the rest.
void AppendWorkbookHead(std::string& out, const BookModel& book, bool hasNames);
// A slice of a sheet's names; `sheet` counts from 0.
void AppendDefinedNames(std::string& out, std::span<const DefinedName> names, std::size_t sheet,
                        std::string_view sheetName);
// The sheet's print area and print titles, as the names the application
// gives them.
void AppendPrintNames(std::string& out, const PageSettings& page, std::size_t sheet, std::string_view sheetName);
void AppendWorkbookTail(std::string& out, bool hasNames);

// Whether the sheet needs any defined name.
bool HasDefinedNames(const SheetModel& model);

}  // namespace sheetforge::xl
