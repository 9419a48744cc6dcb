// The command loop: menu choices to command routines.
#pragma once
#include "ui/menu_tree.h"

// Carries out one command; returns true when Exit was confirmed.
bool dispatch_command(CommandCode code);
// Runs until Exit is confirmed. recovered: the drawing at the start is a
// recovered one, not saved.
void run_command_loop(bool recovered);

// Thrown when the quit question that the window's close request brings up
// is answered Okay, wherever the program was waiting; the entry point then
// ends as after a confirmed Exit.
struct QuitConfirmed {};

// The window's close request and mouse wheel, handed to the kit.
void install_window_input_handlers();
// The window title: "Velmora - " and the current file name, and " *" while
// the drawing has changes that are not saved.
void show_file_in_title(bool unsaved);
