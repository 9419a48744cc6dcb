#include "app/recovery.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/record_lines.h"
#include "files/schematic_commands.h"
#include "formats/schematic_file.h"
#include "platform/kit/mplus.h"
#include "platform/os/os.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/new_diagram.h"
#include "view/view.h"

namespace {

// The file's first line; the second is the drawing's file name, the rest
// is the schematic as Save writes it.
constexpr const char* SIGNATURE = "Velmora recovery";
constexpr const char* PREFIX = ".velmora-";
constexpr const char* SUFFIX = ".recovery";
constexpr const char* LOCK_SUFFIX = ".lock";
constexpr int FILE_MODE = 0600;  // an unsaved drawing is the user's alone
constexpr const char* NOT_KEPT = "Changes are not being kept: the folder cannot be written";
constexpr const char* NOT_KEPT_DISK_FULL = "Changes are not being kept: the disk is full";

using Text = std::shared_ptr<const std::string>;

// What one write puts together: the pieces in order. No pieces: remove.
struct Job {
  std::string path;
  std::vector<Text> parts;
};

// Shared with the background writer: only the latest job is written, so a
// writer that falls behind skips what is already out of date.
struct Outbox {
  std::mutex mutex;
  std::shared_ptr<const Job> pending;
  std::atomic<int> error{0};  // of the last write, 0 when it went well
};

struct CachedBlock {
  std::shared_ptr<const void> piece;  // held, so that its address names it alone
  Text text;
};

struct Recovery {
  bool active = false;  // this run has its lock and writes its file
  bool told = false;    // the prompt line said that changes are not kept
  std::string id, path, lock_path;
  OsFileLock lock, gone_lock;
  std::shared_ptr<Outbox> outbox;
  // The text of each slot's and connection's block, by the undo history's
  // piece for it: a command formats only the blocks it changed.
  std::unordered_map<const void*, CachedBlock> blocks;
  std::vector<Text> written;  // the parts of the last job, to skip a state kept already
};

Recovery recovery;

std::string dir_path(const std::string& name) { return os_path_in(start_dir, name); }

std::string file_name_of(const std::string& id) { return PREFIX + id + SUFFIX; }

std::string lock_name_of(const std::string& id) { return PREFIX + id + LOCK_SUFFIX; }

// The id of a recovery file's name, or "" for another name.
std::string id_of(const std::string& name) {
  const size_t prefix = std::strlen(PREFIX), suffix = std::strlen(SUFFIX);
  if (name.size() <= prefix + suffix || name.compare(0, prefix, PREFIX) != 0 ||
      name.compare(name.size() - suffix, suffix, SUFFIX) != 0)
    return "";
  return name.substr(prefix, name.size() - prefix - suffix);
}

Text text_of(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

void write_job(const std::shared_ptr<Outbox>& outbox) {
  std::shared_ptr<const Job> job;
  {
    std::lock_guard<std::mutex> hold(outbox->mutex);
    job = std::move(outbox->pending);
    outbox->pending = nullptr;
  }
  if (!job) return;
  if (job->parts.empty()) {
    os_remove_file(job->path.c_str());
    return;
  }
  size_t size = 0;
  for (const Text& part : job->parts) size += part->size();
  std::string contents;
  contents.reserve(size);
  for (const Text& part : job->parts) contents += *part;
  int error = 0;
  os_write_file_replacing_quietly(job->path.c_str(), contents, FILE_MODE, &error);
  outbox->error = error;
}

void post(std::shared_ptr<const Job> job) {
  {
    std::lock_guard<std::mutex> hold(recovery.outbox->mutex);
    recovery.outbox->pending = std::move(job);
  }
  std::shared_ptr<Outbox> outbox = recovery.outbox;
  os_background([outbox] { write_job(outbox); });
}

void tell_not_kept(int error) {
  if (recovery.told) return;
  recovery.told = true;
  show_note(os_disk_is_full(error) ? NOT_KEPT_DISK_FULL : NOT_KEPT);
}

// The first two lines of the file.
std::string header(const char* file_name) {
  std::string out;
  append_string_line(&out, SIGNATURE);
  append_string_line(&out, file_name[0] ? file_name : INITIAL_FILE_NAME);
  return out;
}

// The block of the piece, formatted from the store when it is new.
Text block_text(const std::shared_ptr<const void>& piece, bool component, int index) {
  auto found = recovery.blocks.find(piece.get());
  if (found != recovery.blocks.end()) return found->second.text;
  std::string out;
  if (component)
    append_component_block(&out, drawing_store.slots[index]);
  else
    append_connection_block(&out, drawing_store.connections[index]);
  Text text = text_of(std::move(out));
  recovery.blocks.emplace(piece.get(), CachedBlock{piece, text});
  return text;
}

// Blocks no state holds any more go once they outnumber the ones in use.
void drop_old_blocks(const UndoState& state) {
  const size_t in_use = state.slots.size() + state.connections.size();
  if (recovery.blocks.size() <= 2 * in_use + 64) return;
  std::unordered_map<const void*, CachedBlock> kept;
  kept.reserve(in_use);
  for (const auto* pieces : {&state.slots, &state.connections})
    for (const std::shared_ptr<const void>& piece : *pieces) {
      auto found = recovery.blocks.find(piece.get());
      if (found != recovery.blocks.end()) kept.emplace(found->first, found->second);
    }
  recovery.blocks = std::move(kept);
}

// --- Start-up.

struct Found {
  std::string header_name;  // "" when the header could not be read
  std::string body;         // the schematic after the header
  // A name that leads out of the folder (a path, a device): not taken, so
  // that Ctrl+S after Y cannot write there; the drawing comes under the
  // start-up name instead.
  std::string refused_name;
};

// Only a plain file name in the folder is the drawing's own: no separator
// (nor a backslash, which other systems take for one), and not the folder
// itself or the one above.
bool plain_file_name(const std::string& name) {
  return name.find(OS_SEPARATOR) == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
         name != "..";
}

// The header's name is taken only when it is a name a run could have held.
Found read_recovery(const std::string& contents) {
  Found found;
  RecordReader reader;
  reader_init(&reader, contents.data(), contents.size());
  char signature[32] = {}, name[FILE_NAME_CAPACITY + 1] = {};
  if (!read_string_line(&reader, signature, sizeof signature) || std::strcmp(signature, SIGNATURE) != 0 ||
      !read_string_line(&reader, name, sizeof name) || reader.cut)
    return found;
  size_t length = std::strlen(name);
  if (length == 0 || length >= FILE_NAME_CAPACITY) return found;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c > 0x7E) return found;
  }
  found.header_name = name;
  if (!plain_file_name(found.header_name)) {
    found.refused_name = found.header_name;
    found.header_name = INITIAL_FILE_NAME;
  }
  // The line end after the name belongs to the header.
  size_t at = reader.pos;
  if (at < contents.size() && contents[at] == '\r') ++at;
  if (at < contents.size() && contents[at] == '\n') ++at;
  found.body = contents.substr(at);
  return found;
}

