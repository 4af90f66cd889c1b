#include "platform/PrintSpooler.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace vorn {
namespace {

// The print service's client library is loaded when the first job is sent,
// not at start-up: with its encryption and Kerberos libraries it would keep
// over 3 MB resident in every session, most of which never prints.
#define VORN_CUPS_FUNCTIONS \
  F(cupsAddOption)          \
  F(cupsCancelJob2)         \
  F(cupsDoRequest)          \
  F(cupsEncodeOptions2)     \
  F(cupsEncryption)         \
  F(cupsFinishDocument)     \
  F(cupsFreeOptions)        \
  F(cupsLastError)          \
  F(cupsLastErrorString)    \
  F(cupsServer)             \
  F(cupsStartDocument)      \
  F(cupsUser)               \
  F(cupsWriteRequestData)   \
  F(httpAssembleURIf)       \
  F(httpClose)              \
  F(httpConnect2)           \
  F(ippAddString)           \
  F(ippDelete)              \
  F(ippFindAttribute)       \
  F(ippGetInteger)          \
  F(ippGetString)           \
  F(ippNewRequest)          \
  F(ippPort)

struct TCupsLibrary {
#define F(name) decltype(&::name) name = nullptr;
  VORN_CUPS_FUNCTIONS
#undef F
  // cupsGetPPD3, which the headers mark as deprecated for IPP Everywhere
  // queues; the service still gives every queue's PPD, and only the PPD says
  // how a queue turns a landscape page. Null when the library has none.
  http_status_t (*GetPpd)(http_t* http, const char* name, time_t* modified, char* file, size_t size) = nullptr;
  std::string Failure;
};

TCupsLibrary LoadCups() {
  TCupsLibrary cups;
  // Kept loaded for the rest of the run, as a library linked at start-up is.
  void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    cups.Failure = reason ? reason : "libcups.so.2";
    return cups;
  }
#define F(name)                                                           \
  cups.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!cups.name && cups.Failure.empty()) cups.Failure = "libcups.so.2 has no " #name;
  VORN_CUPS_FUNCTIONS
#undef F
  cups.GetPpd = reinterpret_cast<decltype(cups.GetPpd)>(dlsym(library, "cupsGetPPD3"));
  return cups;
}

const TCupsLibrary& Cups() {
  static const TCupsLibrary cups = LoadCups();
  if (!cups.Failure.empty())
    throw EPrintError("the print service's client library cannot be loaded (" + cups.Failure + ").");
  return cups;
}

std::string Quoted(const QString& printer) {
  return "\"" + printer.toStdString() + "\"";
}

// The print service of this computer (a local socket or the loopback
// host): when it cannot be reached, it is not running.
bool IsLocalService(const char* server) {
  const std::string name = server ? server : "";
  return name.empty() || name.front() == '/' || name == "localhost" || name.starts_with("localhost:") ||
         name.starts_with("127.") || name == "::1";
}

std::string Unreachable(const std::string& reason) {
  if (IsLocalService(Cups().cupsServer()))
    return "the print service (CUPS) is not running on this computer (" + reason + ").";
  return "the print service cannot be reached (" + reason + ").";
}

// The service's last answer in the user's words.
std::string LastErrorInWords(const QString& printer) {
  const std::string detail = Cups().cupsLastErrorString() ? Cups().cupsLastErrorString() : "";
  switch (Cups().cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return "the printer " + Quoted(printer) + " is not accepting jobs.";
    case IPP_STATUS_ERROR_NOT_FOUND:
      return "the printer " + Quoted(printer) + " does not exist (any more).";
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return Unreachable(detail);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
      return "the printer " + Quoted(printer) + " does not let this user print (" + detail + ").";
    default:
      return "the printer " + Quoted(printer) + " failed (" + detail + ").";
  }
}

// A connection of its own to the print service, so that a service that
// cannot be reached says so rather than passing for a missing printer.
class TConnection {
 public:
  TConnection() {
    Http = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC, Cups().cupsEncryption(), 1,
                               30000, nullptr);
    if (!Http) {
      const std::string reason = Cups().cupsLastErrorString() ? Cups().cupsLastErrorString() : "no connection";
      throw EPrintError(Unreachable(reason));
    }
  }
  ~TConnection() { Cups().httpClose(Http); }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  http_t* Http = nullptr;
};

