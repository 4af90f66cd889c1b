// The settings file: VORN2.INI in the folder that was current at start, as a
// Windows profile file whose [Information] DataPath is the folder of the
// last patient file used, so that the file dialogs open there.
#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

QString SettingsFilePath();

// The data folder the file names; the start-up folder when it names none.
// Throws (EFileError) when the file exists but cannot be read.
QString ReadDataPathSetting();

// Writes the data folder back, every other line of the file kept in its
// place; throws EFileError when the file cannot be written.
void WriteDataPathSetting(const QString& dataPath);

// The View menu's "High-contrast charts", kept as [View] HighContrastCharts=1
// in a section of its own, which the original program's format ignores.
bool ReadHighContrastSetting();
void WriteHighContrastSetting(bool on);

// File > Open Recent: the last patient files opened or saved, newest first,
// as [Recent] File1 to File4, in UTF-8; written only once there is one.
inline constexpr int RecentFileCount = 4;
QStringList ReadRecentFilesSetting();
void WriteRecentFilesSetting(const QStringList& files);

}  // namespace vorn
