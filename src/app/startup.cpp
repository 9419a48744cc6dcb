#include "app/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/archive_convert.h"
#include "app/command_loop.h"
#include "app/conversions.h"
#include "app/recovery.h"
#include "app/workspace.h"
#include "files/print.h"
#include "files/schematic_commands.h"
#include "platform/backend.h"
#include "platform/screen/gr.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/device_error.h"
#include "ui/menu_tree.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

constexpr int GRAPHICS_MODES[] = {18, 16, 14, 6};

struct Options {
  const char* script = nullptr;
  const char* screenshot = nullptr;
  int video_mode = 0;
  bool integer_scale = false;
  bool workspace = false;
  const char* schematic = nullptr;
};

int chosen_mode = 0;

constexpr const char* INTEGER_SCALE_VARIABLE = "VELMORA_INTEGER_SCALE";

void usage(FILE* out) {
  fputs(
      "usage: velmora [--integer-scale] [--workspace] [--] [SCHEMATIC]\n"
      "       velmora --script FILE [--screenshot PNG] [--video-mode 18|16|14|6] [--workspace] [--] [SCHEMATIC]\n",
      out);
  write_conversion_usages(out, "       ");
  write_archive_usage(out, "       ");
  fputs(
      "       velmora --version | --help\n"
      "\n"
      "  --integer-scale     keep the picture to whole multiples of its size, with black borders\n"
      "  --workspace         work in $HOME/Velmora (or $VELMORA_WORKSPACE), made on first use\n"
      "                      with the starter library\n"
      "                      (without it the editor works in the current folder)\n"
      "  --script FILE       run without a window, reading input events from FILE\n"
      "  --screenshot PNG    with --script: write the last screen to PNG\n"
      "  --video-mode N      with --script: use only graphics mode N (18, 16, 14 or 6)\n"
      "  --version           print the program's version\n"
      "  -h, --help          print this help\n"
      "  --                  end of the options: the next word is the schematic's name\n",
      out);
}

// Returns 0 when the arguments are usable, else the exit status.
int parse_options(int argc, char** argv, Options* options) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options_ended || arg[0] != '-' || arg[1] == 0) {
      // A name: every word after "--", however it begins, and "-" alone.
      if (options->schematic) {
        // A second name is most often a conversion's word mistyped; dropping
        // it silently would open a window on the wrong thing.
        os_message("velmora: the editor opens one schematic, but '%s' and '%s' were given (the conversions are %s)",
                options->schematic, arg, conversion_words().c_str());
        return 2;
      }
      options->schematic = arg;
    } else if (strcmp(arg, "--") == 0) {
      options_ended = true;
    } else if (strcmp(arg, "--script") == 0 || strcmp(arg, "--screenshot") == 0 || strcmp(arg, "--video-mode") == 0) {
      if (i + 1 >= argc) {
        os_message("velmora: %s needs a value", arg);
        return 2;
      }
      const char* value = argv[++i];
      if (strcmp(arg, "--script") == 0) {
        options->script = value;
      } else if (strcmp(arg, "--screenshot") == 0) {
        options->screenshot = value;
      } else {
        int mode = atoi(value);
        if (mode != 18 && mode != 16 && mode != 14 && mode != 6) {
          os_message("velmora: --video-mode takes 18, 16, 14 or 6, not '%s'", value);
          return 2;
        }
        options->video_mode = mode;
      }
    } else if (strcmp(arg, "--integer-scale") == 0) {
      options->integer_scale = true;
    } else if (strcmp(arg, "--workspace") == 0) {
      options->workspace = true;
    } else if (strcmp(arg, "--version") == 0) {
      printf("velmora %s\n", VELMORA_VERSION);
      return -1;
    } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
      usage(stdout);
      return -1;
    } else {
      // A name that begins with '-' comes after "--".
      os_message("velmora: unknown option '%s'", arg);
      usage(stderr);
      return 2;
    }
  }
  return 0;
}

// wclick and pclick: where the drawing window or the pad shows a world point.
void world_to_screen(int which, float wx, float wy, int* px, int* py) {
  if (which == 0) {
    *px = truncate_pixel((wx - view_window.origin_x) * view_window.scale_x);
    *py = truncate_pixel((wy - view_window.origin_y) * view_window.scale_y) + DRAWING_WINDOW_INSET;
  } else {
    *px = truncate_pixel((wx + PAD_OFFSET_X) * view_window.scale_x);
    *py = truncate_pixel((wy + PAD_OFFSET_Y) * view_window.scale_y);
  }
}

void show_title_screen() {
  gr_set_video_mode(3);
  gr_set_text_colour(15);
  gr_set_text_position(10, 37);
  gr_write_text("Velmora");
  gr_set_text_colour(7);
  gr_set_text_position(12, 35);
  gr_write_text("Version 1.01");
  gr_set_text_position(25, 28);
  gr_write_text("Hit [SPACE] to continue");
  wait_for_space();
}

