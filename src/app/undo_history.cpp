#include "app/undo_history.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kit/mplus.h"
#include "store/store.h"
#include "ui/prompt.h"
#include "ui/screen_layout.h"
#include "ui/session.h"
#include "view/view.h"

namespace {

// One component slot or one connection, serialised; never changed once made.
using Piece = std::shared_ptr<const std::string>;

struct Snapshot {
  ViewWindow view{};
  float snap = 0.0f;
  int16_t component_count = 0;
  int16_t connection_count = 0;
  char file_name[FILE_NAME_CAPACITY] = {};  // not part of the comparison
  std::vector<Piece> slots;        // 0..component_count
  std::vector<Piece> connections;  // 1..connection_count
};

struct Change {
  std::string name;
  Snapshot state;  // before the change on the undo list, after it on the redo list
  // Whether the change also changed the current file name (Load): only then
  // does undoing it put the name back, so that undoing a line drawn after a
  // Save keeps the name saved under.
  bool renamed = false;
};

// The bytes of a piece being serialised. Written field by field in place: a
// string's append is a library call for every field in the browser build.
struct PieceBuffer {
  std::vector<char> bytes;  // grown, never shrunk
  size_t size = 0;          // how many of them are the piece's
  std::string_view view() const { return {bytes.data(), size}; }
};

struct History {
  std::deque<Change> undo;
  std::deque<Change> redo;
  bool pending = false;
  Change pending_change;  // remembered before a command, not yet known to change anything
  // Every distinct piece held, by the hash of its bytes; equal bytes share one piece.
  std::unordered_multimap<size_t, Piece> pool;
  PieceBuffer buffer;  // reused for serialising, so an unchanged piece allocates nothing
  // The state undo_current_state told, while nothing can have changed it:
  // the next call takes it instead of serialising the same drawing again.
  bool latest_valid = false;
  Snapshot latest;
  bool has_saved = false;
  Snapshot saved;
};

History history;

// What a piece costs beyond its bytes: the string, its shared block and the pool's node.
constexpr size_t PIECE_OVERHEAD = sizeof(std::string) + 32 + 48;

// --- Serialising: the fields' bytes as they are, so that a restored float is
// the same float and a restored text the same array.

template <class T>
void put(PieceBuffer* out, const T& value) {
  if (out->bytes.size() < out->size + sizeof value) out->bytes.resize(2 * (out->size + sizeof value));
  std::memcpy(out->bytes.data() + out->size, &value, sizeof value);
  out->size += sizeof value;
}

template <class T>
void put_count_at(PieceBuffer* out, size_t at, T value) {
  std::memcpy(out->bytes.data() + at, &value, sizeof value);
}

void put_lines(PieceBuffer* out, const EntityList<LineEntity>& list) {
  size_t at = out->size;
  put(out, uint32_t{0});
  uint32_t n = 0;
  for (const LineEntity* l = list.head; l; l = l->next, ++n) {
    put(out, l->x1), put(out, l->y1), put(out, l->x2), put(out, l->y2), put(out, l->flags);
  }
  put_count_at(out, at, n);
}

void serialise_slot(const ComponentSlot& s, PieceBuffer* out) {
  out->size = 0;
  put(out, s.name), put(out, s.designation), put(out, s.definition_file);
  put(out, s.pad_size_code), put(out, s.pin_count);
  put(out, s.x1), put(out, s.y1), put(out, s.x2), put(out, s.y2);
  put_lines(out, s.lines);
  size_t at = out->size;
  put(out, uint32_t{0});
  uint32_t n = 0;
  for (const ArcEntity* a = s.arcs.head; a; a = a->next, ++n) {
    put(out, a->cx), put(out, a->cy), put(out, a->start_x), put(out, a->start_y);
    put(out, a->end_x), put(out, a->end_y), put(out, a->radius), put(out, a->tag);
  }
  put_count_at(out, at, n);
  at = out->size;
  put(out, uint32_t{0});
  n = 0;
  for (const TextEntity* t = s.texts.head; t; t = t->next, ++n) {
    put(out, t->orientation), put(out, t->x), put(out, t->y), put(out, t->text), put(out, t->size);
  }
  put_count_at(out, at, n);
}

void serialise_connection(const ConnectionRecord& c, PieceBuffer* out) {
  out->size = 0;
  put(out, c.source_designation), put(out, c.destination_designation);
  put(out, c.source_pin), put(out, c.destination_pin);
  put_lines(out, c.wires);
}

// The pool's piece with these bytes, made when there is none yet.
Piece intern(const PieceBuffer& buffer) {
  const std::string_view bytes = buffer.view();
  size_t hash = std::hash<std::string_view>{}(bytes);
  auto range = history.pool.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it) {
    if (std::string_view(*it->second) == bytes) return it->second;
  }
  Piece piece = std::make_shared<const std::string>(bytes);
  history.pool.emplace(hash, piece);
  return piece;
}

