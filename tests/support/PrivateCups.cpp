/*
 * Sets up a folder tree and configuration, forks a cupsd on it and drives it with the CUPS
 * command-line programs. The constructor settles the folder and the socket's name; Start writes
 * the configuration, launches the service and returns true once its socket accepts a connection.
 * Run and AddPdfQueue come after Start, which makes the log folder they write to. The query
 * methods keep no state: they read the spool and output folders or ask lpstat. Stop may be called
 * early, and the destructor calls it again before it deletes the tree.
 */
#include "tests/support/PrivateCups.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/TempDir.h"

namespace vorn::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* CupsdProgram = "/usr/sbin/cupsd";
constexpr const char* CupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Connecting is the test, because a socket file may exist with no process listening behind it. The
// probe sends nothing and is closed at once.
bool Connects(const std::string& socketPath) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and its last byte left alone, so the name stays terminated.
  // "/tmp/vorn-cups-XXXXXX/cups.sock" has 31 characters, well within the 108 bytes Linux gives.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Collects standard output alone. Empty text comes back both for a command that prints nothing and
// for a pipe that cannot be opened.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

}  // namespace

PrivateCups::PrivateCups() {
  // A short path: the socket's name must fit a socket address.
  char folder[] = "/tmp/vorn-cups-XXXXXX";
  // mkdtemp replaces the X's in place. On failure Root stays empty, which Start reports as a test
  // failure and the destructor takes as nothing to delete.
  if (::mkdtemp(folder)) Root = folder;
  ::chmod(Root.c_str(), 0755);  // filters run as the service's own user
  Socket = Path("cups.sock");
}

PrivateCups::~PrivateCups() {
  // The service must be gone first, or it could write into the tree while it is being removed.
  Stop();
  std::error_code ignored;
  if (!Root.empty()) fs::remove_all(Root, ignored);
}

std::optional<std::string> PrivateCups::CannotRun() {
  if (::geteuid() != 0) return "the cups-pdf backend runs only for a cupsd started as root";
  for (const char* file : {CupsdProgram, CupsPdfBackend, CupsPdfPpd}) {
    if (::access(file, F_OK) != 0) return std::string(file) + " is not installed";
  }
  // Tries the same kind of namespace that Start needs, with `true` in place of cupsd; even root
  // may be refused one, for instance in a container.
  if (std::system("unshare -m --propagation private true >/dev/null 2>&1") != 0)
    return "no mount namespace can be made here";
  return std::nullopt;
}

// Runs at each Start, so a changed ExtraConfiguration takes effect on a restart. Existing folders
// are kept with their contents, while the configuration files are written anew.
void PrivateCups::WriteConfiguration() const {
  for (const char* folder : {"root", "spool", "cache", "state", "log", "out", "cups-pdf-spool"})
    fs::create_directories(Path(folder));
  // Modes are set by chmod below because the umask cuts those of new folders. 01777 lets every
  // user create files but delete only their own.
  fs::create_directories(Path("spool/tmp"));
  ::chmod(Path("root").c_str(), 0755);
  ::chmod(Path("spool/tmp").c_str(), 01777);
  ::chmod(Path("out").c_str(), 01777);

  // Job files are kept, so that a test can read the document as it was sent.
  WriteText(Path("root/cupsd.conf"), "LogLevel info\nPreserveJobFiles Yes\nListen " + Socket +
                                         "\nBrowsing Off\nBrowseLocalProtocols none\nDefaultAuthType None\n"
                                         "WebInterface No\n<Location />\n  Order allow,deny\n  Allow all\n"
                                         "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                         "  </Limit>\n</Policy>\n" +
                                         ExtraConfiguration);
  // ServerRoot is /etc/cups because root/ is mounted there for cupsd. The other folders keep their
  // real paths, which are the same inside the namespace and outside.
  WriteText(Path("root/cups-files.conf"),
            "ServerRoot /etc/cups\nRequestRoot " + Path("spool") + "\nTempDir " + Path("spool/tmp") + "\nCacheDir " +
                Path("cache") + "\nStateDir " + Path("state") +
                "\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\nAccessLog " + Path("log/access_log") +
                "\nErrorLog " + Path("log/error_log") + "\nPageLog " + Path("log/page_log") + "\nPrintcap " +
                Path("printcap") + "\nSystemGroup root\nSandboxing Relaxed\n");
  // Out and AnonDirName are the same folder, so that PDFs of known and of anonymous users both
  // land where OutputFiles looks.
  WriteText(Path("root/cups-pdf.conf"), "Out " + Path("out") + "\nAnonDirName " + Path("out") + "\nSpool " +
                                            Path("cups-pdf-spool") + "\nGrp root\nLog " + Path("log") + "\n");
}

