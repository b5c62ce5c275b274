// One edge of a range's border.
#pragma once

#include "Area.hpp"

namespace sheetforge::xl {

class Worksheet;

class Border {
public:
    Border(Worksheet& sheet, Area area, long edge) : m_sheet(&sheet), m_area(area), m_lEdge(edge) {}
    // xlContinuous; the edge of the whole range (xlEdgeTop, xlEdgeBottom).
    void SetLineStyle(long style);

private:
    Worksheet* m_sheet;
    Area m_area;
    long m_lEdge;
};

}  // namespace sheetforge::xl
