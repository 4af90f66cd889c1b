#include "platform/WaylandInput.h"

#include <dlfcn.h>
#include <wayland-client.h>

#include <QByteArray>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QVersionNumber>
#include <cstring>
#include <type_traits>

namespace vorn {
namespace {

Q_LOGGING_CATEGORY(lcWaylandInput, "vorn.window", QtWarningMsg)

// The few calls of the Wayland client library that list a compositor's
// globals. Loaded only where Qt is about to load the library for its own
// connection, so that VORN needs it no more than Qt does.
struct TWaylandClient {
  decltype(&wl_display_connect) Connect = nullptr;
  decltype(&wl_display_roundtrip) Roundtrip = nullptr;
  decltype(&wl_display_disconnect) Disconnect = nullptr;
  decltype(&wl_proxy_marshal_constructor) MarshalConstructor = nullptr;
  decltype(&wl_proxy_add_listener) AddListener = nullptr;
  decltype(&wl_proxy_destroy) Destroy = nullptr;
  const wl_interface* RegistryInterface = nullptr;
};

// Null functions where the library or one of them is missing.
TWaylandClient LoadWaylandClient() {
  TWaylandClient wayland;
  // Kept loaded: Qt's plug-in links it.
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return wayland;
  auto find = [library](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    return function != nullptr;
  };
  wayland.RegistryInterface = static_cast<const wl_interface*>(dlsym(library, "wl_registry_interface"));
  if (find(wayland.Connect, "wl_display_connect") && find(wayland.Roundtrip, "wl_display_roundtrip") &&
      find(wayland.Disconnect, "wl_display_disconnect") &&
      find(wayland.MarshalConstructor, "wl_proxy_marshal_constructor") &&
      find(wayland.AddListener, "wl_proxy_add_listener") && find(wayland.Destroy, "wl_proxy_destroy") &&
      wayland.RegistryInterface)
    return wayland;
  return {};
}

void NoteGlobal(void* seat, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(seat) = true;
}

void ForgetGlobal(void*, wl_registry*, uint32_t) {}

// Whether the compositor that Qt will connect to offers a seat, from the
// globals it lists on a connection of our own; true where that cannot be
// told, which leaves Qt as it is.
bool CompositorHasSeat() {
  // A connection handed down in WAYLAND_SOCKET is Qt's: connecting takes it.
  if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) return true;
  const TWaylandClient wayland = LoadWaylandClient();
  if (!wayland.Connect) return true;
  wl_display* display = wayland.Connect(nullptr);
  if (!display) return true;
  // What wl_display_get_registry and wl_registry_add_listener do inline.
  wl_proxy* registry = wayland.MarshalConstructor(reinterpret_cast<wl_proxy*>(display), WL_DISPLAY_GET_REGISTRY,
                                                  wayland.RegistryInterface, nullptr);
  static const wl_registry_listener listener = {NoteGlobal, ForgetGlobal};
  bool seat = false;
  bool listed = false;
  if (registry) {
    wayland.AddListener(registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&listener)),
                        &seat);
    listed = wayland.Roundtrip(display) >= 0;
    wayland.Destroy(registry);
  }
  wayland.Disconnect(display);
  return seat || !listed;
}

}  // namespace

bool StartsOnWayland(int argc, char** argv) {
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[++i];
  // Qt reads the name without regard to case.
  if (!platform.isEmpty()) return platform.toLower().startsWith("wayland");
  return qEnvironmentVariableIsEmpty("DISPLAY");
}

void UseComposeInputWithoutSeat(int argc, char** argv) {
  // Qt 6.8's plug-in looks for the seat itself; an input method the user
  // chose stands.
  if (QLibraryInfo::version() >= QVersionNumber(6, 8) || !qEnvironmentVariableIsEmpty("QT_IM_MODULE")) return;
  if (!StartsOnWayland(argc, argv) || CompositorHasSeat()) return;
  qputenv("QT_IM_MODULE", "compose");
  qCInfo(lcWaylandInput) << "no seat on the Wayland display: Qt's compose-key input, not the compositor's text input";
}

}  // namespace vorn
