/*
 * Holds the run's path buffers; copy_field cuts a new file name to fit its buffer.
 */
#include "ui/session.h"

#include "store/store.h"

char current_file_name[FILE_NAME_CAPACITY] = "temp1111.sch";
char start_dir[DIR_CAPACITY];
char defiles_dir[DIR_CAPACITY];
char diagrams_dir[DIR_CAPACITY];

void set_current_file_name(const char* name) { copy_field(current_file_name, FILE_NAME_CAPACITY, name); }
