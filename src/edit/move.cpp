#include "edit/move.h"

#include <cstring>

#include "edit/pick_delete.h"
#include "platform/keycodes.h"
#include "platform/screen/gr.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

constexpr int BASE_BLANKS = 32;
constexpr int OFFSET_BLANKS = 20;

// The pointer as a world point of the drawing window, snapped.
void pointer_point(int px, int py, float* x, float* y) {
  pointer_to_world(px, py, x, y);
  *x = snap_to_grid(*x, snap_value);
  *y = snap_to_grid(*y, snap_value);
}

// The pointer, followed until a press inside the drawing window accepts the
// point or Escape cancels it. The preview is drawn with show(dx, dy) and
// taken off with hide(dx, dy), d being the offset from the base point.
struct Follow {
  float base_x, base_y;
  float x, y;  // P
  int px, py, left, right;
  char key;

  float dx() const { return x - base_x; }
  float dy() const { return y - base_y; }
};

template <class Show, class Hide>
int16_t follow_pointer(Follow* f, Show show, Hide hide) {
  restore_drawing_viewport();
  wait_buttons_up();
  mplus_mouse_state(&f->px, &f->py, &f->left, &f->right);
  f->key = ' ';
  pointer_point(f->px, f->py, &f->x, &f->y);
  int16_t status = 0;
  for (;;) {
    show(f->dx(), f->dy());
    int last_x = f->px;
    int last_y = f->py;
    do {
      poll_pointer(&f->px, &f->py, &f->left, &f->right, &f->key);
    } while (f->px == last_x && f->py == last_y && !f->left && !f->right && f->key == ' ');
    hide(f->dx(), f->dy());
    pointer_point(f->px, f->py, &f->x, &f->y);
    write_readout(f->x, f->y);
    if (f->key == 'e' || f->key == 'E') {
      float ex = f->x;
      float ey = f->y;
      int16_t left = 0, right = 0, cancel = 0;
      pick_endpoint(&ex, &ey, &left, &right, &cancel);
      if (!cancel) {
        f->x = ex;
        f->y = ey;
        break;
      }
    }
    if (f->key == CHAR_ESCAPE) {
      status = 1;
      break;
    }
    if ((f->left || f->right) && mplus_window_contains(screen_layout.drawing_window, f->px, f->py)) break;
  }
  wait_buttons_up();
  erase_readout();
  return status;
}

// Previews are drawn over the whole screen, shifted onto the pixels where
// the drawing window shows the world point.
float preview_x(float x) { return x + DRAWING_AREA_X / view_window.scale_x; }
float preview_y(float y) { return y + DRAWING_AREA_Y / view_window.scale_y; }

void xor_segment(float x1, float y1, float x2, float y2) {
  draw_xor_line(preview_x(x1), preview_y(y1), preview_x(x2), preview_y(y2), MARK_COLOUR);
}

void draw_line_record(const LineEntity& l, int16_t colour) { draw_line_world(l.x1, l.y1, l.x2, l.y2, l.flags, colour); }

void draw_arc_record(const ArcEntity& a, int16_t colour) {
  draw_arc_world(a.cx, a.cy, a.radius, a.start_x, a.start_y, a.end_x, a.end_y, a.tag, colour);
}

// Asks for the base point; false when the user goes back to the pick.
bool pick_base(const char* prompt, float* bx, float* by) {
  write_prompt(prompt);
  int16_t right = 0;
  int16_t cancel = 0;
  pick_point(bx, by, &right, &cancel);
  blank_prompt(BASE_BLANKS);
  return !cancel;
}

void text_box(const TextEntity& t, float* width, float* height) {
  float length = static_cast<float>(std::strlen(t.text));
  if (t.orientation == 1) {
    *width = length * t.size;
    *height = t.size;
  } else {
    *width = t.size;
    *height = length * t.size;
  }
}

struct MoveTexts {
  const char* pick_prompt;
  int pick_blanks;
  const char* base_prompt;
};

// The frame the three Move commands share: pick the entity, then a base
// point, then drag it; Escape in the drag asks for the base point again and
// Escape at the base point goes back to the pick.
template <class Pick, class Draw, class Drag>
void run_move(const MoveTexts& texts, Pick pick, Draw draw, Drag drag) {
  restore_drawing_viewport();
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_mouse_hide();
  for (;;) {
    restore_drawing_viewport();
    write_prompt(texts.pick_prompt);
    auto* entity = pick();
    blank_prompt(texts.pick_blanks);
    if (!entity) {
      mplus_mouse_show();
      return;
    }
    float bx = 0, by = 0;
    while (pick_base(texts.base_prompt, &bx, &by)) {
      write_prompt("Select offset point.");
      select_drawing_window();
      draw(*entity, screen_layout.background_colour);
      int16_t status = drag(entity, bx, by);
      select_drawing_window();
      draw(*entity, ENTITY_COLOUR);
      restore_drawing_viewport();
      if (status == 0) {
        blank_prompt(OFFSET_BLANKS);
        mplus_mouse_show();
        return;
      }
    }
  }
}

