#include "ui/menu_tree.h"

#include <cctype>
#include <cstring>

#include "platform/keycodes.h"

namespace {

// An entry's action: the kit's actions return a plain 16-bit number.
template <CommandCode code>
int16_t returns() {
  return code;
}

constexpr uint16_t SUB = MENU_HAS_SUBMENU;

MenuEntry print_list[] = {
    {"Total", returns<COMMAND_PRINT_TOTAL>, nullptr, 0, 0},
    {"Window", returns<COMMAND_PRINT_WINDOW>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry file_list[] = {
    {"New Diagram", returns<COMMAND_NEW_DIAGRAM>, nullptr, 0, 0},
    {"Load Diagram", returns<COMMAND_LOAD_DIAGRAM>, nullptr, 0, 0},
    {"Save Diagram", returns<COMMAND_SAVE_DIAGRAM>, nullptr, 0, 0},
    {"Export DXF", returns<COMMAND_EXPORT_DXF>, nullptr, 0, 0},
    {"Export Bravik", returns<COMMAND_EXPORT_NETLIST>, nullptr, 0, 0},
    {"Print Drawing", nullptr, print_list, 0, SUB},
    {"Drawing Info", returns<COMMAND_DRAWING_INFO>, nullptr, 0, 0},
    {"Exit", returns<COMMAND_EXIT>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry components_list[] = {
    {"Draw Component", returns<COMMAND_DRAW_COMPONENT>, nullptr, 0, 0},
    {"Place Component", returns<COMMAND_PLACE_COMPONENT>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry connections_list[] = {
    {"Make Connection", returns<COMMAND_MAKE_CONNECTION>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry draw_list[] = {
    {"Line", returns<COMMAND_DRAW_LINE>, nullptr, 0, 0},
    {"Arc", returns<COMMAND_DRAW_ARC>, nullptr, 0, 0},
    {"Circle", returns<COMMAND_DRAW_CIRCLE>, nullptr, 0, 0},
    {"Text", returns<COMMAND_DRAW_TEXT>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry delete_list[] = {
    {"Line", returns<COMMAND_DELETE_LINE>, nullptr, 0, 0},
    {"Circle/Arc", returns<COMMAND_DELETE_ARC>, nullptr, 0, 0},
    {"Text", returns<COMMAND_DELETE_TEXT>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry move_list[] = {
    {"Line", returns<COMMAND_MOVE_LINE>, nullptr, 0, 0},
    {"Circle/Arc", returns<COMMAND_MOVE_ARC>, nullptr, 0, 0},
    {"Text", returns<COMMAND_MOVE_TEXT>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry zoom_list[] = {
    {"In", returns<COMMAND_ZOOM_IN>, nullptr, 0, 0},
    {"Out", returns<COMMAND_ZOOM_OUT>, nullptr, 0, 0},
    {"Total", returns<COMMAND_ZOOM_TOTAL>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

MenuEntry entities_list[] = {
    {"Draw", nullptr, draw_list, 0, SUB},
    {"Delete", nullptr, delete_list, 0, SUB},
    {"Move", nullptr, move_list, 0, SUB},
    {"Regenerate", returns<COMMAND_REGENERATE>, nullptr, 0, 0},
    {"Snap To", returns<COMMAND_SNAP_TO>, nullptr, 0, 0},
    {"Scale", returns<COMMAND_SCALE>, nullptr, 0, 0},
    {"Zoom", nullptr, zoom_list, 0, SUB},
    {"Shift Space", returns<COMMAND_SHIFT_SPACE>, nullptr, 0, 0},
    {"Extend/Trim", returns<COMMAND_EXTEND_TRIM>, nullptr, 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

void clear_disabled(MenuEntry* list) {
  for (MenuEntry* e = list; e->label; ++e) {
    e->flags &= static_cast<uint16_t>(~MENU_DISABLED);
    if (e->submenu) clear_disabled(e->submenu);
  }
}

}  // namespace

MenuHeader menu_header = {KEY_ALT_X, returns<COMMAND_EXIT>, 0, 7, 4, 0, 2, 1, 7, 1, 0};

MenuEntry menu_tree[] = {
    {"File", nullptr, file_list, 0, SUB},
    {"Components", nullptr, components_list, 0, SUB},
    {"Nconnections", nullptr, connections_list, 0, SUB},
    {"Entities", nullptr, entities_list, 0, SUB},
    {nullptr, nullptr, nullptr, 0, 0},
};

const MenuKey menu_keys[] = {
    {bios_key_for_ctrl_letter('z'), returns<COMMAND_UNDO>},
    {bios_key_for_ctrl_letter('y'), returns<COMMAND_REDO>},
    {bios_key_for_ctrl_letter('s'), returns<COMMAND_SAVE_NOW>},
    {0, nullptr},
};

MenuEntry* find_menu_entry(const char* const* labels, int count) {
  MenuEntry* list = menu_tree;
  MenuEntry* found = nullptr;
  for (int i = 0; i < count; ++i) {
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

void set_menu_disabled(MenuEntry* entry, bool disabled) {
  if (disabled)
    entry->flags |= MENU_DISABLED;
  else
    entry->flags &= static_cast<uint16_t>(~MENU_DISABLED);
}

void reset_menu_flags() {
  clear_disabled(menu_tree);
  const char* scale[] = {"Entities", "Scale"};
  set_menu_disabled(find_menu_entry(scale, 2), true);
}

CommandCode wait_for_menu_command() {
  mplus_mouse_show();
  mplus_mouse_events(true);
  for (;;) {
    MenuAction action = mplus_menu_poll();
    if (!action) continue;
    int16_t code = action();
    if (code != 0) return static_cast<CommandCode>(code);
  }
}

int16_t confirm_quit() {
  return static_cast<int16_t>(
      mplus_box_show(MPLUS_BOX_WARNING, MPLUS_BUTTONS_OKAY_CANCEL, "Are you sure you want to quit?"));
}
