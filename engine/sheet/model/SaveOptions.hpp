// How a workbook is saved, passed from Workbook::Save to the serialisers.
#pragma once

namespace sheetforge::xl {

struct SaveOptions {
    // At most this many threads compress an Office Open XML save, beside the
    // saving thread; 0: as many as the processors allow.
    unsigned maxThreads = 0;
};

}  // namespace sheetforge::xl
