// Where the plot lands on the printed page, shared by the PDF and the SVG
// writers: US Letter in points, half an inch of margin around the plot area,
// which keeps its proportions.
#pragma once
#include <string>

#include "formats/plot_format.h"

constexpr double PAGE_WIDTH = 612;
constexpr double PAGE_HEIGHT = 792;
constexpr double PAGE_MARGIN = 36;
constexpr double LINE_WIDTH_POINTS = 0.6;
// End dots: the screen's 2-pixel radius at the start-up scale of 79 pixels
// per unit, in plot units of the start-up view (148.75 per unit).
constexpr double DOT_RADIUS = 2.0 / 79.0 * 148.75;
// Beyond this a segment is clipped first, so that far-away geometry cannot
// wrap onto the page (PDF devices keep coordinates in fixed point).
constexpr double FAR_AWAY = 1e5;

// Points per plot unit, and the page point where the plot area's top left
// corner lies.
double plot_page_scale();
double plot_page_left();

// The page's drawing area in plot units: the plot area and half a stroke
// beyond it on every side, so that strokes lying on the drawing's extents
// (the plot area's edges) keep their whole width.
struct PlotClip {
  double x, y, width, height;
};
PlotClip plot_page_clip();

// Liang-Barsky clipping of a segment to the square of +-FAR_AWAY; false when
// nothing of it is left.
bool clip_far(double* x1, double* y1, double* x2, double* y2);
bool near_page(double x, double y);

// A number of plot units as the page files write it: to the thousandth,
// with no trailing zeros (a printer dot is far coarser); a point is two.
void plot_number(std::string* out, double value);
void plot_point(std::string* out, double x, double y);
