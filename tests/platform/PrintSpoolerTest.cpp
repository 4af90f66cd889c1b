// The print service's client library as the program itself meets it: loaded
// on the first job, in a process that does not link it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <string>

#include "platform/PrintSpooler.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

TEST(PrintSpoolerTest, APrintServiceThatCannotBeReachedIsSaidInPlainWords) {
  // Another test in this process may have loaded it through Qt's print support.
  if (dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) GTEST_SKIP() << "the library is loaded already";
  test::TempDir dir;
  const std::string socket = dir.File("no-service.sock");
  setenv("CUPS_SERVER", socket.c_str(), 1);
  std::string message;
  try {
    SubmitPdfJob("vorn", QByteArray("%PDF-1.4\n%%EOF\n"), {});
  } catch (const EPrintError& error) {
    message = error.what();
  }
  unsetenv("CUPS_SERVER");
  // Loaded and used: the failure is the service's, not the library's.
  EXPECT_NE(dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(message.rfind("the print service (CUPS) is not running on this computer (", 0), 0u) << message;
}

}  // namespace
}  // namespace vorn
