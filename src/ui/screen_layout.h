// The chosen screen and the drawing window: one instance, set at start-up.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"

struct ScreenLayout {
  int16_t max_x;
  int16_t max_y;
  int16_t text_rows;          // the last row is the prompt line
  int16_t background_colour;  // the drawing window's fill; drawing in it erases
  WindowHandle drawing_window;
};

extern ScreenLayout screen_layout;

// Colour roles, the same on every screen.
constexpr int PROMPT_COLOUR = 2;     // prompts and typed input
constexpr int GRID_COLOUR = 2;       // the snap grid's dots
constexpr int ENTITY_COLOUR = 3;     // drawn entities
constexpr int MARK_COLOUR = 3;       // the XOR marks that follow the pointer
constexpr int HIGHLIGHT_COLOUR = 4;  // the candidate a question is about, warnings and errors

// The drawing window's frame starts below the kit's menu bar and ends as
// many pixel rows above the screen's last, which leaves the prompt line free.
constexpr int DRAWING_WINDOW_INSET = MPLUS_MENU_BAR_HEIGHT;
// The drawing area's pixel (0, 0) on the screen: inside the drawing window's
// 2-pixel frame. What is drawn over the whole screen (the picks' marks, the
// previews) is shifted by it to land where regeneration draws.
constexpr int DRAWING_AREA_X = 2;
constexpr int DRAWING_AREA_Y = DRAWING_WINDOW_INSET + 2;

// The drawing pad: a square of PAD_SIDE drawing units whose corner (0, 0)
// sits PAD_OFFSET_X, PAD_OFFSET_Y units of the pad's scale from the screen's
// top-left corner.
constexpr float PAD_SIDE = 5.0f;
constexpr float PAD_OFFSET_X = 1.5f;
constexpr float PAD_OFFSET_Y = 0.5f;

// Creates the drawing window for the screen layout's mode: framed, below the
// menu bar, filled with the background colour.
void create_drawing_window();

// The editor's screen on graphics mode `mode`, as start-up and a picture of
// the drawing both have it: the mode set, the layout for it, the menu bar
// with its keys and the drawing window. False, with nothing opened, when
// the screen cannot take the mode.
bool open_editor_screen(int mode);

// The row of the prompt line and the pixel rows of the drawing window for a
// mode of the start-up table; returns false for a mode not in it.
bool screen_layout_for_mode(int mode, ScreenLayout* layout);
