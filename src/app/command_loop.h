// The command loop: menu choices to command routines.
#pragma once
#include "ui/menu_tree.h"

// Carries out one command; returns true when Exit was confirmed.
bool dispatch_command(CommandCode code);
// Runs until Exit is confirmed.
void run_command_loop();