// A gone run's recovery file, its temporaries and its lock file.
void remove_gone_run(const std::string& id, OsFileLock* lock) {
  os_remove_file(dir_path(file_name_of(id)).c_str());
  const std::string temporaries = "." + file_name_of(id) + ".";
  for (const std::string& name : os_list_files())
    if (name.compare(0, temporaries.size(), temporaries) == 0) os_remove_file(dir_path(name).c_str());
  os_remove_file(dir_path(lock_name_of(id)).c_str());
  os_unlock_file(lock);
}

void clear_to_empty_drawing() {
  free_all_records();
  clear_drawing();
  set_current_file_name(INITIAL_FILE_NAME);
  regenerate(screen_layout.drawing_window);
}

// Shows the gone run's drawing (and the message of a damaged one) and asks.
// True when the user took it.
bool offer(const std::string& contents, bool* shown) {
  Found found = read_recovery(contents);
  // What the schematic on disk holds already is no unsaved change.
  std::string on_disk;
  if (!found.header_name.empty() && found.refused_name.empty() && os_read_file(found.header_name.c_str(), &on_disk) &&
      on_disk == found.body)
    return false;
  set_current_file_name(found.header_name.empty() ? INITIAL_FILE_NAME : found.header_name.c_str());
  // A file that is no recovery file of ours is read as nothing, which is
  // what could be read of it.
  *shown = true;
  load_schematic_bytes(found.header_name.empty() ? std::string() : found.body);
  mplus_window_select(screen_layout.drawing_window);
  if (!found.refused_name.empty()) {
    const std::string said = "The unsaved drawing was named " + found.refused_name +
                             ",\nwhich is no file name in this folder.\nIt is offered as " + INITIAL_FILE_NAME + ".";
    mplus_box_show(MPLUS_BOX_ERROR, MPLUS_BUTTONS_OKAY, said.c_str());
    mplus_window_select(screen_layout.drawing_window);
  }
  std::string question = std::string("Recover unsaved changes to ") + current_file_name + "? (Y/N)";
  write_prompt(question.c_str());
  bool taken = ask_yes_no() != 0;
  blank_prompt(static_cast<int>(question.size()));
  return taken;
}

// This run's own names: its process number, or that and a count when a file
// of that name is there already (a run before this one's replacement).
bool take_own_names() {
  for (int n = 0; n < 100; ++n) {
    std::string id = std::to_string(os_process_id()) + (n ? "-" + std::to_string(n) : "");
    std::string path = dir_path(file_name_of(id)), lock_path = dir_path(lock_name_of(id));
    if (os_can_open_for_reading(path.c_str())) continue;
    if (!os_lock_new_file(lock_path.c_str(), &recovery.lock)) continue;
    recovery.id = id;
    recovery.path = path;
    recovery.lock_path = lock_path;
    return true;
  }
  return false;
}