bool PrivateCups::Start() {
  if (Root.empty()) {
    ADD_FAILURE() << "no temporary folder for the print service";
    return false;
  }
  WriteConfiguration();
  // unshare, sh and cupsd replace one another by exec, and -f keeps cupsd in the foreground, so
  // the process id from fork is cupsd's own. Without either, Stop would signal and wait for the
  // wrong process. Private propagation keeps the mount over /etc/cups out of the rest of the
  // system.
  const std::string script = "mount --bind '" + Path("root") + "' /etc/cups && exec " + std::string(CupsdProgram) +
                             " -f -c /etc/cups/cupsd.conf -s /etc/cups/cups-files.conf";
  const std::string log = Path("log/cupsd-output");
  Cupsd = ::fork();
  if (Cupsd == 0) {
    // A test that dies takes its print service with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::freopen(log.c_str(), "w", stdout);
    // Opened for appending, so that this second opening does not empty the file standard output
    // already writes to.
    std::freopen(log.c_str(), "a", stderr);
    ::execlp("unshare", "unshare", "-m", "--propagation", "private", "sh", "-c", script.c_str(), nullptr);
    ::_exit(127);
  }
  // Waits up to 200 times 50 ms, about 10 seconds, and looks between tries whether the child has
  // already ended.
  for (int tries = 0; tries < 200 && !Connects(Socket); ++tries) {
    int status = 0;
    if (::waitpid(Cupsd, &status, WNOHANG) == Cupsd) {
      // The child is reaped here, so its id may be given to another process; -1 keeps Stop from
      // signalling it.
      Cupsd = -1;
      ADD_FAILURE() << "cupsd ended at start:\n" << ReadBytes(log) << ReadBytes(Path("log/error_log"));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The loop also ends when its tries run out, hence one more probe. On failure Cupsd stays set,
  // so that Stop or the destructor still ends the process.
  if (!Connects(Socket)) {
    ADD_FAILURE() << "cupsd does not listen on " << Socket << ":\n" << ReadBytes(Path("log/error_log"));
    return false;
  }
  ::setenv("CUPS_SERVER", Socket.c_str(), 1);
  cupsSetServer(nullptr);  // print clients of this process read CUPS_SERVER again
  return true;
}

// Asks with SIGTERM, waits up to 100 times 50 ms, about 5 seconds, then kills. Does nothing when
// no child is running, so repeated calls are harmless. The files stay readable until the
// destructor.
void PrivateCups::Stop() {
  if (Cupsd <= 0) return;
  ::kill(Cupsd, SIGTERM);
  int status = 0;
  for (int tries = 0; tries < 100; ++tries) {
    if (::waitpid(Cupsd, &status, WNOHANG) == Cupsd) {
      Cupsd = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(Cupsd, SIGKILL);
  ::waitpid(Cupsd, &status, 0);
  Cupsd = -1;
}

// Pass one simple command: the variable is set in front of it and the redirection follows it, so
// in a list joined by ";" they would not cover every part. Returns -1 when the shell did not exit
// normally.
int PrivateCups::Run(const std::string& command) const {
  const std::string full = "CUPS_SERVER='" + Socket + "' " + command + " >>'" + Path("log/commands") + "' 2>&1";
  const int status = std::system(full.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PrivateCups::AddPdfQueue(const std::string& name, const std::string& imageableA4,
                              const std::string& imageableLetter, const std::string& landscapeOrientation) {
  std::string ppd = ReadBytes(CupsPdfPpd);
  // With "A4/A4" and "18 36 577 806" the line becomes *ImageableArea A4/A4: "18 36 577 806". The
  // paper name goes into the pattern unescaped, so it must hold no regex characters. A paper the
  // PPD lacks changes nothing.
  const auto setArea = [&ppd](const std::string& paper, const std::string& area) {
    if (area.empty()) return;
    ppd = std::regex_replace(ppd, std::regex("\\*ImageableArea " + paper + ": \"[^\"]*\""),
                             "*ImageableArea " + paper + ": \"" + area + "\"");
  };
  setArea("A4/A4", imageableA4);
  setArea("Letter/US Letter", imageableLetter);
  setArea("AnsiA/ANSI A", imageableLetter);  // the same sheet, which Qt may choose for Letter
  if (!landscapeOrientation.empty()) {
    const std::string line = landscapeOrientation == "none" ? "" : "*LandscapeOrientation: " + landscapeOrientation;
    ppd = std::regex_replace(ppd, std::regex("\\*LandscapeOrientation: [A-Za-z0-9]+"), line);
  }
  const std::string ppdFile = Path(name + ".ppd");
  WriteBytes(ppdFile, ppd);
  // After -p, -E enables the queue and makes it accept jobs; placed before -p it would ask for
  // encryption instead. The name stands in single quotes and must not contain one.
  const bool added = Run("lpadmin -p '" + name + "' -E -v cups-pdf:/ -P '" + ppdFile + "'") == 0;
  EXPECT_TRUE(added) << ReadBytes(Path("log/commands"));
  return added;
}

// Sorted because a directory is listed in no set order. A folder that cannot be read gives an
// empty list instead of an exception.
std::vector<std::string> PrivateCups::OutputFiles() const {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Path("out"), error)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> PrivateCups::SentDocuments() const {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Path("spool"), error)) {
    const std::string name = entry.path().filename().string();
    // cupsd names job documents like d00001-001 and control files with a leading c. The padded job
    // number makes sorting by name follow job order.
    if (name.size() > 1 && name[0] == 'd') files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool PrivateCups::WaitForOutputs(std::size_t count, std::chrono::seconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    // lpstat prints a line for each unfinished job, so no output means idle. The file count is
    // needed too, as the queue is also empty before a job arrives; idleness in turn guards against
    // counting a PDF still being written.
    const bool idle = Output("CUPS_SERVER='" + Socket + "' lpstat -W not-completed -o 2>/dev/null").empty();
    if (idle && OutputFiles().size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

int PrivateCups::JobCount() const {
  std::istringstream lines(Output("CUPS_SERVER='" + Socket + "' lpstat -W all -o 2>/dev/null"));
  int count = 0;
  // Each non-empty line is one job, and the comparison adds 1 or 0.
  for (std::string line; std::getline(lines, line);) count += !line.empty();
  return count;
}

}  // namespace vorn::test
