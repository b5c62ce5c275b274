// The new floor an export is measured against: what the format itself costs
// once a writer is as quick as it gets. It loads the export file with
// pugixml, then deflates every sheet's XML, exactly as our writer rendered
// it, with zlib at level 1 on one thread.
//
//     ZlibFloor floor("/tmp/in/bench.xlsx");   // reads the sheets' XML, not timed
//     ZlibFloorTimes t = floor.Run("/tmp/in/export.xml");
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sheetforge::bench {

struct ZlibFloorTimes {
    double loading = 0;  // pugixml load of the export file
    double deflate = 0;  // zlib level 1, one thread, every sheet's XML
    std::size_t compressedBytes = 0;
    bool done = false;

    double Total() const { return loading + deflate; }
};

class ZlibFloor {
public:
    // Throws std::runtime_error when the workbook holds no sheet.
    explicit ZlibFloor(const std::string& workbookPath);

    ZlibFloorTimes Run(const std::string& exportPath) const;
    std::size_t SheetXmlBytes() const;
    std::size_t Sheets() const { return m_sheetXml.size(); }

private:
    static std::size_t Deflate(const std::string& xml, std::string& out);

    std::vector<std::string> m_sheetXml;  // one per worksheet
};

}  // namespace sheetforge::bench
