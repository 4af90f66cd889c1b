#include "platform/PrintSpooler.h"

#include <cups/cups.h>

#include <algorithm>

namespace vorn {
namespace {

std::string Quoted(const QString& printer) {
  return "\"" + printer.toStdString() + "\"";
}

// The service's last answer in the user's words.
std::string LastErrorInWords(const QString& printer) {
  const std::string detail = cupsLastErrorString() ? cupsLastErrorString() : "";
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return "the printer " + Quoted(printer) + " is not accepting jobs.";
    case IPP_STATUS_ERROR_NOT_FOUND:
      return "the printer " + Quoted(printer) + " does not exist (any more).";
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return "the print service cannot be reached (" + detail + ").";
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
      return "the printer " + Quoted(printer) + " does not let this user print (" + detail + ").";
    default:
      return "the printer " + Quoted(printer) + " failed (" + detail + ").";
  }
}

class TJob {
 public:
  TJob(const QString& printer, const TJobOptions& options) : Printer(printer), Name(printer.toStdString()) {
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
    Id = cupsCreateJob(CUPS_HTTP_DEFAULT, Name.c_str(), nullptr, count, list);
    cupsFreeOptions(count, list);
    if (Id == 0) throw EPrintError(LastErrorInWords(Printer));
  }
  ~TJob() {
    // A job that did not complete is taken back, so that no half document prints.
    if (!Done) cupsCancelJob2(CUPS_HTTP_DEFAULT, Name.c_str(), Id, 0);
  }
  TJob(const TJob&) = delete;
  TJob& operator=(const TJob&) = delete;

  void Send(const QByteArray& pdf) {
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, Name.c_str(), Id, nullptr, CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
      throw EPrintError(LastErrorInWords(Printer));
    constexpr qsizetype chunk = 64 * 1024;
    for (qsizetype done = 0; done < pdf.size(); done += chunk) {
      const auto size = static_cast<size_t>(std::min(chunk, pdf.size() - done));
      if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + done, size) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, Name.c_str());
        throw EPrintError(LastErrorInWords(Printer));
      }
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, Name.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE)
      throw EPrintError(LastErrorInWords(Printer));
    Done = true;
  }

 private:
  QString Printer;
  std::string Name;
  int Id = 0;
  bool Done = false;
};

}  // namespace

void SubmitPdfJob(const QString& printer, const QByteArray& pdf, const TJobOptions& options) {
  if (printer.isEmpty()) throw EPrintError("no printer is set up.");
  TJob job(printer, options);
  job.Send(pdf);
}

}  // namespace vorn
