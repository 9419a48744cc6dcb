// Running the whole program headless from a script, and looking at what it
// left behind: files, the screen, the drawing store.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed when
// the object goes (kept when VELMORA_KEEP_TEMP is set in the environment).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs the program inside this process: changes into dir, writes the
// script there and calls the program's entry point with
// --script FILE [args...]. The store, the view and the screen stay as the
// program left them, so tests can look at them directly. Returns the exit
// status. The current directory is put back afterwards.
int run_in_process(const std::string& dir, const std::string& script, const std::vector<std::string>& args = {});

// Runs the built velmora binary as a separate process in dir with the script
// (and args after it); stdout and stderr go to *output. Returns the exit status.
int run_velmora(const std::string& dir, const std::string& script, const std::vector<std::string>& args = {},
                std::string* output = nullptr);

// Runs the built velmora binary in dir with the command-line words given
// (a conversion such as "export-kicad IN.sch OUTDIR", quoted for the shell
// as needed); stdout and stderr go to *output. Returns the exit status.
int run_command_line(const std::string& dir, const std::string& words, std::string* output = nullptr);

// Starts the built velmora binary in dir with --script script_path (and
// args after it) without waiting for it; stdout and stderr go to log_path
// unless it is empty. Returns the child's process id.
pid_t start_velmora(const std::string& dir, const std::string& script_path, const std::vector<std::string>& args = {},
                    const std::string& log_path = "");

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& contents);
bool file_exists(const std::string& path);

// A PNG as palette indices (matched back through the default palette).
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<uint8_t> index;  // -1 (255) where a pixel matches no palette entry
  int at(int x, int y) const { return index[static_cast<size_t>(y) * width + x]; }
};
bool read_png(const std::string& path, ScreenImage* image);

// The current screen of this process (after run_in_process).
int screen_pixel(int x, int y);
// The text shown in absolute text cells (row, col from 1), len characters.
std::string screen_text(int row, int col, int len);
// Whether any text row of the screen shows the text.
bool screen_contains(const std::string& text);
// Counts screen pixels of a colour inside an absolute rectangle (inclusive).
int count_pixels(int colour, int x1, int y1, int x2, int y2);

// The screen pixel where the drawing window shows a world point, as the
// script's wclick uses it (the pointer position; the mark is drawn 2 pixels
// right and down of it).
void world_to_pointer(float wx, float wy, int* px, int* py);
