// The view's state without its drawing: the view window and snap value, the
// world rectangle the view covers, and the drawing's extents. A module of its
// own below the kit, so that the file formats can read and write the view
// without being able to reach the screen.
#pragma once

struct ViewWindow {
  float origin_x;  // world x at the drawing area's left edge
  float origin_y;  // world y at its top edge (world y grows downward)
  float scale_x;   // pixels per unit
  float scale_y;
};

extern ViewWindow view_window;
extern float snap_value;  // 0 = snap off, no grid

// The smallest and largest world coordinates of every entity: arcs by their
// circle's square, texts by their point alone; +-1e20 inverted when empty.
void compute_extents(float* xmin, float* ymin, float* xmax, float* ymax);
// Widens extents so that every text's cells lie inside them whole (a
// horizontal text runs right from its point, a vertical one down).
void widen_extents_by_texts(float* xmin, float* ymin, float* xmax, float* ymax);

// The world rectangle the view covers: origin to origin + max / scale.
float view_right();
float view_bottom();

// The view whose world rectangle runs from (x1, y1) to (x2, y2) on the
// screen layout's drawing area; false for a rectangle without area, which
// would make an endless scale.
bool view_from_corners(float x1, float y1, float x2, float y2, ViewWindow* view);

// Builds the stroke font, resets the store records, sets the initial view
// (scales max_x div 8 and max_y div 6, origin (0, 0), snap 0) and both
// counts to 0. Records are not freed.
void clear_drawing();
