// The headless backend: input events from a script, no window.
#pragma once
#include <memory>
#include <string>
#include "platform/backend.h"

// Reads the whole script first. Returns nullptr and a message naming the
// line when a line cannot be read.
std::unique_ptr<Backend> make_headless_backend(const std::string& script_path, std::string* error_message);

// Where a world point of the drawing window (which = 0) or of the drawing
// pad (which = 1) lies on the screen, under the view at the moment the
// event is read. Set by the program; used by wclick and pclick.
using WorldToScreen = void (*)(int which, float wx, float wy, int* px, int* py);
void headless_set_world_mapper(WorldToScreen mapper);

// True when a click of the script could not be placed when it was taken (an
// unknown menu path, no world mapping: the script ended there) or a
// screenshot could not be written; *message names the line. Lets the entry
// point end with a failure status instead of 0.
bool headless_script_failed(const Backend* backend, std::string* message);
