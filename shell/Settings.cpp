#include "shell/Settings.h"

#include <optional>
#include <string>

#include "app/AppState.h"
#include "core/ProfileFile.h"
#include "core/TextFields.h"

namespace vorn {

QString SettingsFilePath() {
  return StartupPath + QStringLiteral("VORN2.INI");
}

QString ReadDataPathSetting() {
  const TProfileFile settings(LocalPath(SettingsFilePath()));
  const std::optional<std::string> value = settings.ReadString("Information", "DataPath");
  if (!value) return StartupPath;
  // A Windows machine wrote Windows-1252; a folder name outside that code page
  // was written here as UTF-8 (see WriteDataPathSetting).
  return QString::fromStdString(IsValidUtf8(*value) ? *value : Cp1252ToUtf8(*value));
}

void WriteDataPathSetting(const QString& dataPath) {
  TProfileFile settings(LocalPath(SettingsFilePath()));
  // A folder name outside Windows-1252 is kept as UTF-8 rather than lost.
  // Pure ASCII, the usual case, is the same in both.
  const std::string utf8 = dataPath.toStdString();
  settings.WriteString("Information", "DataPath", Utf8ToCp1252(utf8).value_or(utf8));
  settings.Save();
}

bool ReadHighContrastSetting() {
  const TProfileFile settings(LocalPath(SettingsFilePath()));
  return settings.ReadString("View", "HighContrastCharts").value_or("0") == "1";
}

void WriteHighContrastSetting(bool on) {
  TProfileFile settings(LocalPath(SettingsFilePath()));
  // A file that never had the setting is left without it while it is off.
  if (!on && !settings.ReadString("View", "HighContrastCharts")) return;
  settings.WriteString("View", "HighContrastCharts", on ? "1" : "0");
  settings.Save();
}

QStringList ReadRecentFilesSetting() {
  const TProfileFile settings(LocalPath(SettingsFilePath()));
  QStringList files;
  for (int n = 1; n <= RecentFileCount; ++n) {
    const std::optional<std::string> file = settings.ReadString("Recent", "File" + std::to_string(n));
    if (file && !file->empty()) files << QString::fromStdString(ValidUtf8(*file));
  }
  return files;
}

void WriteRecentFilesSetting(const QStringList& files) {
  TProfileFile settings(LocalPath(SettingsFilePath()));
  if (files.isEmpty() && !settings.ReadString("Recent", "File1")) return;
  // A place the list no longer fills is emptied, and only where it was written.
  for (int n = 1; n <= RecentFileCount; ++n) {
    const std::string key = "File" + std::to_string(n);
    if (n <= files.size())
      settings.WriteString("Recent", key, files[n - 1].toStdString());
    else if (settings.ReadString("Recent", key))
      settings.WriteString("Recent", key, "");
  }
  settings.Save();
}

}  // namespace vorn
