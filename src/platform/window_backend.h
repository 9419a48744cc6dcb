// The backend of a real screen: the desktop window, or the page in the
// browser build. Each build links exactly one of them.
#pragma once
#include <memory>
#include <string>

#include "platform/backend.h"

// integer_scale keeps the picture to whole multiples of its size (black
// borders) instead of filling the window. Returns nullptr and a message
// when no screen can be opened.
std::unique_ptr<Backend> make_window_backend(bool integer_scale, std::string* error_message);
