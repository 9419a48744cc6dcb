#include "printer.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int CONNECT_TIMEOUT_MS = 3000;
constexpr double ANSWER_TIMEOUT_S = 3.0;

// Called when an answer has not come within the timeout: give up at once
// rather than wait on, and note it (a server that stays silent is one that
// does not answer, not one that answered with an error).
int give_up(http_t*, void* timed_out) {
  *static_cast<bool*>(timed_out) = true;
  return 0;
}

// No password is ever asked for: whoever printed is looking at the editor,
// not at a terminal, and a server that wants one has refused the job.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Why the last request came to nothing: the server's own status text, else
// the system's error on the connection. The library words a connection
// that merely ended as the error "Success", which says nothing.
std::string failure_reason(http_t* http) {
  const char* text = cupsLastErrorString();
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && text && *text && strcmp(text, strerror(0)) != 0) return text;
  // The library's word for an answer that is no HTTP at all.
  if (httpError(http) == EINVAL) return "the print server's answer could not be read";
  if (httpError(http) != 0) return strerror(httpError(http));
  return "the print server ended the connection without an answer";
}

// The queue's address as the server names it, and the resource its
// requests go to.
void queue_address(const char* printer, char (&uri)[HTTP_MAX_URI], char (&resource)[HTTP_MAX_URI]) {
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   printer);
  char scheme[HTTP_MAX_URI], user[HTTP_MAX_URI], host[HTTP_MAX_URI];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_NONE, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host, &port,
                      resource, sizeof resource) < HTTP_URI_STATUS_OK)
    resource[0] = '\0';
}

// A stopped queue takes jobs and holds them until someone starts it again:
// the drawing would seem printed and come out nowhere. False with the
// reason when the queue is stopped or cannot be asked; *message is the
// queue's own state message (the reason a queue was stopped or rejects jobs).
bool queue_is_running(http_t* http, const char* uri, const char* resource, std::string* message,
                      std::string* detail) {
  static const char* const wanted[] = {"printer-state", "printer-state-message"};
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  ipp_t* response = cupsDoRequest(http, request, resource);
  bool running = false;
  if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    *detail = failure_reason(http);
  } else {
    const char* text = ippGetString(ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT), 0, nullptr);
    if (text) *message = text;
    running = ippGetInteger(ippFindAttribute(response, "printer-state", IPP_TAG_ENUM), 0) != IPP_PSTATE_STOPPED;
    if (!running) *detail = message->empty() ? "the printer is stopped" : *message;
  }
  ippDelete(response);
  return running;
}

// One Print-Job request carrying the PDF to the printer's queue on the
// server already connected.
bool send_job(http_t* http, const char* printer, const char* pdf_path, const char* title, std::string* detail) {
  char uri[HTTP_MAX_URI];
  char resource[HTTP_MAX_URI];
  queue_address(printer, uri, resource);
  if (!resource[0]) {
    *detail = "no request can name that printer";
    return false;
  }
  std::string message;
  if (!queue_is_running(http, uri, resource, &message, detail)) return false;
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
  ipp_t* response = cupsDoFileRequest(http, request, resource, pdf_path);
  const bool answered = response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
  const bool taken = answered && ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) != nullptr;
  if (!answered) {
    *detail = failure_reason(http);
    // The scheduler says that the queue rejects jobs; the queue's message
    // says why, when whoever turned it away gave a reason.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS && !message.empty()) *detail += " " + message;
  } else if (!taken) {
    *detail = "the print server gave the job no number";
  }
  ippDelete(response);
  return taken;
}

}  // namespace

PrintOutcome print_on_default_printer(const char* pdf_path, const char* title, std::string* printer,
                                      std::string* detail) {
  printer->clear();
  detail->clear();
  // A server that hangs up while the page is on its way is a failed
  // request, not the end of the program; the editor started afterwards
  // gets the signal's usual handling back.
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  cupsSetPasswordCB2(no_password, nullptr);

  PrintOutcome outcome = PrintOutcome::NO_SERVER;
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, CONNECT_TIMEOUT_MS, nullptr);
  if (http) {
    bool timed_out = false;
    httpSetTimeout(http, ANSWER_TIMEOUT_S, give_up, &timed_out);
    // One question for the default (the LPDEST or PRINTER variable first,
    // then the server's), so that a server that never answers costs one
    // timeout.
    const char* name = cupsGetDefault2(http);
    if (!name) {
      const ipp_status_t status = cupsLastError();
      if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND) {
        outcome = PrintOutcome::NO_PRINTER;
      } else if (timed_out) {
        outcome = PrintOutcome::NO_SERVER;
      } else {
        outcome = PrintOutcome::SERVER_ERROR;
        *detail = failure_reason(http);
      }
    } else {
      // "NAME/INSTANCE" names a set of options of the queue NAME.
      *printer = std::string(name).substr(0, std::string(name).find('/'));
      outcome =
          send_job(http, printer->c_str(), pdf_path, title, detail) ? PrintOutcome::PRINTED : PrintOutcome::REFUSED;
    }
    httpClose(http);
  }
  sigaction(SIGPIPE, &before, nullptr);
  return outcome;
}
