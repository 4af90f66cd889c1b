// Hands a finished PDF document to a print queue of the system's print
// service as one job, and says in plain words why when the service will not
// take it. Nothing of a job that failed stays on the queue.
#pragma once

#include <QByteArray>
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

// Sends `pdf` to `printer` as one job without a title of its own. Returns
// what the user should know of the job once the queue has it ("" when
// nothing): a stopped printer, with its reason. Throws EPrintError when the
// job could not be created, sent or completed; a job already created is then
// cancelled.
std::string SubmitPdfJob(const QString& printer, const QByteArray& pdf, const TJobOptions& options);

}  // namespace vorn
