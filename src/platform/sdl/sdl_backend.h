// The desktop window: shows the framebuffer, turns host input into the
// program's key codes and pointer pixels.
#pragma once
#include <memory>
#include <string>
#include "platform/backend.h"

// integer_scale keeps the picture to whole multiples of its size (black
// borders) instead of filling the window. Returns nullptr and a message
// when no window can be opened.
std::unique_ptr<Backend> make_sdl_backend(bool integer_scale, std::string* error_message);
