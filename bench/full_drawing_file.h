// The full drawing the speed figures are measured on: a schematic file
// written by bench/scripts/full_drawing.py (another script can be named by
// a build setting), with texts and dots weighed as in real schematics.
#pragma once
#include <string>
#include <vector>

// The file's bytes, written once per run into a temporary folder; false with
// a reason when the script is absent or fails.
bool full_drawing_from_script(std::string* contents, std::string* why);
// The path of that file on disk (empty before a successful call above).
const std::string& full_drawing_path();
// Runs a program without a shell and waits; true when it exits 0.
bool run_program(const char* const argv[], const char* output_path = nullptr);
// The peak resident memory (KiB) of a program run to its end in the folder
// given (or here); -1 when it could not run or did not exit 0.
long program_peak_kib(const std::vector<std::string>& words, const char* dir = nullptr);
