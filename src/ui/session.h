// The run's file names: the schematic's current file name and the working
// directories under the start directory.
#pragma once

constexpr int FILE_NAME_CAPACITY = 16;  // 15 characters and the terminator
constexpr int DIR_CAPACITY = 1024;

extern char current_file_name[FILE_NAME_CAPACITY];
extern char start_dir[DIR_CAPACITY];
extern char defiles_dir[DIR_CAPACITY];
extern char diagrams_dir[DIR_CAPACITY];

constexpr const char* INITIAL_FILE_NAME = "temp1111.sch";

// Copies a name into current_file_name, cut to 15 characters.
void set_current_file_name(const char* name);
