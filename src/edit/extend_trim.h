// Extend/Trim: one end of a line or an arc onto the intersection with a
// boundary line or circle.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"
#include "store/store.h"

void extend_trim(WindowHandle window);

// The intersection of the two infinite lines, or (1e25, -1e25) when parallel.
void intersect_lines(float ax1, float ay1, float ax2, float ay2, float bx1, float by1, float bx2, float by2,
                     float* x, float* y);
// The two points where the infinite line meets the circle (the first with the
// larger x; for a vertical line, the larger y). Returns false when the line
// misses or only touches the circle.
bool intersect_line_circle(float x1, float y1, float x2, float y2, float cx, float cy, float r, float* X1,
                           float* Y1, float* X2, float* Y2);

// The three pairings on the records alone (no drawing): the changed entity's
// end (or arc end) nearer to E goes onto the intersection (the one nearer to
// I where a circle is involved). Return false, changing nothing, when there
// is no intersection. Ties in nearness go to the second candidate.
bool extend_line_to_line(const LineEntity& boundary, LineEntity* changed, float ex, float ey);
bool extend_arc_to_line(const LineEntity& boundary, ArcEntity* changed, float ex, float ey, float ix, float iy);
bool extend_line_to_circle(const ArcEntity& boundary, LineEntity* changed, float ex, float ey, float ix, float iy);
