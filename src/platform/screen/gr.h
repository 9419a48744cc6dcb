// The graphics screen: one indexed framebuffer with text cells on it.
// Pixel coordinates count from the current view origin and are clipped to the
// current viewport; text rows and columns count from 1 inside the text window.
#pragma once
#include <cstdint>

constexpr int GR_WRITE_REPLACE = 3;
constexpr int GR_WRITE_XOR = 4;
constexpr int GR_FILL_OUTLINE = 2;
constexpr int GR_FILL_SOLID = 3;
constexpr uint16_t GR_STYLE_SOLID = 0xFFFF;
constexpr uint16_t GR_STYLE_DASHED = 0x00FF;
constexpr uint16_t GR_STYLE_BROKEN = 0xA529;

// Modes: 3 (80x25 colour text, drawn as 640x400 with 8x16 cells), 18 (640x480),
// 16 (640x350), 14 (640x200), 6 (640x200, 2 colours), -1 (the mode found at
// start: mode 3). Returns 0 when the mode is not available. Setting a mode
// clears the screen to 0, resets viewport, origin and text window to the whole
// screen, the text position to (1, 1), write mode replace and style solid.
int gr_set_video_mode(int mode);

void gr_set_viewport(int x1, int y1, int x2, int y2);  // absolute pixels; origin moves to (x1, y1)
void gr_set_view_origin(int x, int y);                  // absolute pixels
void gr_set_text_window(int top_row, int left_col, int bottom_row, int right_col);  // absolute cells
void gr_set_text_position(int row, int col);            // inside the text window
void gr_get_text_position(int* row, int* col);
// Writes at the text position in the text colour, each cell opaque over
// colour 0. "\n" goes to column 1 of the next row; characters right of the
// text window are dropped. The position advances past what was written.
void gr_write_text(const char* text);
void gr_set_text_colour(int colour);
void gr_set_colour(int colour);
void gr_set_write_mode(int mode);
void gr_set_line_style(uint16_t mask);
void gr_move_to(int x, int y);
void gr_line_to(int x, int y);
// gr_move_to(x1, y1), then gr_line_to(x2, y2).
void gr_line(int x1, int y1, int x2, int y2);
// The lines (x1, y1)-(x2, y2) of ends[i][0..3], in order: the same pixels as
// gr_move_to and gr_line_to for each, the current point left at the last
// end. Meant for a character's strokes, which mostly fit a few pixels.
void gr_line_batch(const int (*ends)[4], int count);
void gr_set_pixel(int x, int y);
void gr_rectangle(int fill, int x1, int y1, int x2, int y2);
void gr_ellipse(int fill, int x1, int y1, int x2, int y2);
void gr_arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// Screen facts and direct access, for the kit, the backends and tests.
struct GrScreen {
  int mode;            // current mode number, 0 before any mode is set
  int width, height;   // pixels
  int cell_height;     // 16, 14 or 8
  int text_rows;       // rows of text cells on the screen
  uint8_t* pixels;     // width * height palette indices, row by row
};
GrScreen gr_screen();
int gr_get_pixel_abs(int x, int y);  // absolute screen pixel, -1 outside the screen
const uint8_t (*gr_palette())[3];    // 16 RGB entries, the default EGA/VGA palette
int gr_get_colour();
int gr_get_text_colour();
int gr_get_write_mode();
uint16_t gr_get_line_style();
// Current viewport (absolute) and view origin, so the kit can save and restore them.
void gr_get_viewport(int* x1, int* y1, int* x2, int* y2);
void gr_get_view_origin(int* x, int* y);
void gr_get_text_window(int* top_row, int* left_col, int* bottom_row, int* right_col);

// Reads back the character shown in an absolute text cell (row, col from 1):
// the character whose bitmap matches the cell's pixels that are not colour 0,
// or -1 when none does. A blank cell reads as ' '. For tests and scripts.
int gr_read_cell(int row, int col, int* colour);

// Writes the screen through the palette as a PNG. Returns false on failure,
// with errno telling why.
bool gr_write_png(const char* path);

// Grows whenever a pixel may have changed, so a window can skip presenting
// an unchanged frame.
uint32_t gr_change_count();

// Back to the state before any mode was set (tests run the program repeatedly).
void gr_reset();
