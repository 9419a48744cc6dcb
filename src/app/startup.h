// The program's entry point: arguments, backend, start-up, command loop, exit.
#pragma once

int velmora_main(int argc, char** argv);
