// The export data reader: loads the export document, checks its root and
// walks the structure of the run's object kind into the record tables
// (modRecords). It has no fields of its own.
#pragma once

#include "XmlDocument.hpp"

#include <memory>
#include <string_view>

namespace sheetforge {

class clsXMLPars {
public:
    // Replaces oDoc with a new document loaded from sXFullPath; logs a parse
    // error and returns False when the file does not parse.
    bool LoadCurrentXML(std::unique_ptr<XmlDocument>& oDoc, std::string_view sXFullPath);
    // Fills the record table of g_iObjectKind and sets g_lMainUBound.
    void MainXStruct(const XmlDocument& oDoc);

    // (the reader's other procedures are declared here as they are built)
};

}  // namespace sheetforge
