// The backend of a real screen: the desktop window, or the page in the
// browser build. Each build links exactly one of them.
#pragma once
#include <memory>
#include <string>

#include "platform/backend.h"

// Returns nullptr and a message when no screen can be opened.
std::unique_ptr<Backend> make_window_backend(std::string* error_message);
