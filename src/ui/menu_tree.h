// The menu bar's tree: labels, order, command codes and enabled state.
#pragma once
#include <cstdint>
#include "platform/kit/mplus.h"

using CommandCode = int16_t;

extern MenuHeader menu_header;
extern MenuEntry menu_tree[];  // the top list

// Ctrl+Z, Ctrl+Y and Ctrl+S at the waiting bar; no entry shows them.
constexpr CommandCode UNDO_COMMAND = 32;
constexpr CommandCode REDO_COMMAND = 33;
constexpr CommandCode SAVE_NOW_COMMAND = 34;
extern const MenuKey menu_keys[];

// The entry at a path of labels from the top ("Entities", "Scale"), or nullptr.
MenuEntry* find_menu_entry(const char* const* labels, int count);
void set_menu_disabled(MenuEntry* entry, bool disabled);
// Every entry enabled except Entities > Scale, as at start-up.
void reset_menu_flags();

// Polls the menu bar until an entry is chosen; returns its code (never 0).
CommandCode wait_for_menu_command();
// "Are you sure you want to quit?": 0 Okay, 1 Cancel.
int16_t confirm_quit();
