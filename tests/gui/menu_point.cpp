// Prints the screen pixel where the kit draws a menu entry, for the window
// test that clicks through the menus with the real pointer:
//   menu_point Entities Draw Line
#include <cstdio>

#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "ui/menu_tree.h"

int main(int argc, char** argv) {
  mplus_set_video_mode(18);
  mplus_menu_bar_open(1, 1, 80, &menu_header, menu_tree);
  int x = 0, y = 0;
  if (argc < 2 || !mplus_menu_entry_point(argv + 1, argc - 1, &x, &y)) {
    fputs("menu_point: no such menu entry\n", stderr);
    return 1;
  }
  printf("%d %d\n", x, y);
  return 0;
}
