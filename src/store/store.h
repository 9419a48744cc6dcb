// The drawing store: component slots with their entity lists and the
// connection table with its wire lists. Slot 0 is the free drawing; the
// entities of slots 1 and up are stored relative to the slot's (x1, y1).
#pragma once
#include <cstdint>

constexpr int SLOT_COUNT = 300;         // slots 0..299
constexpr int MAX_COMPONENTS = 299;
constexpr int CONNECTION_TABLE = 1800;  // index 0 never used
constexpr int MAX_CONNECTIONS = 1799;

constexpr int NAME_CAPACITY = 16;
constexpr int DESIGNATION_CAPACITY = 6;
constexpr int DEFINITION_FILE_CAPACITY = 15;
constexpr int TEXT_CAPACITY = 12;

constexpr int16_t DOT_AT_START = 1 << 0;
constexpr int16_t DOT_AT_END = 1 << 1;

struct LineEntity {
  float x1, y1, x2, y2;
  int16_t flags;
  LineEntity* next;
  LineEntity* prev;
};

struct ArcEntity {
  float cx, cy;
  float start_x, start_y;
  float end_x, end_y;
  float radius;
  int16_t tag;
  ArcEntity* prev;
  ArcEntity* next;
};

struct TextEntity {
  uint8_t orientation;  // 1 horizontal, 0 vertical
  float x, y;
  char text[TEXT_CAPACITY];
  float size;
  TextEntity* prev;
  TextEntity* next;
};

// A doubly linked list that also knows its last record, so appends cost the
// same whatever the length. Walk it with `for (T* r = list.head; r; r = r->next)`.
template <class T>
struct EntityList {
  T* head = nullptr;
  T* tail = nullptr;
};

struct ComponentSlot {
  char name[NAME_CAPACITY];
  char designation[DESIGNATION_CAPACITY];
  char definition_file[DEFINITION_FILE_CAPACITY];
  uint8_t pad_size_code;
  uint8_t pin_count;
  float x1, y1, x2, y2;
  EntityList<LineEntity> lines;
  EntityList<ArcEntity> arcs;
  EntityList<TextEntity> texts;
};

struct ConnectionRecord {
  char source_designation[DESIGNATION_CAPACITY];
  char destination_designation[DESIGNATION_CAPACITY];
  uint8_t source_pin;
  uint8_t destination_pin;
  EntityList<LineEntity> wires;
};

struct DrawingStore {
  ComponentSlot slots[SLOT_COUNT];
  int16_t component_count;  // highest slot in use
  ConnectionRecord connections[CONNECTION_TABLE];
  int16_t connection_count;
};

extern DrawingStore drawing_store;

// Appends at the end of the list. On an allocation failure nothing is added
// and the failure handler is given the message ("Error allocating line
// memory", arc, text).
void add_line_entity(int16_t slot, float x1, float y1, float x2, float y2, int16_t flags);
void add_wire_segment(int16_t connection, float x1, float y1, float x2, float y2, int16_t flags);
void add_arc_entity(int16_t slot, float cx, float cy, float start_x, float start_y, float end_x, float end_y,
                    float radius, int16_t tag);
// The text is cut to 11 characters.
void add_text_entity(int16_t slot, float x, float y, const char* text, float size, int16_t orientation);

// Appends a copy of the record to a list that belongs to no slot yet (a
// symbol file being read); false, and nothing written, when no memory is left.
bool append_line_copy(EntityList<LineEntity>* list, const LineEntity& record);
bool append_arc_copy(EntityList<ArcEntity>* list, const ArcEntity& record);
bool append_text_copy(EntityList<TextEntity>* list, const TextEntity& record);

// Takes a record out of its list (it is not freed).
void unlink_line(EntityList<LineEntity>* list, LineEntity* record);
void unlink_arc(EntityList<ArcEntity>* list, ArcEntity* record);
void unlink_text(EntityList<TextEntity>* list, TextEntity* record);

// Frees one record taken out of its list.
void free_line(LineEntity* record);
void free_arc(ArcEntity* record);
void free_text(TextEntity* record);

// Frees every record of a list and leaves it empty.
void free_lines(EntityList<LineEntity>* list);
void free_arcs(EntityList<ArcEntity>* list);
void free_texts(EntityList<TextEntity>* list);
// Frees the texts, arcs and lines of a slot, in that order.
void free_slot_entities(ComponentSlot* slot);

int list_length(const EntityList<LineEntity>& list);
int list_length(const EntityList<ArcEntity>& list);
int list_length(const EntityList<TextEntity>& list);

// The store part of clearing the drawing: every slot's texts and boundary
// reset and its lists emptied (records are not freed), slot 0 named "first",
// "fir", "dust", every connection emptied, both counts 0.
void reset_store_records();

// Frees every record of slots 0..component_count and of connections
// 1..connection_count.
void free_all_records();

// Copies text into a fixed field, cut to capacity - 1 characters.
void copy_field(char* field, int capacity, const char* text);

// The store draws nothing: the layer that shows messages installs the
// handler (nullptr: failures pass unreported).
using StoreFailureHandler = void (*)(const char* message);
void store_set_failure_handler(StoreFailureHandler handler);

// Tests: makes the next `count` allocations fail.
void store_fail_allocations(int count);
// Tests: records of every kind handed out and not freed since the start, so
// that a record lost from every list shows (the blocks hide it from a leak
// checker).
long store_records_held();
