// The sheet facade: the workbook and the application the writer drives. The
// workbook owns its worksheets (the models) and stores itself through the
// serialiser that fits its file name and content, always atomically.
#pragma once

#include "SaveOptions.hpp"
#include "Spreadsheet.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge::xl {

// The data behind a workbook (its sheets' models, its file); the serialisers
// read it.
struct BookModel;

// What a save wrote: the file format chosen, and why a legacy (.xls) name got
// Office Open XML instead ("" when the format is the one the name asks for).
struct SaveReport {
    enum class Format { Xls, Xlsx };
    Format format = Format::Xlsx;
    std::string whyNotLegacy;
    // A cell whose text the file holds cut to kMaxCellCharacters characters.
    struct CutText {
        std::string cell;        // "B7"
        std::size_t characters;  // the text's whole length
    };
    std::vector<CutText> cutTexts;
    // How many threads compressed an Office Open XML save and why fewer than
    // planned; "" when all planned threads did.
    std::string fewerThreads;
    // The threads planned to compress an Office Open XML save; 0 for a
    // legacy save.
    unsigned plannedThreads = 0;
};

// Told, per batch of rows, how many rows of the sheet a save has stored.
using RowsSavedObserver = std::function<void(long rowsSaved, long rowsTotal)>;

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Worksheet& Worksheets(long index);  // 1-based; 9 outside
    long WorksheetCount() const { return static_cast<long>(m_sheets.size()); }
    // Worksheets.Add after the last sheet: "Sheet2", "Sheet3", ...
    Worksheet& AddWorksheet();
    // Stores the workbook at once under fileName (the early check that the
    // path is writable); later saves go to the same path.
    SaveReport SaveAs(std::string_view fileName, long accessMode);
    // Names the file later saves go to, after proving that a file can be
    // stored there (1004 with the reason otherwise); writes nothing under
    // that name, so an old file of that name stays as it is until Save.
    void ClaimFileName(std::string_view fileName);
    // Stores the content atomically: a temporary file in the same folder,
    // renamed over the final name. A failed save leaves no truncated file.
    // onRowsSaved, when given, follows the save batch by batch.
    SaveReport Save(const RowsSavedObserver& onRowsSaved = {}, const SaveOptions& options = {});
    void Close();

    BookModel& Model() { return *m_model; }
    const BookModel& Model() const { return *m_model; }

private:
    std::unique_ptr<BookModel> m_model;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;  // one per model sheet, in order
};

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Workbooks.Add: a new workbook owned by the application.
    Workbook& AddWorkbook();
    void Quit();

private:
    struct State;
    std::unique_ptr<State> m_p;
};

}  // namespace sheetforge::xl
