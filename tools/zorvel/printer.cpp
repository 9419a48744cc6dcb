#include "printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

namespace {

constexpr int CONNECT_TIMEOUT_MS = 3000;
constexpr double ANSWER_TIMEOUT_S = 3.0;

// Called when an answer has not come within the timeout: give up at once
// rather than wait on.
int give_up(http_t*, void*) { return 0; }

}  // namespace

PrintOutcome print_on_default_printer(const char* pdf_path, const char* title, std::string* printer,
                                      std::string* detail) {
  printer->clear();
  detail->clear();
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, CONNECT_TIMEOUT_MS, nullptr);
  if (!http) return PrintOutcome::NO_SERVER;
  httpSetTimeout(http, ANSWER_TIMEOUT_S, give_up, nullptr);

  // One question for the default (the user's own choice first, as the
  // library keeps it, then the server's), so that a server that never
  // answers costs one timeout.
  const char* name = cupsGetDefault2(http);
  PrintOutcome outcome;
  if (!name) {
    const ipp_status_t status = cupsLastError();
    outcome = status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND
                  ? PrintOutcome::NO_PRINTER
                  : PrintOutcome::NO_SERVER;
  } else {
    *printer = name;
    const int job = cupsPrintFile2(http, printer->c_str(), pdf_path, title, 0, nullptr);
    if (job > 0) {
      outcome = PrintOutcome::PRINTED;
    } else {
      outcome = PrintOutcome::REFUSED;
      *detail = cupsLastErrorString();
    }
  }
  httpClose(http);
  return outcome;
}
