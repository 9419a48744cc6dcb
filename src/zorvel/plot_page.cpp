/*
 * Fits the plot area onto the page, clips far segments and formats numbers for the page writers.
 */
#include "plot_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double plot_page_scale() {
  // The tighter direction decides, so the area fits both ways.
  return std::min((PAGE_WIDTH - 2 * PAGE_MARGIN) / PLOT_AREA_WIDTH, (PAGE_HEIGHT - 2 * PAGE_MARGIN) / PLOT_AREA_HEIGHT);
}

double plot_page_left() { return (PAGE_WIDTH - PLOT_AREA_WIDTH * plot_page_scale()) / 2; }

PlotClip plot_page_clip() {
  // Dividing by the scale turns points into plot units.
  const double half_stroke = LINE_WIDTH_POINTS / plot_page_scale() / 2;
  return {-half_stroke, -half_stroke, PLOT_AREA_WIDTH + 2 * half_stroke, PLOT_AREA_HEIGHT + 2 * half_stroke};
}

bool clip_far(double* x1, double* y1, double* x2, double* y2) {
  double t0 = 0, t1 = 1;
  const double dx = *x2 - *x1, dy = *y2 - *y1;
  // Negative p means entering across that edge, raising t0; positive means leaving, lowering t1.
  // From (0, 0) to (200000, 0), the right edge gives t1 = 0.5, so the end becomes 100000.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x1 + FAR_AWAY, FAR_AWAY - *x1, *y1 + FAR_AWAY, FAR_AWAY - *y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // Parallel to this edge and outside it.
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double sx = *x1, sy = *y1;
  *x1 = sx + t0 * dx;
  *y1 = sy + t0 * dy;
  *x2 = sx + t1 * dx;
  *y2 = sy + t1 * dy;
  return true;
}

bool near_page(double x, double y) { return std::fabs(x) <= FAR_AWAY && std::fabs(y) <= FAR_AWAY; }

void plot_number(std::string* out, double value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  // Trailing zeros say nothing and cost bytes.
  std::string text = buffer;
  // Without a point, stripping would turn 100 into 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A value like -0.0001 prints as -0.000 and strips to this.
  if (text == "-0") text = "0";
  out->append(text);
}

void plot_point(std::string* out, double x, double y) {
  plot_number(out, x);
  out->push_back(' ');
  plot_number(out, y);
}
