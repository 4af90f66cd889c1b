// A print service of the test's own: a cupsd with its own server root, spool,
// logs and cups-pdf output folder under a temporary folder, listening on a
// local socket only. The cups-pdf backend reads its settings from the fixed
// folder /etc/cups, so cupsd runs in a mount namespace of its own in which
// its server root stands there; the system's print service and its settings
// are never touched. Programs of the test reach it through CUPS_SERVER.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Why cupsd cannot run on this machine, or nullopt when it can.
  static std::optional<std::string> CannotRun();

  // Starts cupsd and points this process's print clients at it; false (with
  // a test failure saying why) when it did not come up.
  bool Start();
  // Ends cupsd by its own process id and waits for it.
  void Stop();

  // Adds a cups-pdf queue that accepts jobs. `imageableA4` and
  // `imageableLetter`, when given, are the printable areas of A4 and Letter
  // in points as a PPD gives them ("18 36 577 806"); `landscapeOrientation`,
  // when given, the PPD's LandscapeOrientation ("Minus90"; "none" leaves it
  // out, "" keeps the PPD's Plus90).
  bool AddPdfQueue(const std::string& name, const std::string& imageableA4 = "",
                   const std::string& imageableLetter = "", const std::string& landscapeOrientation = "");
  // Runs a shell command against this print service; its exit code.
  int Run(const std::string& command) const;

  // The PDF files the queues have written, by name. They are pictures: the
  // print filters leave no text in them that pdftotext could read.
  std::vector<std::string> OutputFiles() const;
  // The documents of the jobs as they were sent, before any filter, by job.
  std::vector<std::string> SentDocuments() const;
  // Waits until no job is pending and `count` files are written.
  bool WaitForOutputs(std::size_t count, std::chrono::seconds limit) const;
  // Every job the service has seen, completed or not.
  int JobCount() const;

  const std::string& Folder() const { return Root; }

  // Lines added to cupsd.conf at the next Start ("MaxJobsPerPrinter 1").
  std::string ExtraConfiguration;

 private:
  std::string Path(const std::string& name) const { return Root + "/" + name; }
  void WriteConfiguration() const;

  std::string Root;
  std::string Socket;
  pid_t Cupsd = -1;
};

}  // namespace vorn::test
