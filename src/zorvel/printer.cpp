#include "printer.h"

#include <cups/cups.h>
#include <sys/socket.h>

namespace {

constexpr int CONNECT_TIMEOUT_MS = 3000;
constexpr double ANSWER_TIMEOUT_S = 3.0;

// Called when an answer has not come within the timeout: give up at once
// rather than wait on.
int give_up(http_t*, void*) { return 0; }

// One Print-Job request carrying the PDF to the printer's queue on the
// server already connected.
bool send_job(http_t* http, const char* printer, const char* pdf_path, const char* title, std::string* detail) {
  char uri[HTTP_MAX_URI];
  char resource[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   printer);
  httpAssembleURIf(HTTP_URI_CODING_ALL, resource, sizeof resource, nullptr, nullptr, nullptr, 0, "/printers/%s",
                   printer);
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
  ipp_t* response = cupsDoFileRequest(http, request, resource, pdf_path);
  const bool taken = response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE &&
                     ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) != nullptr;
  if (!taken) *detail = cupsLastErrorString();
  ippDelete(response);
  return taken;
}

}  // namespace

PrintOutcome print_on_default_printer(const char* pdf_path, const char* title, std::string* printer,
                                      std::string* detail) {
  printer->clear();
  detail->clear();
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, CONNECT_TIMEOUT_MS, nullptr);
  if (!http) return PrintOutcome::NO_SERVER;
  httpSetTimeout(http, ANSWER_TIMEOUT_S, give_up, nullptr);

  // One question for the default (the LPDEST or PRINTER variable first,
  // then the server's), so that a server that never answers costs one
  // timeout.
  const char* name = cupsGetDefault2(http);
  PrintOutcome outcome;
  if (!name) {
    const ipp_status_t status = cupsLastError();
    outcome = status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND
                  ? PrintOutcome::NO_PRINTER
                  : PrintOutcome::NO_SERVER;
  } else {
    *printer = name;
    outcome = send_job(http, printer->c_str(), pdf_path, title, detail) ? PrintOutcome::PRINTED : PrintOutcome::REFUSED;
  }
  httpClose(http);
  return outcome;
}
