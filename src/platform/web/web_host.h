// What the page does for the program where the desktop hands over to
// another program: the print program is the page's own.
#pragma once
#include <string>
#include <vector>

// Hands the run over to the page when path names the companion print
// program (argv: its name, the plot file, the schematic); the page prints
// and starts the editor again, so this does not return. Any other program
// cannot be started in a browser: it returns, as a failed start does.
void web_replace_program(const char* path, const std::vector<std::string>& argv);

// Runs the companion print program's "--svg OUT.svg PLOTFILE" with the
// page's own print program; its exit status, or -1 for anything else (no
// other program can be started in a browser).
int web_run_program(const char* path, const std::vector<std::string>& argv);
