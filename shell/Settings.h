// The settings file: VORN2.INI in the folder that was current at start, as a
// Windows profile file whose [Information] DataPath is the folder of the
// last patient file used, so that the file dialogs open there. What VORN adds
// keeps to sections of its own, which the original program's format ignores.
#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

QString SettingsFilePath();

// File > Open Recent keeps this many files.
inline constexpr int RecentFileCount = 4;

struct TSettings {
  // The data folder; the start-up folder when the file names none.
  QString DataPath;
  // The View menu's "High-contrast charts": [View] HighContrastCharts=1.
  bool HighContrastCharts = false;
  // File > Open Recent, newest first: [Recent] File1 to File4, in UTF-8.
  QStringList RecentFiles;
};

// Throws (EFileError) when the file exists but cannot be read.
TSettings ReadSettings();

// Writes the settings back in one save, every other line of the file kept in
// its place; a section of VORN's own is written only once it holds something.
// Throws EFileError when the file cannot be written.
void WriteSettings(const TSettings& settings);

}  // namespace vorn