// The drags: status 0, moved (the coordinates have had the pointer's point
// less the base point added); 1, cancelled.
int16_t drag_line(float* x1, float* y1, float* x2, float* y2, float base_x, float base_y) {
  Follow f{base_x, base_y, 0, 0, 0, 0, 0, 0, ' '};
  auto preview = [&](float dx, float dy) { xor_segment(*x1 + dx, *y1 + dy, *x2 + dx, *y2 + dy); };
  int16_t status = follow_pointer(&f, preview, preview);
  if (status == 0) {
    *x1 += f.dx();
    *y1 += f.dy();
    *x2 += f.dx();
    *y2 += f.dy();
  }
  return status;
}

int16_t drag_text_box(float* x, float* y, float width, float height, float base_x, float base_y) {
  Follow f{base_x, base_y, 0, 0, 0, 0, 0, 0, ' '};
  auto preview = [&](float dx, float dy) {
    float left = *x + dx;
    float top = *y + dy;
    xor_segment(left, top, left, top + height);
    xor_segment(left, top, left + width, top);
    xor_segment(left, top + height, left + width, top + height);
    xor_segment(left + width, top, left + width, top + height);
  };
  int16_t status = follow_pointer(&f, preview, preview);
  if (status == 0) {
    *x += f.dx();
    *y += f.dy();
  }
  return status;
}

int16_t drag_arc(float* cx, float* cy, float radius, float* start_x, float* start_y, float* end_x, float* end_y,
                 float base_x, float base_y) {
  Follow f{base_x, base_y, 0, 0, 0, 0, 0, 0, ' '};
  // The arc preview is drawn and erased in replace mode, so it is clipped to
  // the drawing area: erasing over the menu bar or the prompt line would
  // leave holes there that nothing repairs.
  auto draw = [&](float dx, float dy, int16_t colour) {
    select_drawing_window();
    gr_set_view_origin(0, 0);
    draw_arc_world(preview_x(*cx + dx), preview_y(*cy + dy), radius, preview_x(*start_x + dx),
                   preview_y(*start_y + dy), preview_x(*end_x + dx), preview_y(*end_y + dy), 0, colour);
    restore_drawing_viewport();
  };
  auto show = [&](float dx, float dy) { draw(dx, dy, MARK_COLOUR); };
  auto hide = [&](float dx, float dy) { draw(dx, dy, screen_layout.background_colour); };
  int16_t status = follow_pointer(&f, show, hide);
  if (status == 0) {
    *cx += f.dx();
    *cy += f.dy();
    *start_x += f.dx();
    *start_y += f.dy();
    *end_x += f.dx();
    *end_y += f.dy();
  }
  return status;
}

}  // namespace

void move_line() {
  run_move({"Pick line to move.  Is this it? (Y/N/B/ESC)      ", 61, "Select base point for line move."},
           [] {
             int16_t cancel = 0;
             return pick_line_entity(screen_layout.drawing_window, &cancel);
           },
           draw_line_record,
           [](LineEntity* l, float bx, float by) { return drag_line(&l->x1, &l->y1, &l->x2, &l->y2, bx, by); });
}

void move_arc() {
  run_move({"Pick arc to move.  Is this it? (Y/N/B/ESC)      ", 48, "Select base point for arc move."},
           [] {
             int16_t cancel = 0;
             return pick_arc_entity(screen_layout.drawing_window, &cancel);
           },
           draw_arc_record,
           [](ArcEntity* a, float bx, float by) {
             return drag_arc(&a->cx, &a->cy, a->radius, &a->start_x, &a->start_y, &a->end_x, &a->end_y, bx, by);
           });
}

void move_text(int16_t slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return;
  // Component texts are held relative to the slot's origin. The drag works
  // on the absolute place and the record only takes its result, so a
  // cancelled drag leaves the stored position exactly as it was.
  const ComponentSlot& owner = drawing_store.slots[slot];
  float ox = slot != 0 ? owner.x1 : 0.0f;
  float oy = slot != 0 ? owner.y1 : 0.0f;
  run_move({"Pick text to move.  Is this it? (Y/N/B/ESC)      ", 49, "Select base point for text move."},
           [slot] {
             int16_t status = 0;
             return pick_text_entity(screen_layout.drawing_window, slot, &status);
           },
           [ox, oy](const TextEntity& t, int16_t colour) {
             draw_text_world(t.x + ox, t.y + oy, t.text, t.size, t.orientation, colour);
           },
           [ox, oy](TextEntity* t, float bx, float by) {
             float x = t->x + ox;
             float y = t->y + oy;
             float width = 0, height = 0;
             text_box(*t, &width, &height);
             int16_t status = drag_text_box(&x, &y, width, height, bx, by);
             if (status == 0) {
               t->x = x - ox;
               t->y = y - oy;
             }
             return status;
           });
}
