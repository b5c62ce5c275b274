// Fixture workbooks for the legacy-format tests, built through the object
// model as the workbook writer builds its sheet.
#pragma once

#include <string>
#include <vector>

#include "Workbook.hpp"

namespace xlsfixtures {

// The writer's sheet in small: whole-sheet formats, bold caption rows,
// merged caption bars with fills, font colours, sizes and borders, numbers,
// wrapped long texts, non-ASCII texts, names on whole rows, links to names and
// to files, landscape, print titles, footer and print area.
void BuildSheet(sheetforge::xl::Workbook& book);

// Enough distinct texts (8-bit and UTF-16, one of 20,000 characters) that the
// shared string table runs over many CONTINUE records; texts repeat too.
void BuildLongStrings(sheetforge::xl::Workbook& book);

// Column A of rows 1..kAstralTexts: text i (from 0) is i % 4 times "a",
// 1 + (i * 7) % 600 times U+1F600 and i in decimal, so that record breaks
// fall at every place of a text and of its surrogate pairs.
void BuildAstralTexts(sheetforge::xl::Workbook& book);
constexpr long kAstralTexts = 3000;

// The largest sheet the legacy format takes: every one of its 65,536 rows
// holds numbers, so the file needs more allocation table sectors than its
// header lists.
void BuildFullHeight(sheetforge::xl::Workbook& book);

struct Fixture {
    std::string name;
    void (*build)(sheetforge::xl::Workbook&);
};
const std::vector<Fixture>& Fixtures();

}  // namespace xlsfixtures
