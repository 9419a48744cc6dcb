// Prints the screen pixel where the kit draws a menu entry, for the window
// test that clicks through the menus with the real pointer:
//   menu_point Entities Draw Line
#include <cstdio>

#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "ui/screen_layout.h"

int main(int argc, char** argv) {
  open_editor_screen(18);
  int x = 0, y = 0;
  if (argc < 2 || !mplus_menu_entry_point(argv + 1, argc - 1, &x, &y)) {
    fputs("menu_point: no such menu entry\n", stderr);
    return 1;
  }
  printf("%d %d\n", x, y);
  return 0;
}
