// The program's entry point: arguments, backend, start-up, command loop, exit.
#pragma once
#include <memory>
#include <string>

#include "platform/backend.h"

// The backends the program's entry links in. Start-up chooses one by the
// arguments; this library links none of them, so it stays free of SDL.
struct BackendMakers {
  // A script of input events (--script); nullptr and a message naming the line when it cannot be read.
  std::unique_ptr<Backend> (*script)(const std::string& path, std::string* error_message);
  // True and a message when the script's backend met a click it could not place.
  bool (*script_failed)(const Backend* backend, std::string* message);
  void (*set_world_mapper)(WorldToScreen mapper);
  // The real screen; nullptr and a message when none can be opened.
  std::unique_ptr<Backend> (*window)(bool integer_scale, std::string* error_message);
};

int velmora_main(int argc, char** argv, const BackendMakers& backends);
