#include "edit/draw.h"

#include <cmath>
#include <cstring>

#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

constexpr int POINT_BLANKS = 23;
constexpr int ARC_BLANKS = 35;

enum class Step { CENTRE, RADIUS, START_RAY, END_RAY, DONE };

// The point where the ray from the centre through (px, py) meets the circle.
void point_on_ray(float cx, float cy, float r, float px, float py, float* x, float* y) {
  double theta = std::atan2(static_cast<double>(py - cy), static_cast<double>(px - cx));
  *x = static_cast<float>(cx + r * std::cos(theta));
  *y = static_cast<float>(cy + r * std::sin(theta));
}

// Asks for the centre, the radius and, for an arc, both rays. Returns false
// when the user leaves at the centre.
bool enter_circle_or_arc(bool arc, float* cx, float* cy, float* r, float* sx, float* sy, float* ex, float* ey) {
  Step step = Step::CENTRE;
  int16_t right = 0;
  int16_t cancel = 0;
  float px = 0, py = 0;
  while (step != Step::DONE) {
    switch (step) {
      case Step::CENTRE:
        write_prompt("Select center for circle/arc.");
        pick_point(cx, cy, &right, &cancel);
        blank_prompt(ARC_BLANKS);
        if (cancel) return false;
        step = Step::RADIUS;
        break;
      case Step::RADIUS: {
        write_prompt("Select radius length.             ");
        pick_point_rubber(*cx, *cy, 0, &px, &py, &right, &cancel);
        blank_prompt(ARC_BLANKS);
        if (cancel) {
          step = Step::CENTRE;
          break;
        }
        float dx = px - *cx;
        float dy = py - *cy;
        *r = std::sqrt(dx * dx + dy * dy);
        if (*r == 0) break;  // ask again
        step = arc ? Step::START_RAY : Step::DONE;
        break;
      }
      case Step::START_RAY:
      case Step::END_RAY: {
        bool start = step == Step::START_RAY;
        write_prompt(start ? "Select arc starting ray.             " : "Select arc ending ray.             ");
        pick_point_rubber(*cx, *cy, 0, &px, &py, &right, &cancel);
        blank_prompt(ARC_BLANKS);
        if (cancel) {
          step = start ? Step::RADIUS : Step::START_RAY;
          break;
        }
        if (px == *cx && py == *cy) break;  // a ray needs a direction: ask again
        if (start) {
          point_on_ray(*cx, *cy, *r, px, py, sx, sy);
          step = Step::END_RAY;
        } else {
          point_on_ray(*cx, *cy, *r, px, py, ex, ey);
          step = Step::DONE;
        }
        break;
      }
      case Step::DONE:
        break;
    }
  }
  return true;
}

void draw_circle_or_arc(bool arc) {
  restore_drawing_viewport();  // the prompts go to the prompt line whatever window was current
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_mouse_hide();
  float cx = 0, cy = 0, r = 0, sx = 0, sy = 0, ex = 0, ey = 0;
  if (enter_circle_or_arc(arc, &cx, &cy, &r, &sx, &sy, &ex, &ey)) {
    select_drawing_window();
    draw_arc_world(cx, cy, r, sx, sy, ex, ey, 0, ENTITY_COLOUR);
    add_arc_entity(0, cx, cy, sx, sy, ex, ey, r, 0);
  }
  mplus_mouse_show();
}

}  // namespace

void enter_line(float* x1, float* y1, float* x2, float* y2, int16_t* flags, int16_t* cancel) {
  restore_drawing_viewport();  // the prompts go to the prompt line whatever window was current
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_mouse_hide();
  int16_t right = 0;
  int16_t cancelled = 0;
  for (;;) {
    *flags = 0;
    write_prompt("Select first point.");
    pick_point(x1, y1, &right, &cancelled);
    blank_prompt(POINT_BLANKS);
    if (cancelled) {
      mplus_mouse_show();
      *cancel = 1;
      return;
    }
    if (right) *flags |= DOT_AT_START;
    write_prompt("Select second point.");
    pick_point_rubber(*x1, *y1, 0, x2, y2, &right, &cancelled);
    blank_prompt(POINT_BLANKS);
    if (cancelled) continue;  // the first point is asked again
    if (right) *flags |= DOT_AT_END;
    break;
  }
  // The picks leave the whole screen as viewport: shift by the drawing
  // area's offset so the line lands where regeneration draws it.
  float ox = DRAWING_AREA_X / view_window.scale_x;
  float oy = DRAWING_AREA_Y / view_window.scale_y;
  draw_line_world(*x1 + ox, *y1 + oy, *x2 + ox, *y2 + oy, *flags, ENTITY_COLOUR);
  mplus_mouse_show();
  *cancel = 0;
}

void draw_line_command() {
  float x1, y1, x2, y2;
  int16_t flags = 0;
  int16_t cancel = 0;
  for (;;) {
    enter_line(&x1, &y1, &x2, &y2, &flags, &cancel);
    if (cancel) return;
    add_line_entity(0, x1, y1, x2, y2, flags);
  }
}

void draw_arc_command() { draw_circle_or_arc(true); }

void draw_circle_command() { draw_circle_or_arc(false); }

void enter_text(int16_t slot) {
  if (slot < 0 || slot >= SLOT_COUNT) return;
  gr_set_text_colour(PROMPT_COLOUR);
  WindowHandle popup = mplus_popup_open_text(10, 20, 13, 60, MPLUS_STYLE_DOUBLE_FRAME, 2, 0);
  if (popup == NO_WINDOW) return;  // no room to ask: nothing is entered
  mplus_mouse_hide();

  char field[TEXT_CAPACITY];
  char text[TEXT_CAPACITY];
  int16_t status = 0;
  float size = 0;
  int16_t orientation = 1;
  for (;;) {
    write_at(1, 1, "Enter scale of text:             ");
    for (;;) {
      gr_set_text_position(1, 22);
      read_text_field(&status, field, 5);
      if (status != FIELD_ENTER) {
        mplus_popup_close(popup);
        mplus_mouse_show();
        return;
      }
      size = field_to_real(field);
      if (size >= 0 && size <= 5.0f) break;  // written this way round so that a NaN is refused too
    }
    write_at(2, 1, "Do you want horizontal text? (Y/N)");
    orientation = ask_yes_no() ? 1 : 0;
    write_at(2, 1, "Enter text string:                ");
    do {
      gr_set_text_position(2, 20);
      read_text_field(&status, text, 10);
      for (char* c = text; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
      }
      if (status == FIELD_UP) {
        for (char* c = text; *c; ++c) *c = static_cast<char>(static_cast<unsigned char>(*c) | 0x80);
        status = FIELD_ENTER;
      }
    } while (status == FIELD_ENTER && text[0] == '\0');
    if (status == FIELD_ENTER) break;
  }
  mplus_popup_close(popup);

  float x = 0, y = 0;
  int16_t right = 0;
  int16_t cancel = 0;
  pick_point(&x, &y, &right, &cancel);
  if (cancel) {
    mplus_mouse_show();
    return;
  }
  select_drawing_window();
  draw_text_world(x, y, text, size, orientation, ENTITY_COLOUR);
  if (slot != 0) {
    // Component texts are held relative to the slot's first boundary corner.
    x -= drawing_store.slots[slot].x1;
    y -= drawing_store.slots[slot].y1;
  }
  add_text_entity(slot, x, y, text, size, orientation);
  mplus_mouse_show();
}
