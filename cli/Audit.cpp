/*
 * Runs the audit command from folders to exit code: RunAudit reads the files, names the refused
 * ones on the error stream, audits the rest and writes one text, JSON or table, to the output
 * stream. Both renderings walk the per-score arrays by block index, so keys, labels and figures
 * must share that order. The progress line writes to the same stream as the refusals and has to be
 * gone before they start.
 */
#include "cli/Audit.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "cli/Commands.h"
#include "cli/Format.h"

namespace vorn {
namespace {

// A mean, computed in double precision, given as score gives a real: the
// shortest decimal that reads back to its nearest 32-bit value.
std::string JsonNumber(std::optional<double> value) {
  // An absent value becomes null, so its key stays in the object even when there is no figure to
  // give.
  return value ? JsonReal(static_cast<float>(*value)) : "null";
}

std::string JsonScore(const TAuditScore& score) {
  return "{\"n\": " + std::to_string(score.N()) + ", \"mean\": " + JsonNumber(score.Mean) +
         ", \"sd\": " + JsonNumber(score.Sd) + ", \"median\": " + JsonNumber(score.Median) +
         ", \"below\": " + std::to_string(score.Below) + ", \"within\": " + std::to_string(score.Within) +
         ", \"above\": " + std::to_string(score.Above) + "}";
}

std::string JsonChange(const TAuditChange& change) {
  return "{\"n\": " + std::to_string(change.N) + ", \"mean\": " + JsonNumber(change.Mean) + "}";
}

// "{"global": ..., "bs": ..., ...}" of one object per score.
template <typename T, typename F>
std::string JsonPerScore(const T (&values)[ScoreBlockCount], F json) {
  std::string text = "{";
  for (int block = 0; block < ScoreBlockCount; ++block)
    text += std::string(block ? ", " : "") + "\"" + ScoreKeys[block] + "\": " + json(values[block]);
  return text + "}";
}

// The values go straight to snprintf, so text is passed as char pointers, not std::string; a row
// over 159 characters is cut to fit the buffer.
std::string Row(const char* format, auto... values) {
  char line[160];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

void SayRefusals(const TAuditFiles& files, std::FILE* err) {
  for (const TAuditRefusal& folder : files.Folders)
    std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(folder.File).c_str(), folder.Reason.c_str());
  for (const TAuditRefusal& file : files.Refused) {
    if (file.Unreadable)
      std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(file.File).c_str(), file.Reason.c_str());
    else
      SayNotAPatientFile(file.File, file.Size, err);
  }
}

bool AnyUnreadable(const TAuditFiles& files) {
  if (!files.Folders.empty()) return true;
  for (const TAuditRefusal& file : files.Refused)
    if (file.Unreadable) return true;
  return false;
}

}  // namespace

std::string AuditJson(const TAudit& audit) {
  return "{\"files\": " + std::to_string(audit.Files) + ", \"refused\": " + std::to_string(audit.Refused) +
         ", \"patients\": " + std::to_string(audit.Patients) +
         ", \"scores\": " + JsonPerScore(audit.Scores, JsonScore) +
         ", \"change\": " + JsonPerScore(audit.Change, JsonChange) + "}\n";
}

std::string AuditTable(const TAudit& audit) {
  std::string text = Row("Files: %zu, refused: %zu, patients: %zu (each at the latest visit)\n\n", audit.Files,
                         audit.Refused, audit.Patients);
  text += "Score        n    mean     sd  median   below  within   above\n";
  for (int block = 0; block < ScoreBlockCount; ++block) {
    const TAuditScore& s = audit.Scores[block];
    // The strings AuditFigure returns live until the end of this whole statement, so their c_str
    // pointers hold while Row formats them.
    text +=
        Row("%-8s %5zu %7s %6s %7s %7zu %7zu %7zu\n", AuditScoreLabels[block], s.N(), AuditFigure(s.Mean, 2).c_str(),
            AuditFigure(s.Sd, 2).c_str(), AuditFigure(s.Median, 2).c_str(), s.Below, s.Within, s.Above);
  }
  text += "\nChange from the first dated visit to the latest\n";
  text += "Score        n    mean\n";
  for (int block = 0; block < ScoreBlockCount; ++block) {
    const TAuditChange& c = audit.Change[block];
    text += Row("%-8s %5zu %7s\n", AuditScoreLabels[block], c.N, AuditFigure(c.Mean, 2, true).c_str());
  }
  text += "\nBelow, within and above: against the published norms' 20th to 80th percentile.\n";
  return text;
}

// Clock is declared before Start in the class, so it is already set when Start calls it here.
TAuditProgressLine::TAuditProgressLine(std::FILE* err, bool terminal, TClock clock)
    : Err(err), Terminal(terminal), Clock(std::move(clock)), Start(Clock()) {}

void TAuditProgressLine::Update(std::size_t done, std::size_t total) {
  if (!Terminal || Clock() - Start < std::chrono::seconds(1)) return;
  const std::string line = Row("vorn-cli audit: %zu of %zu files read", done, total);
  std::fprintf(Err, "\r%s", line.c_str());
  // Spaces cover what a longer earlier line left behind: after 40 characters, a line of 38 is
  // followed by two.
  if (line.size() < Shown) std::fprintf(Err, "%*s", static_cast<int>(Shown - line.size()), "");
  std::fflush(Err);
  Shown = std::max(Shown, line.size());
}

// Shown is still 0 if no line was written, so a short run leaves the stream untouched; resetting
// it lets the destructor follow an explicit call without blanking twice.
void TAuditProgressLine::Finish() {
  if (Shown == 0) return;
  std::fprintf(Err, "\r%*s\r", static_cast<int>(Shown), "");
  std::fflush(Err);
  Shown = 0;
}

int RunAudit(const TAuditOptions& options, std::FILE* out, std::FILE* err, const TAuditPdfWriter& pdf) {
  TAuditFiles files;
  {
    // The block ends the progress line's life, so its destructor blanks the line before
    // SayRefusals prints to the same stream.
    TAuditProgressLine progress(err, isatty(fileno(err)) == 1);
    files = ReadAuditFiles(options.Folders, options.Recursive,
                           [&progress](std::size_t done, std::size_t total) { progress.Update(done, total); });
  }
  SayRefusals(files, err);
  // Worked out before the next statement moves files away.
  int status = AnyUnreadable(files) ? 1 : 0;
  const TAudit audit = AuditFiles(std::move(files));
  const std::string text = options.Json ? AuditJson(audit) : AuditTable(audit);
  std::fwrite(text.data(), 1, text.size(), out);
  // An empty writer is skipped, and any nonzero result becomes 1; the text has already been
  // written by then.
  if (pdf && pdf(audit) != 0) status = 1;
  return status;
}

}  // namespace vorn