// The ids of the recovery files and lock files in the folder, in the order
// of their names.
std::vector<std::string> recovery_ids() {
  std::set<std::string> ids;
  const size_t lock_suffix = std::strlen(LOCK_SUFFIX);
  for (const std::string& name : os_list_files()) {
    std::string id = id_of(name);
    if (id.empty() && name.size() > lock_suffix && name.compare(name.size() - lock_suffix, lock_suffix, LOCK_SUFFIX) == 0)
      id = id_of(name.substr(0, name.size() - lock_suffix) + SUFFIX);
    if (!id.empty()) ids.insert(id);
  }
  return std::vector<std::string>(ids.begin(), ids.end());
}

}  // namespace

bool recovery_start() {
  recovery = Recovery{};
  recovery.outbox = std::make_shared<Outbox>();
  recovery.active = take_own_names();
  bool recovered = false, shown = false;
  for (const std::string& id : recovery_ids()) {
    if (id == recovery.id) continue;
    // Held while the run's file is offered, so that another start does not
    // offer it too; let go by recovery_end if the question is never answered.
    OsFileLock& lock = recovery.gone_lock;
    if (os_lock_existing_file(dir_path(lock_name_of(id)).c_str(), &lock) == OS_LOCK_HELD_ELSEWHERE) continue;
    const std::string path = dir_path(file_name_of(id));
    if (os_can_open_for_reading(path.c_str())) {
      std::string contents;
      bool keep = recovered;  // one drawing is taken at a time; the rest wait for a later start
      if (!recovered) {
        os_read_file(path.c_str(), &contents);
        recovered = offer(contents, &shown);
        // The drawing is kept under this run's name before the gone run's
        // file goes; where it cannot be, that file stays.
        if (recovered) {
          std::string out = header(current_file_name) + format_schematic();
          int error = 0;
          keep = !recovery.active || !os_write_file_replacing_quietly(recovery.path.c_str(), out, FILE_MODE, &error);
        } else if (shown) {
          clear_to_empty_drawing();
          shown = false;
        }
      }
      if (keep) {
        os_unlock_file(&lock);
        continue;
      }
    }
    remove_gone_run(id, &lock);
  }
  return recovered;
}

void recovery_keep(const UndoState& state) {
  if (recovery.active && recovery.outbox->error != 0) {
    tell_not_kept(recovery.outbox->error);
    recovery.outbox->error = 0;
  }
  if (!recovery.active) {
    if (!state.saved) tell_not_kept(0);
    return;
  }
  if (state.saved) {
    // The file on disk holds it: nothing to recover.
    if (recovery.written.empty()) return;
    recovery.written.clear();
    recovery.blocks.clear();
    post(std::make_shared<const Job>(Job{recovery.path, {}}));
    return;
  }
  auto job = std::make_shared<Job>();
  job->path = recovery.path;
  job->parts.reserve(state.slots.size() + state.connections.size() + 2);
  std::string head = header(current_file_name);
  append_schematic_head(&head);
  append_count_line(&head, static_cast<int>(state.slots.size()) - 1);
  job->parts.push_back(text_of(std::move(head)));
  for (size_t i = 0; i < state.slots.size(); ++i)
    job->parts.push_back(block_text(state.slots[i], true, static_cast<int>(i)));
  std::string middle;
  append_count_line(&middle, static_cast<int>(state.connections.size()));
  job->parts.push_back(text_of(std::move(middle)));
  for (size_t i = 0; i < state.connections.size(); ++i)
    job->parts.push_back(block_text(state.connections[i], false, static_cast<int>(i) + 1));
  drop_old_blocks(state);
  // The same blocks under the same head and middle: kept already.
  auto same_text = [](const Text& a, const Text& b) { return a == b || *a == *b; };
  if (recovery.written.size() == job->parts.size() &&
      std::equal(job->parts.begin(), job->parts.end(), recovery.written.begin(), same_text))
    return;
  recovery.written = job->parts;
  post(std::move(job));
}

void recovery_wait() { os_background_wait(); }

void recovery_end() {
  if (recovery.outbox) {
    std::lock_guard<std::mutex> hold(recovery.outbox->mutex);
    recovery.outbox->pending = nullptr;
  }
  os_background_wait();
  if (recovery.active) {
    os_remove_file(recovery.path.c_str());
    os_remove_file(recovery.lock_path.c_str());
  }
  os_unlock_file(&recovery.lock);
  os_unlock_file(&recovery.gone_lock);
  recovery = Recovery{};
}
