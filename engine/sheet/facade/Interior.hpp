// The fill of a range.
#pragma once

#include "Area.hpp"

namespace sheetforge::xl {

class Worksheet;

class Interior {
public:
    Interior(Worksheet& sheet, Area area) : m_sheet(&sheet), m_area(area) {}
    void SetColorIndex(long index);

private:
    Worksheet* m_sheet;
    Area m_area;
};

}  // namespace sheetforge::xl
