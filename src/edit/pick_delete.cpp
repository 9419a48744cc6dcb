/*
 * Walks the user through the entities of the drawing store one at a time, highlights the current
 * one until a key decides, and deletes those taken or hands one back. step_to_choice does the
 * walking on a Cursor; step_lines, step_arcs and step_texts supply the lists, the visibility test
 * and the drawing, and pass a taken record to a callback. A callback that returns true goes on
 * from the cursor, as the deletes do; one that returns false ends the dialogue, as the picks do.
 * The window is selected before the walk and the drawing viewport restored after it.
 */
#include "edit/pick_delete.h"

#include <cmath>

#include "platform/keycodes.h"
#include "platform/screen/gr.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "view/picks.h"
#include "view/view.h"

namespace {

constexpr float FULL_TURN = 6.283185308f;
// A full turn holds 71 whole steps and a shorter rest, so 72 pieces, within DASHED_ARC_MAX_PIECES.
// A step below about 0.079 would need a larger limit.
constexpr float DASH_STEP = 0.0873f;  // about 5 degrees

enum class Answer { TAKE, NEXT, BACK, ESCAPE, OTHER };

Answer read_answer() {
  int key = read_key();
  if (key == 0) {
    // An extended key: its scan code follows and must not be taken for a letter.
    read_key();
    return Answer::OTHER;
  }
  switch (key) {
    case 'Y':
    case 'y':
      return Answer::TAKE;
    case 'N':
    case 'n':
      return Answer::NEXT;
    case 'B':
    case 'b':
      return Answer::BACK;
    case CHAR_ESCAPE:
      return Answer::ESCAPE;
    default:
      return Answer::OTHER;
  }
}

// The visible rectangle, taken once when a dialogue starts; edges included.
struct ViewBounds {
  float left, top, right, bottom;
  bool contains(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

ViewBounds view_bounds() { return {view_window.origin_x, view_window.origin_y, view_right(), view_bottom()}; }

template <class T>
struct Cursor {
  // The index given to list_at. A null record beside it means that this list is used up, which is
  // also how an empty list starts.
  int list;
  T* record;
};

// Steps the cursor to the candidate the user takes with Y. Returns false when
// the dialogue ends: Escape, or no candidate left (B at the first record of a
// list moves on to the next list, so with a single list it ends the dialogue).
template <class T, class ListAt, class InView, class Highlight, class Normal>
bool step_to_choice(Cursor<T>* at, int list_count, ListAt list_at, InView in_view, Highlight highlight,
                    Normal draw_normal) {
  for (;;) {
    T* record = at->record;
    // Null comes from an empty list, from N at the last record, from B at the first or from
    // deleting the last one. The next head may be null too, so empty lists are passed over.
    if (!record) {
      if (at->list + 1 >= list_count) return false;
      ++at->list;
      at->record = list_at(at->list)->head;
      continue;
    }
    if (!in_view(*record)) {
      at->record = record->next;
      continue;
    }
    Answer answer;
    do {
      highlight(*record);
      answer = read_answer();
    } while (answer == Answer::OTHER);
    // The taken record is still highlighted and the cursor still on it. The callback must erase it
    // or draw it normally, and must move the cursor itself if it frees the record.
    if (answer == Answer::TAKE) return true;
    draw_normal(*record);
    if (answer == Answer::ESCAPE) return false;
    at->record = answer == Answer::NEXT ? record->next : record->prev;
  }
}

void select_window(WindowHandle window) {
  mplus_window_select(window);
  mplus_window_set_origin(window, 0, 0);
}

// --- Lines and wire segments: slot 0's lines, then each connection's wires.

int line_list_count() {
  int connections = drawing_store.connection_count;
  // Keeps a count out of range from leading line_list to connections that do not exist. With 3
  // connections the result is 4: list 0 is slot 0's lines, lists 1 to 3 are the wires of
  // connections 1 to 3.
  if (connections < 0) connections = 0;
  if (connections > MAX_CONNECTIONS) connections = MAX_CONNECTIONS;
  return connections + 1;
}

EntityList<LineEntity>* line_list(int index) {
  return index == 0 ? &drawing_store.slots[0].lines : &drawing_store.connections[index].wires;
}

void draw_line_record(const LineEntity& l, int16_t colour) { draw_line_world(l.x1, l.y1, l.x2, l.y2, l.flags, colour); }

void highlight_line(const LineEntity& l) {
  // The solid line goes first, as it would otherwise show in the gaps between the dashes.
  draw_line_record(l, screen_layout.background_colour);
  draw_dashed_line_world(l.x1, l.y1, l.x2, l.y2, l.flags, HIGHLIGHT_COLOUR);
}

template <class Taken>
void step_lines(Taken taken) {
  ViewBounds view = view_bounds();
  Cursor<LineEntity> at{0, line_list(0)->head};
  // One end in view is enough; a line that crosses the view with both ends outside is not offered.
  auto in_view = [&](const LineEntity& l) { return view.contains(l.x1, l.y1) || view.contains(l.x2, l.y2); };
  auto normal = [](const LineEntity& l) { draw_line_record(l, ENTITY_COLOUR); };
  while (step_to_choice(&at, line_list_count(), line_list, in_view, highlight_line, normal)) {
    if (!taken(&at)) return;
  }
}

// --- Arcs and circles of slot 0.

EntityList<ArcEntity>* arc_list(int) { return &drawing_store.slots[0].arcs; }

// An arc in dashes of the colour and the background colour: the highlight
// of the arc a question is about.
void draw_dashed_arc_world(float cx, float cy, float radius, float start_x, float start_y, float end_x, float end_y,
                           int16_t tag, int16_t colour) {
  DashedArcPiece pieces[DASHED_ARC_MAX_PIECES];
  int n = dashed_arc_pieces(cx, cy, start_x, start_y, end_x, end_y, pieces);
  for (int i = 0; i < n; ++i) {
    // Angles run counterclockwise on the screen while y grows downwards, hence the minus before
    // the sine: around (1, 1) with radius 1, a quarter turn gives (1, 0), above the centre.
    float x1 = cx + radius * std::cos(pieces[i].from_angle);
    float y1 = cy - radius * std::sin(pieces[i].from_angle);
    float x2 = cx + radius * std::cos(pieces[i].to_angle);
    float y2 = cy - radius * std::sin(pieces[i].to_angle);
    // Equal end points would draw the whole circle; a piece of no length draws nothing.
    if (x1 == x2 && y1 == y2) continue;
    // Pieces in the background colour erase the solid arc between the dashes, so highlight_arc
    // needs no erasing pass.
    draw_arc_world(cx, cy, radius, x1, y1, x2, y2, tag, pieces[i].highlighted ? colour : screen_layout.background_colour);
  }
}

void draw_arc_record(const ArcEntity& a, int16_t colour) {
  draw_arc_world(a.cx, a.cy, a.radius, a.start_x, a.start_y, a.end_x, a.end_y, a.tag, colour);
}

void highlight_arc(const ArcEntity& a) {
  draw_dashed_arc_world(a.cx, a.cy, a.radius, a.start_x, a.start_y, a.end_x, a.end_y, a.tag, HIGHLIGHT_COLOUR);
}

template <class Taken>
void step_arcs(Taken taken) {
  ViewBounds view = view_bounds();
  Cursor<ArcEntity> at{0, arc_list(0)->head};
  // The centre alone decides, however much of the curve is visible.
  auto in_view = [&](const ArcEntity& a) { return view.contains(a.cx, a.cy); };
  auto normal = [](const ArcEntity& a) { draw_arc_record(a, ENTITY_COLOUR); };
  while (step_to_choice(&at, 1, arc_list, in_view, highlight_arc, normal)) {
    if (!taken(&at)) return;
  }
}

// --- Texts of one slot, at the slot origin plus their stored position.

struct TextPlace {
  float ox, oy;
  void draw(const TextEntity& t, int16_t colour) const {
    draw_text_world(ox + t.x, oy + t.y, t.text, t.size, t.orientation, colour);
  }
  void highlight(const TextEntity& t) const {
    draw(t, screen_layout.background_colour);
    gr_set_line_style(GR_STYLE_BROKEN);
    draw(t, HIGHLIGHT_COLOUR);
    gr_set_line_style(GR_STYLE_SOLID);
  }
};

template <class Taken>
void step_texts(int16_t slot, Taken taken) {
  ViewBounds view = view_bounds();
  ComponentSlot& s = drawing_store.slots[slot];
  TextPlace place{s.x1, s.y1};
  auto list_at = [&](int) { return &s.texts; };
  auto in_view = [&](const TextEntity& t) { return view.contains(place.ox + t.x, place.oy + t.y); };
  auto highlight = [&](const TextEntity& t) { place.highlight(t); };
  auto normal = [&](const TextEntity& t) { place.draw(t, ENTITY_COLOUR); };
  Cursor<TextEntity> at{0, s.texts.head};
  while (step_to_choice(&at, 1, list_at, in_view, highlight, normal)) {
    if (!taken(&at, place)) return;
  }
}

bool valid_slot(int16_t slot) { return slot >= 0 && slot < SLOT_COUNT; }

// Must be followed by end_delete, which shows the mouse again and blanks the question. The window
// is selected last, ready for the walk to draw in.
void begin_delete(WindowHandle window, const char* question) {
  gr_set_text_colour(PROMPT_COLOUR);
  mplus_mouse_hide();
  restore_drawing_viewport();
  write_prompt(question);
  select_window(window);
}

void end_delete(int blanks) {
  restore_drawing_viewport();
  blank_prompt(blanks);
  mplus_mouse_show();
}

void begin_pick(WindowHandle window) {
  gr_set_text_colour(PROMPT_COLOUR);
  select_window(window);
}

// The pick operations: the dialogue without a question of its own; Y
// shows the entity normally again and returns it.
template <class T, class Step, class Draw>
T* pick_one(WindowHandle window, int16_t* cancel, Step step, Draw draw) {
  begin_pick(window);
  T* chosen = nullptr;
  step([&](Cursor<T>* at) {
    chosen = at->record;
    return false;
  });
  if (chosen) draw(*chosen, ENTITY_COLOUR);
  restore_drawing_viewport();
  *cancel = chosen ? 0 : 1;
  // The record stays linked in its list: the caller gets a pointer to it, not a copy.
  return chosen;
}

}  // namespace

void delete_lines(WindowHandle window, int16_t* count) {
  *count = 0;
  begin_delete(window, "Delete this line? (Y/N/B/ESC)");
  step_lines([&](Cursor<LineEntity>* at) {
    LineEntity* record = at->record;
    // The cursor moves on first, because next cannot be read once the record is freed. Erasing
    // reads the coordinates, so it too comes before free_line. The arc and text deletes keep the
    // same order.
    at->record = record->next;
    unlink_line(line_list(at->list), record);
    draw_line_record(*record, screen_layout.background_colour);
    free_line(record);
    ++*count;
    return true;
  });
  end_delete(33);
}

void delete_arcs(WindowHandle window, int16_t* count) {
  *count = 0;
  begin_delete(window, "Delete this arc? (Y/N/B/ESC)");
  step_arcs([&](Cursor<ArcEntity>* at) {
    ArcEntity* record = at->record;
    at->record = record->next;
    unlink_arc(arc_list(0), record);
    draw_arc_record(*record, screen_layout.background_colour);
    free_arc(record);
    ++*count;
    return true;
  });
  end_delete(35);
}

void delete_texts(WindowHandle window, int16_t slot, int16_t* count) {
  *count = 0;
  // Returns before begin_delete, so an invalid slot leaves prompt and mouse alone and the count at
  // 0.
  if (!valid_slot(slot)) return;
  begin_delete(window, "Delete this text? (Y/N/B/ESC)");
  step_texts(slot, [&](Cursor<TextEntity>* at, const TextPlace& place) {
    TextEntity* record = at->record;
    at->record = record->next;
    unlink_text(&drawing_store.slots[slot].texts, record);
    place.draw(*record, screen_layout.background_colour);
    free_text(record);
    ++*count;
    return true;
  });
  end_delete(33);
}

LineEntity* pick_line_entity(WindowHandle window, int16_t* cancel) {
  return pick_one<LineEntity>(window, cancel, [](auto taken) { step_lines(taken); }, draw_line_record);
}

ArcEntity* pick_arc_entity(WindowHandle window, int16_t* cancel) {
  return pick_one<ArcEntity>(window, cancel, [](auto taken) { step_arcs(taken); }, draw_arc_record);
}

TextEntity* pick_text_entity(WindowHandle window, int16_t slot, int16_t* status) {
  *status = 1;
  mplus_mouse_hide();
  if (!valid_slot(slot)) return nullptr;
  begin_pick(window);
  TextEntity* chosen = nullptr;
  // Does the work of pick_one itself, because drawing a text needs the place that step_texts hands
  // to the callback.
  step_texts(slot, [&](Cursor<TextEntity>* at, const TextPlace& place) {
    chosen = at->record;
    place.draw(*chosen, ENTITY_COLOUR);
    return false;
  });
  restore_drawing_viewport();
  if (chosen) *status = 0;
  return chosen;
}

int dashed_arc_pieces(float cx, float cy, float start_x, float start_y, float end_x, float end_y,
                      DashedArcPiece* pieces) {
  // Negated because y grows downwards: a start straight above the centre has atan2(-1, 0) = -pi/2,
  // which makes a = pi/2.
  float a = -std::atan2(start_y - cy, start_x - cx);
  float b = -std::atan2(end_y - cy, end_x - cx);
  // Equal angles mean a full circle; one turn back, the sweep is 2 pi instead of 0.
  if (a == b) a = b - FULL_TURN;
  // The arc runs counterclockwise on the screen from a to b, so the dashes
  // cover that turn, also when b is the smaller angle.
  float sweep = b - a;
  if (sweep < 0) sweep += FULL_TURN;
  int n = 0;
  int k = 0;
  // Takes whole steps while they fit and keeps one place for the rest. A quarter turn from 0 to
  // 1.5708 holds 17 steps, up to 1.4841.
  while (a + static_cast<float>(k + 1) * DASH_STEP <= a + sweep && n < DASHED_ARC_MAX_PIECES - 1) {
    pieces[n++] = {a + static_cast<float>(k) * DASH_STEP, a + static_cast<float>(k + 1) * DASH_STEP, k % 2 == 1};
    ++k;
  }
  bool before_highlighted = n > 0 && pieces[n - 1].highlighted;
  // Ends exactly at b in the opposite colour to the piece before, so the quarter turn gets an
  // 18th, highlighted piece. An arc shorter than one step is this piece alone, highlighted. After
  // a wrapped sweep b is a turn too low, which sine and cosine do not notice.
  pieces[n++] = {a + static_cast<float>(k) * DASH_STEP, b, !before_highlighted};
  return n;
}
