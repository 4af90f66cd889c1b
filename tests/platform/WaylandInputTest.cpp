#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>
#include <vector>

#include "platform/WaylandInput.h"

namespace vorn::test {
namespace {

// The platform variables of one case, and those of the run put back after it.
class TPlatformEnvironment {
 public:
  TPlatformEnvironment(const char* platform, const char* display) {
    Put("QT_QPA_PLATFORM", platform);
    Put("DISPLAY", display);
  }
  ~TPlatformEnvironment() {
    for (const auto& [name, value] : Saved) value ? qputenv(name, *value) : qunsetenv(name);
  }
  TPlatformEnvironment(const TPlatformEnvironment&) = delete;
  TPlatformEnvironment& operator=(const TPlatformEnvironment&) = delete;

 private:
  void Put(const char* name, const char* value) {
    Saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    value ? qputenv(name, value) : qunsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<QByteArray>>> Saved;
};

// The compose-key input is taken only where Qt starts on Wayland: a wrong
// answer of yes would change the input method of an X11 session.
TEST(StartsOnWayland, FollowsThePlatformQtIsToldOfElseTheDisplay) {
  struct TCase {
    const char* Platform;  // QT_QPA_PLATFORM, null for unset
    const char* Display;   // DISPLAY, null for unset
    std::vector<const char*> Arguments;
    bool Wayland;
  };
  const TCase cases[] = {
      {"wayland", ":0", {}, true},
      {"wayland-egl", nullptr, {}, true},
      {"Wayland", ":0", {}, true},
      {"XCB", nullptr, {}, false},
      {"wayland;xcb", ":0", {}, true},
      {"xcb", nullptr, {}, false},
      {"offscreen", nullptr, {}, false},
      {"xcb;wayland", ":0", {}, false},
      {nullptr, ":0", {}, false},
      {nullptr, nullptr, {}, true},
      {"", nullptr, {}, true},
      {nullptr, "", {}, true},
      // The argument goes before the variable, as Qt takes them; a later one
      // before an earlier one.
      {"wayland", nullptr, {"-platform", "xcb"}, false},
      {"xcb", ":0", {"--platform", "WAYLAND"}, true},
      {nullptr, ":0", {"-platform", "wayland", "-platform", "xcb"}, false},
      // A file name is no platform; nor is a -platform with nothing after it.
      {"xcb", ":0", {"wayland.VRN"}, false},
      {"wayland", ":0", {"smith.VRN", "-platform"}, true},
  };
  for (const TCase& c : cases) {
    TPlatformEnvironment environment(c.Platform, c.Display);
    std::vector<char*> argv{const_cast<char*>("vorn")};
    for (const char* argument : c.Arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    EXPECT_EQ(StartsOnWayland(static_cast<int>(argv.size()) - 1, argv.data()), c.Wayland)
        << "QT_QPA_PLATFORM=" << (c.Platform ? c.Platform : "(unset)")
        << " DISPLAY=" << (c.Display ? c.Display : "(unset)") << " arguments: " << c.Arguments.size();
  }
}

}  // namespace
}  // namespace vorn::test
