#include "shell/Settings.h"

#include <optional>
#include <string>

#include "app/AppState.h"
#include "core/ProfileFile.h"
#include "core/TextFields.h"

namespace vorn {

namespace {

std::string RecentKey(int n) {
  return "File" + std::to_string(n);
}

QString DataPathIn(const TProfileFile& file) {
  const std::optional<std::string> value = file.ReadString("Information", "DataPath");
  if (!value) return StartupPath;
  // A Windows machine wrote Windows-1252; a folder name outside that code page
  // was written here as UTF-8 (see WriteSettings).
  return QString::fromStdString(IsValidUtf8(*value) ? *value : Cp1252ToUtf8(*value));
}

QStringList RecentFilesIn(const TProfileFile& file) {
  QStringList files;
  for (int n = 1; n <= RecentFileCount; ++n) {
    const std::optional<std::string> recent = file.ReadString("Recent", RecentKey(n));
    if (recent && !recent->empty()) files << QString::fromStdString(ValidUtf8(*recent));
  }
  return files;
}

void WriteRecentFiles(TProfileFile& file, const QStringList& files) {
  if (files.isEmpty() && !file.ReadString("Recent", RecentKey(1))) return;
  // A place the list no longer fills is emptied, and only where it was written.
  for (int n = 1; n <= RecentFileCount; ++n) {
    if (n <= files.size())
      file.WriteString("Recent", RecentKey(n), files[n - 1].toStdString());
    else if (file.ReadString("Recent", RecentKey(n)))
      file.WriteString("Recent", RecentKey(n), "");
  }
}

}  // namespace

QString SettingsFilePath() {
  return StartupPath + QStringLiteral("VORN2.INI");
}

TSettings ReadSettings() {
  const TProfileFile file(LocalPath(SettingsFilePath()));
  TSettings settings;
  settings.DataPath = DataPathIn(file);
  settings.HighContrastCharts = file.ReadString("View", "HighContrastCharts").value_or("0") == "1";
  settings.RecentFiles = RecentFilesIn(file);
  return settings;
}

void WriteSettings(const TSettings& settings) {
  TProfileFile file(LocalPath(SettingsFilePath()));
  // A folder name outside Windows-1252 is kept as UTF-8 rather than lost.
  // Pure ASCII, the usual case, is the same in both.
  const std::string utf8 = settings.DataPath.toStdString();
  file.WriteString("Information", "DataPath", Utf8ToCp1252(utf8).value_or(utf8));
  // A file that never had the setting is left without it while it is off.
  if (settings.HighContrastCharts || file.ReadString("View", "HighContrastCharts"))
    file.WriteString("View", "HighContrastCharts", settings.HighContrastCharts ? "1" : "0");
  WriteRecentFiles(file, settings.RecentFiles);
  file.Save();
}

}  // namespace vorn
