// Hands a finished PDF document to a print queue of the system's print
// service as one job, and says in plain words why when the service will not
// take it. Nothing of a job that failed stays on the queue.
#pragma once

#include <QByteArray>
#include <QPrinter>
#include <QString>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// A print job that the print service refused or lost. The message is the
// reason alone ("the printer "X" is not accepting jobs."), for the caller to
// say what was not printed.
class EPrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using TJobOptions = std::vector<std::pair<std::string, std::string>>;

// The options of a job for `printer`: those its print dialog's printer
// properties chose (kept by Qt's CUPS support under a private key of its
// print engine), the page size and duplex of its page layout, and one copy
// unscaled: each copy is a job of its own, already laid out at the corner of
// the printable area.
TJobOptions PrintJobOptions(QPrinter& printer);

// How a printer turns a landscape page onto its upright sheet, as its PPD's
// LandscapeOrientation says: a quarter counter-clockwise (Plus90, also when
// it says nothing) or clockwise (Minus90).
enum class TLandscapeTurn { Plus90, Minus90 };
// The turn of `printer`'s queue as the print service gives it (its preferred
// landscape orientation); Plus90 when the service cannot be asked, whose
// failure the job itself then reports.
TLandscapeTurn LandscapeTurnOf(const QString& printer);

// Sends `pdf` to `printer` as one job without a title of its own. Returns
// what the user should know of the job once the queue has it ("" when
// nothing): a stopped printer, with its reason. Throws EPrintError when the
// job could not be created, sent or completed; a job already created is then
// cancelled.
std::string SubmitPdfJob(const QString& printer, const QByteArray& pdf, const TJobOptions& options);

}  // namespace vorn