// The address of a queue of the print service; a printer instance
// ("queue/instance") prints on its queue.
std::string QueueName(const QString& printer) {
  return printer.section(QLatin1Char('/'), 0, 0).toStdString();
}
std::string QueueUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", Cups().ippPort(),
                          "/printers/%s", queue.c_str());
  return uri;
}

// Get-Printer-Attributes of a queue; the caller deletes the answer.
ipp_t* QueueAttributes(http_t* http, const std::string& queue) {
  ipp_t* request = Cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, QueueUri(queue).c_str());
  return Cups().cupsDoRequest(http, request, "/");
}

// What the queue says of its state ("toner empty", "jammed"), or "".
std::string StateMessage(http_t* http, const std::string& queue) {
  ipp_t* response = QueueAttributes(http, queue);
  ipp_attribute_t* message = Cups().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
  const char* text = message ? Cups().ippGetString(message, 0, nullptr) : nullptr;
  std::string said = text ? text : "";
  Cups().ippDelete(response);
  return said;
}

// " (reason)" when there is one.
std::string InBrackets(const std::string& reason) {
  return reason.empty() ? std::string() : " (" + reason + ")";
}

class TJob {
 public:
  TJob(const QString& printer, const TJobOptions& options) : Printer(printer), Name(QueueName(printer)) {
    Id = CreateJob(options);
    if (Id == 0) throw EPrintError(RefusalInWords());
  }
  ~TJob() {
    // A job that did not complete is taken back, so that no half document prints.
    if (Id != 0 && !Done) Cups().cupsCancelJob2(Service.Http, Name.c_str(), Id, 0);
  }
  TJob(const TJob&) = delete;
  TJob& operator=(const TJob&) = delete;

