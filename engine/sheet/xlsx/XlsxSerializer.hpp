// Stores a workbook model as an Office Open XML workbook, written by our own
// code: the XML of every part is rendered into buffers, deflated by zlib on
// several threads (CompressionThreads) and put into the zip container by minizip.
// It reads the model only; the legacy format has a serialiser of its own
// beside this one.
//
//     WriteXlsx(workbook.Model(), "/tmp/.PK1.xlsx.a1b2c3");
#pragma once

#include <string>

#include "SaveOptions.hpp"

namespace sheetforge::xl {

struct BookModel;

// The threads that compressed a save: CompressionThreads asked for, the
// fewest that ran (0: the saving thread alone), and why they were fewer
// ("" when they were not): no thread could be started, or memory ran out.
struct XlsxSaveThreads {
    unsigned asked = 0;
    unsigned fewest = 0;
    std::string whyFewer;
};

// Writes the whole workbook to fileName (created or truncated). Raises 1004
// when the file cannot be written completely (a full disk, a failed write),
// naming the part and the reason; the caller removes what was written. The
// file's bytes do not depend on the threads (options.maxThreads).
XlsxSaveThreads WriteXlsx(const BookModel& book, const std::string& fileName, const SaveOptions& options = {});

}  // namespace sheetforge::xl
