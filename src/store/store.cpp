/*
 * Keeps the line, arc and text records of a drawing in doubly linked lists, with storage drawn
 * from one pool per record type. Adding takes a record from its pool, fills it and links it at the
 * tail of a list in the global drawing_store. Removing a single record takes two calls, unlink and
 * then free, because freeing reuses the record's next link for the pool's free list. To clear a
 * drawing, free_all_records must run before reset_store_records, which zeroes the counts and list
 * heads that the freeing walks. The pools and the store are shared state without locks.
 */
#include "store/store.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "platform/screen/gr.h"

DrawingStore drawing_store;

namespace {

// Shared by the pools of all record types: each refused allocation takes one off, whichever type
// asked.
int failing_allocations = 0;

// Records come from blocks kept per kind and go back to that kind's free
// list: a drawing's tens of thousands of records cost one heap allocation
// per block, and clearing a drawing leaves the heap no small chunks to
// merge the next time something large (a file being read) is allocated.
// The blocks live as long as the program, like the drawing they serve.
constexpr size_t RECORDS_PER_BLOCK = 1024;

template <class T>
struct RecordPool {
  T* free_head = nullptr;  // linked through next
  std::vector<std::unique_ptr<T[]>> blocks;
  // Starting at the full mark makes the first allocation open a block, so blocks.back() is never
  // reached while blocks is empty.
  size_t used_in_last_block = RECORDS_PER_BLOCK;
  long held = 0;  // handed out and not freed
};

template <class T>
RecordPool<T> record_pool;  // one per kind

// A freed record is out of bounds to the address sanitizer until it is
// handed out again, as heap memory would be.
template <class T>
void set_poisoned(T* record, bool poisoned) {
#if defined(__SANITIZE_ADDRESS__)
  if (poisoned)
    __asan_poison_memory_region(record, sizeof(T));
  else
    __asan_unpoison_memory_region(record, sizeof(T));
#else
  (void)record;
  (void)poisoned;
#endif
}

// Returns a record with default values, or nullptr when memory runs out. The most recently freed
// record is reused first, and a block is opened only when the free list is empty and the last
// block is used up. The caller must link the record or release it, since the pool keeps no list of
// those handed out.
template <class T>
T* allocate_record() {
  if (failing_allocations > 0) {
    --failing_allocations;
    return nullptr;
  }
  RecordPool<T>& pool = record_pool<T>;
  T* record = pool.free_head;
  if (record) {
    // Has to come before the read of record->next, which the sanitizer would otherwise report.
    set_poisoned(record, false);
    pool.free_head = record->next;
  } else {
    if (pool.used_in_last_block == RECORDS_PER_BLOCK) {
      T* block = new (std::nothrow) T[RECORDS_PER_BLOCK];
      if (!block) return nullptr;
      // Growing the vector can throw before it owns the block, so the block is deleted here and
      // the failure becomes a nullptr like the others.
      try {
        pool.blocks.emplace_back(block);
      } catch (const std::bad_alloc&) {
        delete[] block;
        return nullptr;
      }
      pool.used_in_last_block = 0;
    }
    // After a new block this hands out index 0, then 1, up to 1023; the count is then 1024 and the
    // next call without a free record opens another block.
    record = &pool.blocks.back()[pool.used_in_last_block++];
  }
  ++pool.held;
  *record = T{};
  return record;
}

// The record must already be out of its list, because its next link is overwritten here. Poisoning
// comes last, as the link is written into the record itself.
template <class T>
void release_record(T* record) {
  RecordPool<T>& pool = record_pool<T>;
  --pool.held;
  record->next = pool.free_head;
  pool.free_head = record;
  set_poisoned(record, true);
}

// Appends at the tail; the list keeps its last record so the cost does not
// grow with the list.
template <class T>
void append_record(EntityList<T>* list, T* record) {
  record->next = nullptr;
  record->prev = list->tail;
  if (list->tail)
    list->tail->next = record;
  else
    list->head = record;
  list->tail = record;
}

// The record must belong to this list, since a missing neighbour moves the list's head or tail.
// For a sole record both neighbours are null, so head and tail both become null.
template <class T>
void unlink_record(EntityList<T>* list, T* record) {
  if (record->prev)
    record->prev->next = record->next;
  else
    list->head = record->next;
  if (record->next)
    record->next->prev = record->prev;
  else
    list->tail = record->prev;
  record->next = nullptr;
  record->prev = nullptr;
}

template <class T>
void free_list(EntityList<T>* list) {
  T* record = list->head;
  while (record) {
    // Read before the release, which redirects next to the free list and poisons the record.
    T* next = record->next;
    release_record(record);
    record = next;
  }
  list->head = nullptr;
  list->tail = nullptr;
}

template <class T>
int count_list(const EntityList<T>& list) {
  int n = 0;
  for (const T* r = list.head; r; r = r->next) ++n;
  return n;
}

LineEntity* new_line(float x1, float y1, float x2, float y2, int16_t flags) {
  LineEntity* line = allocate_record<LineEntity>();
  if (!line) {
    gr_write_text("Error allocating line memory");
    return nullptr;
  }
  line->x1 = x1;
  line->y1 = y1;
  line->x2 = x2;
  line->y2 = y2;
  line->flags = flags;
  return line;
}

}  // namespace

