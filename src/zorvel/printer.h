// Handing a PDF to the default printer through the print server's library:
// no shell, no other program, no parsing of another program's output.
#pragma once
#include <string>

enum class PrintOutcome {
  PRINTED,     // the default printer took the job
  NO_SERVER,     // no print server answered in time (none there, or silent)
  SERVER_ERROR,  // the server answered the question for the default printer with an error
  NO_PRINTER,    // the server has no default printer
  REFUSED,     // the default printer did not take the job: refused, stopped, or the server hung up
};

// Prints the file as a job titled title. *printer is the default printer's
// name when there is one; *detail, when the server answered with an error
// or the printer did not take the job, why: the server's own status text,
// or the system's error on the connection.
// Neither connecting nor any answer is waited for more than a few seconds.
PrintOutcome print_on_default_printer(const char* pdf_path, const char* title, std::string* printer,
                                      std::string* detail);