// Enters the directory, or creates it when that fails; a failure to create
// is not reported (later reads and writes there fail in their own words).
// True when it was made.
bool ensure_working_dir(const char* dir) {
  std::string existing = os_resolve_name(dir);
  if (os_change_dir(existing.c_str())) {
    os_change_dir("..");
    return false;
  }
  return os_make_dir(dir);
}

// The folders made empty leave the lists of definition files and symbols
// empty; someone who started the window in the wrong folder is told where.
void set_up_working_dirs(bool tell_made) {
  if (!os_current_dir(start_dir, sizeof start_dir)) start_dir[0] = 0;
  // A root ends with the separator; cut it so the joined names hold one.
  size_t length = strlen(start_dir);
  if (length > 0 && start_dir[length - 1] == OS_SEPARATOR) start_dir[length - 1] = 0;
  // A start folder too deep for the joined name: the folder's own name,
  // which the current folder still resolves, rather than a cut path.
  auto join = [](char* out, size_t size, const char* folder) {
    const std::string path = os_path_in(start_dir, folder);
    snprintf(out, size, "%s", path.size() < size ? path.c_str() : folder);
  };
  join(defiles_dir, sizeof defiles_dir, "defiles");
  join(diagrams_dir, sizeof diagrams_dir, "diagrams");
  const bool made_defiles = ensure_working_dir(defiles_dir);
  const bool made_diagrams = ensure_working_dir(diagrams_dir);
  if (!tell_made || !(made_defiles || made_diagrams)) return;
  const char* made = made_defiles && made_diagrams ? "the folders defiles and diagrams"
                     : made_defiles                ? "the folder defiles"
                                                   : "the folder diagrams";
  os_message(
      "velmora: made %s in %s, empty: nothing to place yet (velmora --workspace works in a folder that holds the "
      "starter library)",
      made, start_dir[0] ? start_dir : "the current folder");
}

// The first mode of the table the screen can take, with the editor's screen on it.
bool open_screen_in_best_mode() {
  for (int mode : GRAPHICS_MODES) {
    if (open_editor_screen(mode)) {
      chosen_mode = mode;
      return true;
    }
  }
  return false;
}

void reset_mouse() {
  if (mplus_mouse_reset()) {
    mplus_mouse_events(true);
    mplus_mouse_show();
  } else {
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY,
                   "No mouse was found!!.\n Exit the program and install\nyour mouse driver.");
  }
}

// After a failed hand-over to the print program the screen is built again.
void rebuild_screen() {
  open_editor_screen(chosen_mode);
  reset_mouse();
}

void load_command_line_file(const char* name) {
  if (!name) return;
  if (!os_can_open_for_reading(name)) {
    // The screen says nothing of it; a mistyped name is told here.
    os_message("velmora: cannot open %s: %s; the editor starts with a new drawing", name, os_error_text(errno));
    return;
  }
  if (strlen(name) >= FILE_NAME_CAPACITY) {
    // The current file name holds 15 characters; a cut name would save
    // somewhere else, so the file is not taken and the user is told.
    std::string text = std::string("The file name\n") + name +
                       "\nis longer than 15 characters.\nStart the program in the file's\nfolder, with a shorter name.";
    mplus_box_show(MPLUS_BOX_PLAIN, MPLUS_BUTTONS_OKAY, text.c_str());
    return;
  }
  set_current_file_name(name);
  load_schematic(current_file_name);
}

void shut_down() {
  mplus_menu_bar_close();
  mplus_mouse_events(false);
  mplus_base_window_destroy(screen_layout.drawing_window);
  mplus_set_video_mode(-1);
}

// Start-up in its fixed order, the command loop, then the exit order.
int run_editor(const char* schematic, bool in_window) {
  os_set_device_error_handler(device_error_handler);
  install_store_failure_report();
  install_window_input_handlers();
  show_file_in_title(false);
  try {
    show_title_screen();
    set_current_file_name(INITIAL_FILE_NAME);
    reset_menu_flags();
    gr_set_text_colour(PROMPT_COLOUR);
    set_up_working_dirs(in_window);
    drawing_store.component_count = 0;
    drawing_store.connection_count = 0;
    if (!open_screen_in_best_mode()) {
      mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, "Your graphics card is not supported.");
      os_message("velmora: no supported graphics mode");
      return 1;
    }
    reset_mouse();
    clear_drawing();
    // A recovered drawing is what the user asked for, in place of the file named.
    bool recovered = recovery_start();
    if (!recovered) load_command_line_file(schematic);
    show_file_in_title(recovered);
    show_print_result();
    run_command_loop(recovered);
  } catch (const QuitConfirmed&) {
    // The close request's quit question, answered Okay: the same end as Exit.
  } catch (const ScriptEnded&) {
    // The end of a script is a normal end too; the screen stays for the screenshot.
    recovery_end();
    throw;
  }
  recovery_end();
  shut_down();
  return 0;
}

