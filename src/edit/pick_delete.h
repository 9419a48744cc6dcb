// The Y/N/B/Escape stepping dialogue over existing entities, its highlights
// and the three delete commands.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"
#include "store/store.h"

void delete_lines(WindowHandle window, int16_t* count);
void delete_texts(WindowHandle window, int16_t slot, int16_t* count);
void delete_arcs(WindowHandle window, int16_t* count);

LineEntity* pick_line_entity(WindowHandle window, int16_t* cancel);
ArcEntity* pick_arc_entity(WindowHandle window, int16_t* cancel);
// The first text of a component slot (0: the free drawing), shown highlighted;
// status 0 when there is one.
TextEntity* pick_text_entity(WindowHandle window, int16_t slot, int16_t* status);

// One piece of the dashed arc highlight: from one screen angle to the next
// (radians, counterclockwise on the screen), in the highlight colour or the
// erase colour.
struct DashedArcPiece {
  float from_angle, to_angle;
  bool highlighted;
};
constexpr int DASHED_ARC_MAX_PIECES = 80;
// The pieces of the arc highlight, in order; returns how many.
int dashed_arc_pieces(float cx, float cy, float start_x, float start_y, float end_x, float end_y,
                      DashedArcPiece* pieces);