// The slot is used as an index unchecked, so the caller must pass a valid one. When allocation
// fails the message has been written and the list is unchanged.
void add_line_entity(int16_t slot, float x1, float y1, float x2, float y2, int16_t flags) {
  if (LineEntity* line = new_line(x1, y1, x2, y2, flags)) append_record(&drawing_store.slots[slot].lines, line);
}

void add_wire_segment(int16_t connection, float x1, float y1, float x2, float y2, int16_t flags) {
  if (LineEntity* line = new_line(x1, y1, x2, y2, flags))
    append_record(&drawing_store.connections[connection].wires, line);
}

void add_arc_entity(int16_t slot, float cx, float cy, float start_x, float start_y, float end_x, float end_y,
                    float radius, int16_t tag) {
  ArcEntity* arc = allocate_record<ArcEntity>();
  if (!arc) {
    gr_write_text("Error allocating arc memory");
    return;
  }
  arc->cx = cx;
  arc->cy = cy;
  arc->start_x = start_x;
  arc->start_y = start_y;
  arc->end_x = end_x;
  arc->end_y = end_y;
  arc->radius = radius;
  arc->tag = tag;
  append_record(&drawing_store.slots[slot].arcs, arc);
}

void add_text_entity(int16_t slot, float x, float y, const char* text, float size, int16_t orientation) {
  TextEntity* entity = allocate_record<TextEntity>();
  if (!entity) {
    gr_write_text("Error allocating text memory");
    return;
  }
  entity->orientation = static_cast<uint8_t>(orientation);
  entity->x = x;
  entity->y = y;
  copy_field(entity->text, TEXT_CAPACITY, text);
  entity->size = size;
  append_record(&drawing_store.slots[slot].texts, entity);
}

namespace {

// The assignment also copies the source's next and prev; append_record then overwrites both, so
// the source may itself be in a list. Failure returns false without writing a message, unlike the
// add functions.
template <class T>
bool append_copy(EntityList<T>* list, const T& record) {
  T* copy = allocate_record<T>();
  if (!copy) return false;
  *copy = record;
  append_record(list, copy);
  return true;
}

}  // namespace

bool append_line_copy(EntityList<LineEntity>* list, const LineEntity& record) { return append_copy(list, record); }
bool append_arc_copy(EntityList<ArcEntity>* list, const ArcEntity& record) { return append_copy(list, record); }
bool append_text_copy(EntityList<TextEntity>* list, const TextEntity& record) { return append_copy(list, record); }