Snapshot take_snapshot() {
  Snapshot s;
  s.view = view_window;
  s.snap = snap_value;
  std::memcpy(s.file_name, current_file_name, sizeof s.file_name);
  const DrawingStore& store = drawing_store;
  // Counts outside the table are held to it, as the store's own walks do.
  s.component_count = store.component_count < 0 ? 0 : std::min<int16_t>(store.component_count, MAX_COMPONENTS);
  s.connection_count = store.connection_count < 0 ? 0 : std::min<int16_t>(store.connection_count, MAX_CONNECTIONS);
  s.slots.reserve(static_cast<size_t>(s.component_count) + 1);
  for (int i = 0; i <= s.component_count; ++i) {
    serialise_slot(store.slots[i], &history.buffer);
    s.slots.push_back(intern(history.buffer));
  }
  s.connections.reserve(static_cast<size_t>(s.connection_count));
  for (int i = 1; i <= s.connection_count; ++i) {
    serialise_connection(store.connections[i], &history.buffer);
    s.connections.push_back(intern(history.buffer));
  }
  return s;
}

// Equal pieces are one piece, so comparing pointers compares the bytes.
bool same_state(const Snapshot& a, const Snapshot& b) {
  return std::memcmp(&a.view, &b.view, sizeof a.view) == 0 && std::memcmp(&a.snap, &b.snap, sizeof a.snap) == 0 &&
         a.component_count == b.component_count && a.connection_count == b.connection_count && a.slots == b.slots &&
         a.connections == b.connections;
}

// --- Restoring.

class Reader {
 public:
  explicit Reader(const std::string& bytes) : p_(bytes.data()) {}
  template <class T>
  T take() {
    T value;
    std::memcpy(&value, p_, sizeof value);
    p_ += sizeof value;
    return value;
  }
  template <class T>
  void take_into(T* field) {
    std::memcpy(field, p_, sizeof *field);
    p_ += sizeof *field;
  }

 private:
  const char* p_;
};

struct LineFields {
  float x1, y1, x2, y2;
  int16_t flags;
};

LineFields take_line(Reader* r) {
  LineFields l;
  l.x1 = r->take<float>(), l.y1 = r->take<float>(), l.x2 = r->take<float>(), l.y2 = r->take<float>();
  l.flags = r->take<int16_t>();
  return l;
}

void restore_slot(int16_t index, const std::string& bytes) {
  ComponentSlot& s = drawing_store.slots[index];
  Reader r(bytes);
  r.take_into(&s.name), r.take_into(&s.designation), r.take_into(&s.definition_file);
  r.take_into(&s.pad_size_code), r.take_into(&s.pin_count);
  r.take_into(&s.x1), r.take_into(&s.y1), r.take_into(&s.x2), r.take_into(&s.y2);
  for (uint32_t n = r.take<uint32_t>(); n > 0; --n) {
    LineFields l = take_line(&r);
    add_line_entity(index, l.x1, l.y1, l.x2, l.y2, l.flags);
  }
  for (uint32_t n = r.take<uint32_t>(); n > 0; --n) {
    float f[7];
    for (float& v : f) v = r.take<float>();
    int16_t tag = r.take<int16_t>();
    add_arc_entity(index, f[0], f[1], f[2], f[3], f[4], f[5], f[6], tag);
  }
  for (uint32_t n = r.take<uint32_t>(); n > 0; --n) {
    uint8_t orientation = r.take<uint8_t>();
    float x = r.take<float>(), y = r.take<float>();
    char text[TEXT_CAPACITY];
    r.take_into(&text);
    float size = r.take<float>();
    TextEntity* before = s.texts.tail;
    add_text_entity(index, x, y, text, size, orientation);
    // The whole array as it was, bytes after the end included.
    if (s.texts.tail != before) std::memcpy(s.texts.tail->text, text, sizeof text);
  }
}

