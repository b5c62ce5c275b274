// The data behind a workbook: its sheets and the file it is stored in. The
// serialisers read it; the facade's Workbook owns it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SheetModel.hpp"

namespace sheetforge::xl {

struct BookModel {
    std::vector<std::unique_ptr<SheetModel>> sheets;  // "Sheet1", then any added
    std::string path;                                 // "" until SaveAs
    bool closed = false;
    // Told by a serialiser, per batch of rows, how many rows of the sheet it
    // has stored; empty when nobody watches the save.
    std::function<void(long rowsSaved, long rowsTotal)> onRowsSaved;
};

}  // namespace sheetforge::xl
