// The grey title band the list pages paint above their lists.
#pragma once

#include <QFont>
#include <QPoint>
#include <string>

#include "VxGUI/Color.h"

class QPainter;

namespace wtxkit {

// "宋体" resolved to an installed font, `height` the cell height in pixels.
QFont BandFont(int height, int weight);

// A rectangle from (0, 0) to (width, height) filled with `colour`, drawn with the
// default pen (one black pixel).
void PaintTitleBand(QPainter& painter, int width, int height, COLORREF colour);

// Black text of BandFont(height, weight) on `colour`, its cell's top left at `at`.
void PaintBandText(QPainter& painter, QPoint at, int height, int weight, const std::string& text, COLORREF colour);

}  // namespace wtxkit
