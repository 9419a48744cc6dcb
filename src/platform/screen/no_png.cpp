// The browser build writes no PNG: the page reads the screen through
// window.velmora instead, and a script fed to the page takes no screenshots.
#include "platform/screen/gr.h"

bool gr_write_png(const char*) { return false; }
