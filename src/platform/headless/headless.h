// The headless backend: input events from a script, no window.
#pragma once
#include <memory>
#include <string>
#include "platform/backend.h"
#include "platform/script/script_reader.h"

// Reads the whole script first. Returns nullptr and a message naming the
// line when a line cannot be read.
std::unique_ptr<Backend> make_headless_backend(const std::string& script_path, std::string* error_message);

// wclick and pclick find their pixels through the mapper the program sets
// with headless_set_world_mapper.

// True when a click of the script could not be placed when it was taken (an
// unknown menu path, no world mapping: the script ended there) or a
// screenshot could not be written; *message names the line. Lets the entry
// point end with a failure status instead of 0.
bool headless_script_failed(const Backend* backend, std::string* message);
