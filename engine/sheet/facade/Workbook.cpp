// Workbook and Application: the workbook owns its worksheets and stores
// itself through the serialiser, always atomically.
#include "Workbook.hpp"

#include "Utf8.hpp"

#include "AtomicFile.hpp"
#include "BookModel.hpp"
#include "CellAddress.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "XlsSerializer.hpp"
#include "XlsxSerializer.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace sheetforge::xl {

Workbook::Workbook() : m_model(std::make_unique<BookModel>()) {
    m_model->sheets.push_back(std::make_unique<SheetModel>("Sheet1"));
    m_sheets.push_back(std::make_unique<Worksheet>(*m_model->sheets.back()));
}

Workbook::~Workbook() = default;

Worksheet& Workbook::Worksheets(long index) {
    if (index < 1 || index > static_cast<long>(m_sheets.size())) {
        automation::Raise(automation::kSubscriptOutOfRange, "no worksheet " + std::to_string(index));
    }
    return *m_sheets[static_cast<std::size_t>(index - 1)];
}

Worksheet& Workbook::AddWorksheet() {
    m_model->sheets.push_back(std::make_unique<SheetModel>("Sheet" + std::to_string(m_sheets.size() + 1)));
    m_sheets.push_back(std::make_unique<Worksheet>(*m_model->sheets.back()));
    return *m_sheets.back();
}

SaveReport Workbook::SaveAs(std::string_view fileName, long /*accessMode*/) {
    const std::string path(fileName);
    CheckStorablePath(path);
    m_model->path = path;
    return Save();
}

void Workbook::ClaimFileName(std::string_view fileName) {
    const std::string path(fileName);
    ProveStorable(path);
    m_model->path = path;
}

namespace {

std::size_t CodePoints(std::string_view text) { return utf8::CountCodePoints(text); }

// The cells whose text the file cuts, each once, by the areas that were
// given a long text (few: the rest of the sheet is not looked at).
std::vector<SaveReport::CutText> CutTexts(const SheetModel& sheet) {
    std::vector<SaveReport::CutText> cut;
    std::set<std::pair<long, long>> seen;
    for (const Area& area : sheet.LongTextAreas()) {
        if (area.kind != Area::Kind::Cells) continue;
        for (long row = area.row1; row <= area.row2; ++row)
            for (long col = area.col1; col <= area.col2; ++col) {
                const CellValue value = sheet.Value(row, col);
                if (value.kind != CellValue::Kind::Text || FileCellText(value.text).size() == value.text.size() ||
                    !seen.emplace(row, col).second)
                    continue;
                std::string cell = AbsoluteAddress(Area{Area::Kind::Cells, row, col, row, col});
                std::erase(cell, '$');
                cut.push_back({std::move(cell), CodePoints(value.text)});
            }
    }
    return cut;
}

// The save goes on with the threads it has; the user hears how many.
std::string FewerThreadsNote(const XlsxSaveThreads& threads) {
    if (threads.whyFewer.empty()) return "";
    const std::string used = threads.fewest == 0   ? "by the saving thread alone instead of on "
                             : threads.fewest == 1 ? "on 1 thread instead of "
                                                   : "on " + std::to_string(threads.fewest) + " threads instead of ";
    return "The workbook was compressed " + used + std::to_string(threads.asked) + ": " + threads.whyFewer + ".";
}

void NoteThreads(const XlsxSaveThreads& threads, SaveReport& report) {
    report.plannedThreads = threads.asked;
    report.fewerThreads = FewerThreadsNote(threads);
}

}  // namespace

SaveReport Workbook::Save(const RowsSavedObserver& onRowsSaved, const SaveOptions& options) {
    if (m_model->closed) automation::Raise(automation::kSpreadsheetFailed, "the workbook is closed");
    if (m_model->path.empty()) automation::Raise(automation::kSpreadsheetFailed, "the workbook has no file name yet");
    // A legacy name gets a legacy file when the sheet fits its limits;
    // otherwise Office Open XML under the same name, so nothing is cut off.
    SaveReport report;
    if (IsXlsFileName(m_model->path)) {
        report.whyNotLegacy = XlsDoesNotFit(*m_model);
        if (report.whyNotLegacy.empty()) report.format = SaveReport::Format::Xls;
    }
    for (const auto& sheet : m_model->sheets) {
        std::vector<SaveReport::CutText> cut = CutTexts(*sheet);
        report.cutTexts.insert(report.cutTexts.end(), cut.begin(), cut.end());
    }
    // The serialiser hears the observer through the model, for this save only.
    m_model->onRowsSaved = onRowsSaved;
    struct ObserverReset {
        BookModel& book;
        ~ObserverReset() { book.onRowsSaved = nullptr; }
    } reset{*m_model};
    ReplaceAtomically(m_model->path, [&](const std::string& temporary) {
        if (report.format == SaveReport::Format::Xls)
            SaveXlsWorkbook(*m_model, temporary);
        else
            NoteThreads(WriteXlsx(*m_model, temporary, options), report);
    });
    return report;
}

void Workbook::Close() { m_model->closed = true; }

struct Application::State {
    std::vector<std::unique_ptr<Workbook>> workbooks;
    bool quit = false;
};

Application::Application() : m_p(std::make_unique<State>()) {}
Application::~Application() = default;

Workbook& Application::AddWorkbook() {
    if (m_p->quit) automation::Raise(automation::kSpreadsheetFailed, "the application has quit");
    m_p->workbooks.push_back(std::make_unique<Workbook>());
    return *m_p->workbooks.back();
}

// Workbooks stay alive until the application object goes, so references the
// caller still holds remain valid.
void Application::Quit() { m_p->quit = true; }

}  // namespace sheetforge::xl