void unlink_line(EntityList<LineEntity>* list, LineEntity* record) { unlink_record(list, record); }
void unlink_arc(EntityList<ArcEntity>* list, ArcEntity* record) { unlink_record(list, record); }
void unlink_text(EntityList<TextEntity>* list, TextEntity* record) { unlink_record(list, record); }

// Call only after unlink_line; otherwise the neighbours in the list still point at a record the
// pool may hand out again.
void free_line(LineEntity* record) { release_record(record); }
void free_arc(ArcEntity* record) { release_record(record); }
void free_text(TextEntity* record) { release_record(record); }

void free_lines(EntityList<LineEntity>* list) { free_list(list); }
void free_arcs(EntityList<ArcEntity>* list) { free_list(list); }
void free_texts(EntityList<TextEntity>* list) { free_list(list); }

void free_slot_entities(ComponentSlot* slot) {
  free_list(&slot->texts);
  free_list(&slot->arcs);
  free_list(&slot->lines);
}

// Walks the whole list on each call, so the cost grows with its length.
int list_length(const EntityList<LineEntity>& list) { return count_list(list); }
int list_length(const EntityList<ArcEntity>& list) { return count_list(list); }
int list_length(const EntityList<TextEntity>& list) { return count_list(list); }

// Empties the lists without releasing their records: any still linked would stay counted as held
// and never return to the pool.
void reset_store_records() {
  for (ComponentSlot& slot : drawing_store.slots) {
    slot.name[0] = 0;
    slot.designation[0] = 0;
    slot.definition_file[0] = 0;
    slot.x1 = slot.y1 = slot.x2 = slot.y2 = 0.0f;
    slot.lines = {};
    slot.arcs = {};
    slot.texts = {};
  }
  // Slot 0 gets its fixed names after the loop, which blanks the names of every slot.
  copy_field(drawing_store.slots[0].name, NAME_CAPACITY, "first");
  copy_field(drawing_store.slots[0].designation, DESIGNATION_CAPACITY, "fir");
  copy_field(drawing_store.slots[0].definition_file, DEFINITION_FILE_CAPACITY, "dust");
  for (int i = 1; i < CONNECTION_TABLE; ++i) {
    ConnectionRecord& c = drawing_store.connections[i];
    c.source_designation[0] = 0;
    c.destination_designation[0] = 0;
    c.source_pin = 0;
    c.destination_pin = 0;
    c.wires = {};
  }
  drawing_store.connection_count = 0;
  drawing_store.component_count = 0;
}

void free_all_records() {
  int components = drawing_store.component_count;
  // A count outside the valid range can't be relied on, so every slot is freed instead; empty
  // lists cost nothing.
  if (components < 0 || components > MAX_COMPONENTS) components = MAX_COMPONENTS;
  // Slot 0 is included: a component count of 3 frees slots 0 to 3. Connections below start at 1,
  // as they do in the reset.
  for (int s = 0; s <= components; ++s) free_slot_entities(&drawing_store.slots[s]);
  int connections = drawing_store.connection_count;
  if (connections < 0 || connections > MAX_CONNECTIONS) connections = MAX_CONNECTIONS;
  for (int c = 1; c <= connections; ++c) free_list(&drawing_store.connections[c].wires);
}

// Cuts the text to fit and always ends it with a zero: with capacity 8, a text of 10 characters
// keeps 7 and the zero goes to index 7. Capacity must be at least 1, and bytes past the zero keep
// their old contents.
void copy_field(char* field, int capacity, const char* text) {
  size_t n = strnlen(text, static_cast<size_t>(capacity - 1));
  memcpy(field, text, n);
  field[n] = 0;
}

// With a count of 2 the next two record allocations return nullptr and the third works again; 0
// turns the failures off.
void store_fail_allocations(int count) { failing_allocations = count; }

// Counts records handed out and not yet released, linked or not, so it reaches 0 only when each
// one has gone back to its pool.
long store_records_held() {
  return record_pool<LineEntity>.held + record_pool<ArcEntity>.held + record_pool<TextEntity>.held;
}
