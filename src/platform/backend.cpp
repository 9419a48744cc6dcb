#include "platform/backend.h"

namespace {
// The one place input comes from; set by the entry point before start-up.
Backend* current_backend = nullptr;
}  // namespace

void platform_set_backend(Backend* backend) { current_backend = backend; }

Backend* platform_backend() { return current_backend; }
