/*
 * Filters the whole application's events to catch drags and drops over one window before its
 * controls see them. An event must pass the tests of type, window and carried file, then the
 * Refused callback; Open is called for the final drop only, not while the drag moves.
 */
#include "shell/FileDrops.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace vorn {
namespace {

bool IsDropEvent(const QEvent* event) {
  const QEvent::Type type = event->type();
  return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

}  // namespace

TPatientFileDrops::TPatientFileDrops(QWidget* window, std::function<bool()> refused,
                                     std::function<void(const QString&)> open)
    : QObject(window), Window(window), Refused(std::move(refused)), Open(std::move(open)) {
  window->setAcceptDrops(true);
  // A child control receives its own drag events, so a filter on the window alone would miss them.
  qApp->installEventFilter(this);
}

// Judges by the name alone: one local "a.vrn" is taken in any letter case, while two files or a
// web link give nothing. The file is not opened or looked for here.
std::optional<QString> TPatientFileDrops::DroppedPatientFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile() || !url.toLocalFile().endsWith(".VRN", Qt::CaseInsensitive)) return std::nullopt;
  return url.toLocalFile();
}

bool TPatientFileDrops::eventFilter(QObject* watched, QEvent* event) {
  if (!IsDropEvent(event) || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != Window)
    return false;
  // Qt derives the drag-enter and drag-move events from QDropEvent, so the cast holds for all
  // three types.
  auto* drop = static_cast<QDropEvent*>(event);
  const std::optional<QString> path = DroppedPatientFile(drop->mimeData());
  if (!path) return false;
  if (Refused()) {
    // Returning true ends the event here, so a control below cannot take the refused file as text.
    drop->ignore();
    return true;
  }
  // A copy, never a move: a source told of a move might delete the patient's file.
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (event->type() == QEvent::Drop) Open(*path);
  return true;
}

}  // namespace vorn