  void Send(const QByteArray& pdf) {
    if (Cups().cupsStartDocument(Service.Http, Name.c_str(), Id, nullptr, CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
      throw EPrintError(LastErrorInWords(Printer));
    constexpr qsizetype chunk = 64 * 1024;
    for (qsizetype done = 0; done < pdf.size(); done += chunk) {
      const auto size = static_cast<size_t>(std::min(chunk, pdf.size() - done));
      if (Cups().cupsWriteRequestData(Service.Http, pdf.constData() + done, size) != HTTP_STATUS_CONTINUE) {
        Cups().cupsFinishDocument(Service.Http, Name.c_str());
        throw EPrintError(LastErrorInWords(Printer));
      }
    }
    if (Cups().cupsFinishDocument(Service.Http, Name.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE)
      throw EPrintError(LastErrorInWords(Printer));
    Done = true;
  }

  // What the user should know of a job the queue has taken: a stopped
  // printer keeps it waiting, which is no failure but no print either.
  std::string QueueNotice() {
    ipp_t* response = QueueAttributes(Service.Http, Name);
    std::string notice;
    ipp_attribute_t* state = Cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    if (state && Cups().ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
      ipp_attribute_t* message = Cups().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
      const char* reason = message ? Cups().ippGetString(message, 0, nullptr) : nullptr;
      notice = "The printer " + Quoted(Printer) + " is stopped" + InBrackets(reason ? reason : "") +
               ". The report waits in its queue and prints when the printer is started again.";
    }
    Cups().ippDelete(response);
    return notice;
  }

 private:
  // Why the queue took no job: a queue that refuses jobs is told with the
  // reason it was given for that.
  std::string RefusalInWords() {
    if (Cups().cupsLastError() != IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) return LastErrorInWords(Printer);
    std::string reason = StateMessage(Service.Http, Name);
    if (reason == "Rejecting Jobs") reason.clear();  // the service's own word when none was given
    return "the printer " + Quoted(Printer) + " is not accepting jobs" + InBrackets(reason) + ".";
  }

  // Create-Job on the queue itself, so that the service's own answer (no
  // such printer, not accepting jobs) is the one reported.
  int CreateJob(const TJobOptions& options) {
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [name, value] : options) count = Cups().cupsAddOption(name.c_str(), value.c_str(), count, &list);
    ipp_t* request = Cups().ippNewRequest(IPP_OP_CREATE_JOB);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, QueueUri(Name).c_str());
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups().cupsUser());
    Cups().cupsEncodeOptions2(request, count, list, IPP_TAG_OPERATION);
    Cups().cupsEncodeOptions2(request, count, list, IPP_TAG_JOB);
    Cups().cupsFreeOptions(count, list);
    ipp_t* response = Cups().cupsDoRequest(Service.Http, request, "/");
    int id = 0;
    if (Cups().cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
      if (ipp_attribute_t* job = Cups().ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
        id = Cups().ippGetInteger(job, 0);
    }
    Cups().ippDelete(response);
    return id;
  }

  TConnection Service;
  QString Printer;
  std::string Name;
  int Id = 0;
  bool Done = false;
};

// The options that the print dialog's printer properties chose, as Qt's
// CUPS support keeps them on the printer: name and value in turn.
const auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

void SetOption(TJobOptions& options, const std::string& name, const std::string& value) {
  auto same = [&name](const auto& option) { return option.first == name; };
  options.erase(std::remove_if(options.begin(), options.end(), same), options.end());
  options.emplace_back(name, value);
}

// The PPD's "*LandscapeOrientation: Minus90" line, if it has one.
TLandscapeTurn LandscapeTurnInPpd(const QString& path) {
  QFile ppd(path);
  if (!ppd.open(QIODevice::ReadOnly)) return TLandscapeTurn::Plus90;
  static const QRegularExpression line(QStringLiteral("^\\*LandscapeOrientation:\\s*(\\S+)"),
                                       QRegularExpression::MultilineOption);
  const QRegularExpressionMatch found = line.match(QString::fromLatin1(ppd.readAll()));
  return found.hasMatch() && found.captured(1) == QLatin1String("Minus90") ? TLandscapeTurn::Minus90
                                                                           : TLandscapeTurn::Plus90;
}

}  // namespace

TJobOptions PrintJobOptions(QPrinter& printer) {
  TJobOptions options;
  const QStringList chosen = printer.printEngine()->property(CupsOptionsKey).toStringList();
  for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
    SetOption(options, chosen[i].toStdString(), chosen[i + 1].toStdString());
  SetOption(options, "media", printer.pageLayout().pageSize().key().toStdString());
  switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
      SetOption(options, "sides", "two-sided-long-edge");
      break;
    case QPrinter::DuplexShortSide:
      SetOption(options, "sides", "two-sided-short-edge");
      break;
    default:
      break;
  }
  // The copies are separate jobs, each drawn afresh; the page is already laid
  // out at the printer's corner and must not be scaled again.
  SetOption(options, "copies", "1");
  SetOption(options, "print-scaling", "none");
  return options;
}

TLandscapeTurn LandscapeTurnOf(const QString& printer) {
  if (printer.isEmpty()) return TLandscapeTurn::Plus90;
  try {
    if (!Cups().GetPpd) return TLandscapeTurn::Plus90;
    TConnection service;
    char file[PATH_MAX] = "";  // empty: the library makes a temporary file of its own
    time_t modified = 0;
    if (Cups().GetPpd(service.Http, QueueName(printer).c_str(), &modified, file, sizeof file) != HTTP_STATUS_OK)
      return TLandscapeTurn::Plus90;
    const TLandscapeTurn turn = LandscapeTurnInPpd(QFile::decodeName(file));
    QFile::remove(QFile::decodeName(file));
    return turn;
  } catch (const EPrintError&) {
    return TLandscapeTurn::Plus90;
  }
}

std::string SubmitPdfJob(const QString& printer, const QByteArray& pdf, const TJobOptions& options) {
  if (printer.isEmpty()) throw EPrintError("no printer is set up.");
  TJob job(printer, options);
  job.Send(pdf);
  return job.QueueNotice();
}

}  // namespace vorn
