// Patient files dropped on the main window: one .VRN file dropped anywhere on
// it, on any of its controls, opens as Load does; while the window refuses
// (the keyboard lock is on) it takes none. Any other drop goes on to the
// control below, as usual.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace vorn {

class TPatientFileDrops : public QObject {
 public:
  // Watches every drop of the application that lands on `window`.
  TPatientFileDrops(QWidget* window, std::function<bool()> refused, std::function<void(const QString&)> open);

  // The one patient file that a drop carries, or nothing.
  static std::optional<QString> DroppedPatientFile(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* Window;
  std::function<bool()> Refused;
  std::function<void(const QString&)> Open;
};

}  // namespace vorn