void restore_connection(int16_t index, const std::string& bytes) {
  ConnectionRecord& c = drawing_store.connections[index];
  Reader r(bytes);
  r.take_into(&c.source_designation), r.take_into(&c.destination_designation);
  r.take_into(&c.source_pin), r.take_into(&c.destination_pin);
  for (uint32_t n = r.take<uint32_t>(); n > 0; --n) {
    LineFields l = take_line(&r);
    add_wire_segment(index, l.x1, l.y1, l.x2, l.y2, l.flags);
  }
}

void restore(const Snapshot& s, bool renamed) {
  if (renamed) set_current_file_name(s.file_name);
  free_all_records();
  reset_store_records();
  for (int16_t i = 0; i <= s.component_count; ++i) restore_slot(i, *s.slots[static_cast<size_t>(i)]);
  for (int16_t i = 1; i <= s.connection_count; ++i) restore_connection(i, *s.connections[static_cast<size_t>(i - 1)]);
  drawing_store.component_count = s.component_count;
  drawing_store.connection_count = s.connection_count;
  view_window = s.view;
  snap_value = s.snap;
  regenerate(screen_layout.drawing_window);
}

// --- The lists.

// Pieces no change holds any more.
void drop_unused_pieces() {
  for (auto it = history.pool.begin(); it != history.pool.end();) {
    it = it->second.use_count() == 1 ? history.pool.erase(it) : std::next(it);
  }
}

void push_undo(Change change) {
  history.undo.push_back(std::move(change));
  while (history.undo.size() > static_cast<size_t>(UNDO_DEPTH)) history.undo.pop_front();
}

// Ends a remembered change: kept when the state moved on. Returns the state now.
Snapshot settle() {
  Snapshot now = history.latest_valid ? std::move(history.latest) : take_snapshot();
  history.latest_valid = false;
  history.latest = Snapshot{};
  if (history.pending) {
    history.pending = false;
    if (!same_state(history.pending_change.state, now)) {
      history.pending_change.renamed = std::strcmp(history.pending_change.state.file_name, now.file_name) != 0;
      push_undo(std::move(history.pending_change));
      history.redo.clear();
    }
    history.pending_change = Change{};
  }
  return now;
}

// Moves the last change of `from` to `to` and puts back its state.
void step(std::deque<Change>* from, std::deque<Change>* to, const char* done, const char* nothing) {
  Snapshot now = settle();
  if (from->empty()) {
    drop_unused_pieces();
    show_note(nothing);
    return;
  }
  Change change = std::move(from->back());
  from->pop_back();
  to->push_back(Change{change.name, std::move(now), change.renamed});
  while (to->size() > static_cast<size_t>(UNDO_DEPTH)) to->pop_front();
  restore(change.state, change.renamed);
  std::string name = std::move(change.name);
  change = Change{};
  drop_unused_pieces();
  show_note((done + name).c_str());
}

}  // namespace

void undo_remember(const char* name) {
  Snapshot now = settle();
  drop_unused_pieces();
  history.pending = true;
  history.pending_change = Change{name, std::move(now)};
}

void undo_settle() {
  settle();
  drop_unused_pieces();
}

void undo_last_change() { step(&history.undo, &history.redo, "Undone: ", "Nothing to undo"); }

void redo_last_change() { step(&history.redo, &history.undo, "Redone: ", "Nothing to redo"); }

void undo_clear() { history = History{}; }

void undo_current_state(UndoState* state) {
  Snapshot now = settle();
  drop_unused_pieces();
  state->slots.assign(now.slots.begin(), now.slots.end());
  state->connections.assign(now.connections.begin(), now.connections.end());
  state->saved = history.has_saved && same_state(now, history.saved);
  history.latest = std::move(now);
  history.latest_valid = true;
}

void undo_checkpoint(UndoState* state) {
  const bool pending = history.pending;
  const std::string name = history.pending_change.name;
  undo_current_state(state);
  if (pending) undo_remember(name.c_str());
}

void undo_mark_saved() {
  Snapshot now = settle();
  history.saved = now;
  history.has_saved = true;
  history.latest = std::move(now);
  history.latest_valid = true;
}

UndoUsage undo_usage() {
  undo_settle();
  UndoUsage usage{static_cast<int>(history.undo.size()), static_cast<int>(history.redo.size()), 0};
  for (const auto& entry : history.pool) usage.bytes += entry.second->size() + PIECE_OVERHEAD;
  auto tables = [&](const Change& c) {
    usage.bytes += sizeof c + c.name.capacity() +
                   (c.state.slots.capacity() + c.state.connections.capacity()) * sizeof(Piece);
  };
  for (const Change& c : history.undo) tables(c);
  for (const Change& c : history.redo) tables(c);
  return usage;
}
