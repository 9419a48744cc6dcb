// Placeholders until the editing commands are written; each is removed from
// here as its real definition lands.
#include "edit/draw.h"
#include "edit/extend_trim.h"
#include "edit/move.h"
#include "edit/pick_delete.h"

// Reports a cancel at once and leaves the other outputs unwritten, so a caller may read the
// coordinates only after finding cancel at 0.
void enter_line(float*, float*, float*, float*, int16_t*, int16_t* cancel) { *cancel = 1; }
void draw_line_command() {}
void draw_arc_command() {}
void draw_circle_command() {}
void enter_text(int16_t) {}
void delete_lines(WindowHandle, int16_t* count) { *count = 0; }
void delete_texts(WindowHandle, int16_t, int16_t* count) { *count = 0; }
void delete_arcs(WindowHandle, int16_t* count) { *count = 0; }
LineEntity* pick_line_entity(WindowHandle, int16_t* cancel) { *cancel = 1; return nullptr; }
ArcEntity* pick_arc_entity(WindowHandle, int16_t* cancel) { *cancel = 1; return nullptr; }
void draw_dashed_arc_world(float, float, float, float, float, float, float, int16_t, int16_t) {}
void move_line() {}
void move_arc() {}
void move_text(int16_t) {}
TextEntity* pick_text_entity(WindowHandle, int16_t, int16_t* status) { *status = 1; return nullptr; }
// Returns 1 and leaves the end points as the caller passed them; the two drags below do the same
// with their outputs.
int16_t drag_line(float*, float*, float*, float*, float, float) { return 1; }
int16_t drag_arc(float*, float*, float, float*, float*, float*, float*, float, float) { return 1; }
int16_t drag_text_box(float*, float*, float, float, float, float) { return 1; }
void extend_trim(WindowHandle) {}
// Both outputs are written although nothing is calculated, so the caller reads defined numbers;
// there is no return value to test.
void intersect_lines(float, float, float, float, float, float, float, float, float* x, float* y) { *x = 1e25f; *y = -1e25f; }
// False comes with the four outputs unwritten, so they are not to be read then.
bool intersect_line_circle(float, float, float, float, float, float, float, float*, float*, float*, float*) { return false; }
