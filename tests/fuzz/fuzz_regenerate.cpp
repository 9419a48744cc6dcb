// Draws arbitrary bytes. A first byte with its low bit clear: the rest read
// as a schematic file and regenerated in the drawing window at the file's
// own view; set: the rest read as a symbol file and shown in the drawing
// pad's preview. Whatever the numbers, every pixel written lies inside the
// framebuffer (the sanitizers watch each one).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "components/definition_files.h"
#include "formats/schematic_file.h"
#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

// Answers every question: no, then space and Esc, round and round.
class Answers : public Backend {
 public:
  bool next_event(BackendEvent* event) override {
    static const uint16_t keys[] = {0x316E, 0x3920, 0x011B};
    *event = BackendEvent{BackendEvent::KEY, keys[turn++ % 3], 0, 0, 0, 0};
    return true;
  }
  void present() override {}
  void warp_pointer(int, int) override {}
  void set_cursor_visible(bool) override {}

 private:
  unsigned turn = 0;
};

Answers answers;
std::string symbol_folder;

void set_up_screen() {
  gr_reset();
  mplus_reset();
  platform_set_backend(&answers);
  mplus_set_video_mode(18);
  screen_layout_for_mode(18, &screen_layout);
  screen_layout.drawing_window = mplus_base_window_create(0, 18, screen_layout.max_x, screen_layout.max_y - 18, 2,
                                                          3, screen_layout.background_colour);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/velmora-fuzz-regenerate-XXXXXX";
  if (!mkdtemp(folder)) abort();
  symbol_folder = folder;
  copy_field(diagrams_dir, DIR_CAPACITY, folder);
  // Every run makes a folder; it goes when the run ends.
  std::atexit([] {
    std::remove((symbol_folder + "/FUZZ.DIA").c_str());
    std::remove(symbol_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool symbol = data[0] & 1;
  const char* text = reinterpret_cast<const char*>(data + 1);
  --size;
  set_up_screen();
  clear_drawing();
  if (!symbol) {
    parse_schematic(text, size);
    regenerate(screen_layout.drawing_window);
    free_all_records();
    clear_drawing();
    if (store_records_held() != 0) abort();  // a record no list holds
    return 0;
  }
  // A plain write: the replacing write's sync per input would be most of the time.
  const std::string path = symbol_folder + "/FUZZ.DIA";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(text, 1, size, out) != size || std::fclose(out) != 0) abort();
  preview_symbol("FUZZ.DIA");
  if (store_records_held() != 0) abort();  // the preview keeps nothing
  return 0;
}
