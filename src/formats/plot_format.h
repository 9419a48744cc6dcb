// The plot file between the editor (io/print, which writes it) and the
// print program (zorvel, which reads it and puts it on a page): the records
// are described with the print program's reader; the area they fill is
// fixed here for both.
#pragma once

// The plot area in plot units: the drawing is scaled to fit it, keeping its
// proportions, and the page holds the whole area. 32-bit reals, as the
// editor's scale is worked out in them.
constexpr float PLOT_AREA_WIDTH = 1190.0f;
constexpr float PLOT_AREA_HEIGHT = 1490.0f;