// The program runs repeatedly inside one test process; every single
// instance starts as at program start.
void reset_program_state() {
  gr_reset();
  mplus_reset();
  free_all_records();
  reset_store_records();
  reset_menu_flags();
  set_current_file_name(INITIAL_FILE_NAME);
  forget_note();
  screen_layout = {};
  chosen_mode = 0;
}

// Names given on the command line beside --workspace are meant from the
// folder the program was started in.
std::string absolute_from(const char* name, const std::string& started_in) {
  return name[0] == OS_SEPARATOR ? name : os_path_in(started_in, name);
}

// A schematic inside the workspace is taken by its plain name, a file
// elsewhere by its full path. A bare name that the start folder does not
// hold is one of the workspace's own.
std::string schematic_in_workspace(const char* name, const std::string& started_in) {
  std::string full = absolute_from(name, started_in);
  if (!std::strchr(name, OS_SEPARATOR) && !os_can_open_for_reading(full.c_str())) return name;
  char workspace[4096];
  if (!os_current_dir(workspace, sizeof workspace)) return full;
  const std::string inside = std::string(workspace) + OS_SEPARATOR;
  if (full.compare(0, inside.size(), inside) == 0 && full.find(OS_SEPARATOR, inside.size()) == std::string::npos)
    return full.substr(inside.size());
  return full;
}

// A full path the file name cannot hold (the usual case for a file opened
// from the desktop) would be refused: the editor then works in the file's
// own folder, as if started there, and takes it by its plain name.
std::string work_beside_long_path(const std::string& path) {
  std::string dir, base;
  os_split_path(path, &dir, &base);
  if (path.size() < FILE_NAME_CAPACITY || dir.empty() || dir.size() == 1) return path;
  const std::string folder = dir.substr(0, dir.size() - 1);
  if (!os_can_open_for_reading(path.c_str()) || !os_change_dir(folder.c_str())) return path;
  os_message("velmora: %s lies outside the workspace; the editor works in its folder %s", path.c_str(), folder.c_str());
  return base;
}

}  // namespace

int velmora_main(int argc, char** argv, const BackendMakers& backends) {
  if (argc >= 2 && is_conversion_command(argv[1])) return run_conversion(argc - 1, argv + 1);
  if (argc >= 2 && strcmp(argv[1], "convert") == 0) return run_archive_convert(argc - 1, argv + 1);

  Options options;
  int status = parse_options(argc, argv, &options);
  if (status == -1) return 0;
  if (status != 0) return status;
  // The editor the print program starts again gets only the schematic; the
  // picture's scaling reaches it through the environment.
  const char* scaling = getenv(INTEGER_SCALE_VARIABLE);
  if (scaling && strcmp(scaling, "1") == 0) options.integer_scale = true;
  if (options.integer_scale) setenv(INTEGER_SCALE_VARIABLE, "1", 1);

  std::string workspace_schematic, workspace_script, workspace_screenshot;
  if (options.workspace) {
    char started_in[4096];
    if (!os_current_dir(started_in, sizeof started_in)) started_in[0] = 0;
    if (options.script) options.script = (workspace_script = absolute_from(options.script, started_in)).c_str();
    if (options.screenshot)
      options.screenshot = (workspace_screenshot = absolute_from(options.screenshot, started_in)).c_str();
    std::string error;
    if (!enter_workspace(&error)) {
      os_message("velmora: %s", error.c_str());
      return 1;
    }
    if (options.schematic) {
      workspace_schematic = work_beside_long_path(schematic_in_workspace(options.schematic, started_in));
      options.schematic = workspace_schematic.c_str();
    }
  }

  reset_program_state();
  std::string error;
  std::unique_ptr<Backend> backend =
      options.script ? backends.script(options.script, &error) : backends.window(options.integer_scale, &error);
  if (!backend) {
    os_message("velmora: %s", error.c_str());
    return options.script ? 2 : 1;
  }
  platform_set_backend(backend.get());
  backends.set_world_mapper(world_to_screen);
  set_screen_rebuilder(rebuild_screen);
  mplus_restrict_video_mode(options.video_mode);

  int result;
  try {
    result = run_editor(options.schematic, !options.script);
  } catch (const ScriptEnded&) {
    result = 0;
  }
  std::string script_error;
  if (options.script && backends.script_failed(backend.get(), &script_error)) result = 2;
  if (options.screenshot && !gr_write_png(options.screenshot)) {
    os_message("velmora: cannot write the screenshot %s: %s", options.screenshot, os_error_text(errno));
    result = result ? result : 1;
  }
  platform_set_backend(nullptr);
  return result;
}
