// The constants of the object model (alignments, edges, line styles, colour
// indexes, orientations): the values the facade receives and the model
// checks and stores.
#pragma once

namespace sheetforge::xl {

enum : long {
    xlLeft = -4131,
    xlBottom = -4107,
    xlTop = -4160,
    xlEdgeTop = 8,
    xlEdgeBottom = 9,
    xlContinuous = 1,
    xlLandscape = 2,
    xlNoChange = 1,
    // Further values the model accepts beside the ones the writer uses.
    xlGeneral = 1,
    xlCenter = -4108,
    xlRight = -4152,
    xlJustify = -4130,
    xlDistributed = -4117,
    xlEdgeLeft = 7,
    xlEdgeRight = 10,
    xlLineStyleNone = -4142,
    xlDash = -4115,
    xlDot = -4118,
    xlDouble = -4119,
    xlColorIndexAutomatic = -4105,
    xlColorIndexNone = -4142,
    xlPortrait = 1,
};

}  // namespace sheetforge::xl
