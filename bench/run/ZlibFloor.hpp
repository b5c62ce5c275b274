// The new floor an export is measured against: what the format itself costs
// once a writer is as quick as it gets. It loads the export file with
// pugixml, then deflates the sheet's XML, exactly as our writer rendered it,
// with zlib at level 1 on one thread.
//
//     ZlibFloor floor("/tmp/in/bench.xlsx");   // reads the sheet's XML, not timed
//     ZlibFloorTimes t = floor.Run("/tmp/in/export.xml");
#pragma once

#include <cstddef>
#include <string>

namespace sheetforge::bench {

struct ZlibFloorTimes {
    double loading = 0;   // pugixml load of the export file
    double deflate = 0;   // zlib level 1, one thread, the sheet's XML
    std::size_t compressedBytes = 0;
    bool done = false;

    double Total() const { return loading + deflate; }
};

class ZlibFloor {
public:
    // Throws std::runtime_error when the workbook holds no first sheet.
    explicit ZlibFloor(const std::string& workbookPath);

    ZlibFloorTimes Run(const std::string& exportPath) const;
    std::size_t SheetXmlBytes() const { return m_sheetXml.size(); }

private:
    std::string m_sheetXml;
};

}  // namespace sheetforge::bench
