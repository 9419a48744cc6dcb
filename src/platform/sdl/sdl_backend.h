// The desktop window: shows the framebuffer, turns host input into the
// program's key codes and pointer pixels.
#pragma once
#include <memory>
#include <string>
#include "platform/backend.h"

// Returns nullptr and a message when no window can be opened.
std::unique_ptr<Backend> make_sdl_backend(std::string* error_message);
