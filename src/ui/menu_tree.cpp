/*
 * Holds the menu as static tables and turns a choice in them into a command code. Each list is an
 * array closed by an entry with a null label, and an entry carries either an action or a pointer
 * to a deeper list, so lists are defined before those that point to them. Choosing an entry hands
 * its action to wait_for_menu_command, which calls it and returns the code. The enabled state
 * lives in the entries' flags and is changed in place, so the tables are shared mutable state.
 */
#include "ui/menu_tree.h"

#include <cctype>
#include <cstring>

#include "platform/keycodes.h"

namespace {

// An action takes no arguments, so each code gets a function of its own: returns<26> is the one
// that gives 26.
template <CommandCode code>
CommandCode returns() {
  return code;
}

constexpr uint16_t SUB = MENU_HAS_SUBMENU;

MenuEntry print_list[] = {
    {"Total", returns<26>, nullptr, 0, 0},
    {"Window", returns<27>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry file_list[] = {
    {"New Diagram", returns<24>, nullptr, 0, 0},
    {"Load Diagram", returns<12>, nullptr, 0, 0},
    {"Save Diagram", returns<11>, nullptr, 0, 0},
    {"Export DXF", returns<25>, nullptr, 0, 0},
    {"Export Bravik", returns<28>, nullptr, 0, 0},
    {"Print Drawing", nullptr, print_list, 0, SUB},
    {"Drawing Info", returns<17>, nullptr, 0, 0},
    {"Exit", returns<1>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry components_list[] = {
    {"Draw Component", returns<13>, nullptr, 0, 0},
    {"Place Component", returns<15>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry connections_list[] = {
    {"Make Connection", returns<22>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry draw_list[] = {
    {"Line", returns<2>, nullptr, 0, 0},
    {"Arc", returns<4>, nullptr, 0, 0},
    {"Circle", returns<19>, nullptr, 0, 0},
    {"Text", returns<3>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry delete_list[] = {
    {"Line", returns<5>, nullptr, 0, 0},
    {"Circle/Arc", returns<7>, nullptr, 0, 0},
    {"Text", returns<6>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry move_list[] = {
    {"Line", returns<29>, nullptr, 0, 0},
    {"Circle/Arc", returns<30>, nullptr, 0, 0},
    {"Text", returns<31>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry zoom_list[] = {
    {"In", returns<10>, nullptr, 0, 0},
    {"Out", returns<16>, nullptr, 0, 0},
    {"Total", returns<23>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry entities_list[] = {
    {"Draw", nullptr, draw_list, 0, SUB},
    {"Delete", nullptr, delete_list, 0, SUB},
    {"Move", nullptr, move_list, 0, SUB},
    {"Regenerate", returns<8>, nullptr, 0, 0},
    {"Snap To", returns<9>, nullptr, 0, 0},
    {"Scale", returns<14>, nullptr, 0, 0},
    {"Zoom", nullptr, zoom_list, 0, SUB},
    {"Shift Space", returns<18>, nullptr, 0, 0},
    {"Extend/Trim", returns<21>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

// Walks one list up to its null label and recurses into submenus, so print_list is reached through
// file_list.
void clear_disabled(MenuEntry* list) {
  for (MenuEntry* e = list; e->label; ++e) {
    // Clears one bit only, so MENU_HAS_SUBMENU survives; the cast narrows the int that ~ yields.
    e->flags &= static_cast<uint16_t>(~MENU_DISABLED);
    if (e->submenu) clear_disabled(e->submenu);
  }
}

}  // namespace

MenuHeader menu_header = {KEY_ALT_X, returns<1>, 0, 7, 4, 0, 2, 1, 7, 1, 0};

MenuEntry menu_tree[] = {
    {"File", nullptr, file_list, 0, SUB},
    {"Components", nullptr, components_list, 0, SUB},
    {"Nconnections", nullptr, connections_list, 0, SUB},
    {"Entities", nullptr, entities_list, 0, SUB},
    {nullptr, nullptr, nullptr, 0, 0},
};

const MenuKey menu_keys[] = {
    {bios_key_for_ctrl_letter('z'), returns<UNDO_COMMAND>},
    {bios_key_for_ctrl_letter('y'), returns<REDO_COMMAND>},
    {bios_key_for_ctrl_letter('s'), returns<SAVE_NOW_COMMAND>},
    {0, nullptr},
};

// Each pass matches one label and then descends: {"Entities", "Scale"} finds Entities in
// menu_tree, then Scale in entities_list. The comparison is exact, case included, and a count of 0
// gives nullptr.
MenuEntry* find_menu_entry(const char* const* labels, int count) {
  MenuEntry* list = menu_tree;
  MenuEntry* found = nullptr;
  for (int i = 0; i < count; ++i) {
    // The path goes on below an entry that has no submenu.
    if (!list) return nullptr;
    found = nullptr;
    for (MenuEntry* e = list; e->label; ++e) {
      if (strcmp(e->label, labels[i]) == 0) {
        found = e;
        break;
      }
    }
    if (!found) return nullptr;
    list = found->submenu;
  }
  return found;
}

// entry must not be null, so a path looked up for it has to match the labels exactly.
void set_menu_disabled(MenuEntry* entry, bool disabled) {
  if (disabled)
    entry->flags |= MENU_DISABLED;
  else
    entry->flags &= static_cast<uint16_t>(~MENU_DISABLED);
}

void reset_menu_flags() {
  // Clearing comes first, since it enables Scale as well.
  clear_disabled(menu_tree);
  const char* scale[] = {"Entities", "Scale"};
  set_menu_disabled(find_menu_entry(scale, 2), true);
}

CommandCode wait_for_menu_command() {
  mplus_mouse_show();
  mplus_mouse_events(true);
  for (;;) {
    MenuAction action = mplus_menu_poll();
    // No action yet, so keep polling.
    if (!action) continue;
    CommandCode code = action();
    if (code != 0) return code;
  }
}

int16_t confirm_quit() {
  mplus_box_open(1, 1);
  mplus_box_text("Are you sure you want to quit?");
  int16_t button = static_cast<int16_t>(mplus_box_wait());
  mplus_box_close();
  return button;
}
