/*
 * Runs the program on a script, either inside the test process or as a child, and reads back what
 * it produced. The in-process way calls the entry point with the headless backend, so the screen
 * functions at the end can read the screen it leaves in memory. A child shares no memory with the
 * test, so its results come back as an exit status, a log and files such as PNG images. Scripts
 * and logs are written into the directory the caller names, usually a TempDir.
 */
#include "support/scenario.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/window_backend.h"
#include "platform/screen/gr.h"
#include "view/view.h"

namespace fs = std::filesystem;

// mkdtemp replaces the six X's in place, so it needs a writable, zero-terminated copy of the
// pattern; the finished name is read back from that copy.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  if (getenv("VELMORA_KEEP_TEMP")) {
    fprintf(stderr, "kept %s\n", path_.c_str());
    return;
  }
  // The error argument keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// dir should be an absolute path, as the script's path is built from it but used after the change
// of directory.
int run_in_process(const std::string& dir, const std::string& script, const std::vector<std::string>& args) {
  std::string script_path = dir + "/script.txt";
  write_file(script_path, script);
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> words = {"velmora", "--script", script_path};
  words.insert(words.end(), args.begin(), args.end());
  // argv points into the strings of words, so words must not change or go away until the call
  // returns. The closing null follows the convention for main and is not counted in argc.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const BackendMakers backends = {make_headless_backend, headless_script_failed, headless_set_world_mapper,
                                  make_window_backend};
  int status = velmora_main(static_cast<int>(words.size()), argv.data(), backends);
  fs::current_path(previous);
  return status;
}

pid_t start_velmora(const std::string& dir, const std::string& script_path, const std::vector<std::string>& args,
                    const std::string& log_path) {
  pid_t pid = fork();
  if (pid == 0) {
    // A failed chdir and a failed execv both end the child with 127, the shell's status for a
    // command that cannot be run. The log is opened after the change of directory, so a relative
    // log_path is taken from dir.
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE* log = log_path.empty() ? nullptr : fopen(log_path.c_str(), "w");
    if (log) {
      dup2(fileno(log), 1);
      dup2(fileno(log), 2);
    }
    std::vector<std::string> words = {VELMORA_BINARY, "--script", script_path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(VELMORA_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

int run_velmora(const std::string& dir, const std::string& script, const std::vector<std::string>& args,
                std::string* output) {
  std::string script_path = dir + "/script.txt";
  write_file(script_path, script);
  std::string log_path = dir + "/velmora-output.txt";
  int status = 0;
  waitpid(start_velmora(dir, script_path, args, log_path), &status, 0);
  if (output) *output = read_file(log_path);
  // A child ended by a signal gives 128 plus the signal's number, as in a shell: an abort, signal
  // 6, gives 134.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The shell splits words into arguments, while dir and the program's path are quoted here. A shell
// that did not exit normally gives -1.
int run_command_line(const std::string& dir, const std::string& words, std::string* output) {
  std::string log = dir + "/convert.log";
  std::string command = "cd '" + dir + "' && '" + VELMORA_BINARY + "' " + words + " > '" + log + "' 2>&1";
  int status = system(command.c_str());
  if (output) *output = read_file(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty string, the same as an empty file; file_exists tells
// them apart.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void write_file(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool file_exists(const std::string& path) { return fs::exists(path); }

// Uses libpng's simplified reader, which needs a zeroed structure with its version set. Returns
// false when the file cannot be opened or decoded, and image is then unchanged.
bool read_png(const std::string& path, ScreenImage* image) {
  png_image png;
  memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // The format is chosen after the header is read and before the size is computed, because
  // PNG_IMAGE_SIZE depends on it: three bytes a pixel here.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->index.assign(static_cast<size_t>(image->width) * image->height, 255);
  const uint8_t(*palette)[3] = gr_palette();
  for (size_t i = 0; i < image->index.size(); ++i) {
    // The comparison is exact, and the lowest index wins if two palette entries have the same
    // colour. A pixel without a match keeps the 255 assigned above.
    for (int c = 0; c < 16; ++c) {
      if (rgb[i * 3] == palette[c][0] && rgb[i * 3 + 1] == palette[c][1] && rgb[i * 3 + 2] == palette[c][2]) {
        image->index[i] = static_cast<uint8_t>(c);
        break;
      }
    }
  }
  return true;
}

int screen_pixel(int x, int y) { return gr_get_pixel_abs(x, y); }

std::string screen_text(int row, int col, int len) {
  std::string text;
  for (int i = 0; i < len; ++i) {
    int colour;
    int c = gr_read_cell(row, col + i, &colour);
    // A cell that cannot be read as a character gives '?', so the result has len characters
    // whatever the screen shows.
    text.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return text;
}

// Searches row by row over 80 columns, so text that wraps onto the next row is not found.
bool screen_contains(const std::string& text) {
  GrScreen screen = gr_screen();
  for (int row = 1; row <= screen.text_rows; ++row)
    if (screen_text(row, 1, 80).find(text) != std::string::npos) return true;
  return false;
}

int count_pixels(int colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (gr_get_pixel_abs(x, y) == colour) ++n;
  return n;
}

// The 18 turns a row of the drawing window into a row of the screen. With the origin at (0, 0) and
// both scales 79, the world point (2, 3) becomes pointer position (158, 255).
void world_to_pointer(float wx, float wy, int* px, int* py) {
  *px = truncate_pixel((wx - view_window.origin_x) * view_window.scale_x);
  *py = truncate_pixel((wy - view_window.origin_y) * view_window.scale_y) + 18;
}
