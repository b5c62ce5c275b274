// The page setup of a worksheet.
#pragma once

#include <string_view>

namespace sheetforge::xl {

class Worksheet;

class PageSetup {
public:
    explicit PageSetup(Worksheet& sheet) : m_sheet(&sheet) {}
    void SetOrientation(long orientation);
    void SetPrintTitleRows(std::string_view address);
    void SetPrintArea(std::string_view address);
    void SetCenterFooter(std::string_view text);
    // Zoom False with FitToPagesWide and FitToPagesTall: the print is scaled
    // to that many pages across and down; 0 lets that direction follow from
    // the other (FitToPagesTall False).
    //   setup.SetFitToPages(1, 0);  // one page wide, as many pages tall as needed
    void SetFitToPages(long wide, long tall);

private:
    Worksheet* m_sheet;
};

}  // namespace sheetforge::xl
