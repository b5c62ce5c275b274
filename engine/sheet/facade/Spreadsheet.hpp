// The spreadsheet application the workbook writer drives: an in-memory model
// of application, workbook, worksheet and ranges with exactly the operations
// the writer uses, under the object model's names. Rows and columns are
// 1-based. Any operation outside the sheet's bounds (1,048,576 rows x 16,384
// columns), or otherwise refused, raises runtime error 1004.
//
// Formats follow the application's rule: a property set on the whole sheet,
// a column, a row, a range or a cell applies to every cell it covers and
// overrides what was set on them before (later wins).
//
// This header is the contract the writer codes against; each class lives in
// its own file pair behind it.
#pragma once

#include "Area.hpp"
#include "Border.hpp"
#include "Font.hpp"
#include "Hyperlinks.hpp"
#include "Interior.hpp"
#include "Names.hpp"
#include "PageSetup.hpp"
#include "Range.hpp"
#include "SheetLimits.hpp"
#include "Worksheet.hpp"
#include "XlConstants.hpp"
