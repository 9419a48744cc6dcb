// The user's own working folder, $HOME/Velmora (or $VELMORA_WORKSPACE), which
// the editor started from the desktop's menu works in: made on first use and
// given the starter library installed beside the program.
#pragma once
#include <string>

// Makes the workspace when it is missing, copies into it every starter file
// it lacks (a file already there is kept, whatever it holds) and makes it the
// current directory. Returns false with the reason in *error when it cannot
// be made or entered; a missing starter library is only a warning.
bool enter_workspace(std::string* error);

// The starter library beside the running program: the installed one, or the
// build tree's copy; "" when neither is there.
std::string starter_library_dir();
