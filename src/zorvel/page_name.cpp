/*
 * Derives a printed page's name and reserves a PDF file under it, numbering upwards past names
 * already taken.
 */
#include "page_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/os.h"

namespace {

bool exists_in_any_case(const std::string& path) {
  struct stat st;
  return lstat(os_resolve_name(path.c_str()).c_str(), &st) == 0;
}

}  // namespace

std::string page_name(const char* plot_path, const char* schematic) {
  return os_base_name_without_extension(schematic && *schematic ? schematic : plot_path);
}

bool claim_pdf_name(const std::string& name, std::string* pdf) {
  for (int n = 1; n < 10000; ++n) {
    *pdf = n == 1 ? name + ".pdf" : name + "-" + std::to_string(n) + ".pdf";
    if (exists_in_any_case(*pdf)) continue;
    // O_EXCL fails if the name appeared since the check above; EEXIST then moves on to the next
    // number.
    const int fd = open(pdf->c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}
