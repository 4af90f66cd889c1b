// VisitsDialog: TfmVisits, the visits of the patient on screen: every file of
// the same patient in the folder, the record on screen (unsaved changes
// included) in place of its own file, charted over time against the norms
// and listed with the change of each score from the first visit. It reads
// files and the record, and changes neither.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "core/Visits.h"
#include "platform/Canvas.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace vorn {

class QtCanvas;

class TfmVisits : public QDialog {
 public:
  // `record`: the patient as on screen now; `folder`: where the visits are
  // looked for, the working folder when empty; `currentFilePath`: the
  // record's own file, empty when it has none; `dataFolder`: where Print to
  // File proposes its PDF.
  TfmVisits(QWidget* parent, const TClientRecord& record, const QString& folder, const QString& currentFilePath,
            const QString& dataFolder, bool highContrast);

  const std::vector<TVisit>& Visits() const { return Found.Visits; }
  QWidget* VisitsPaintBox = nullptr;
  QTableWidget* VisitsTable = nullptr;
  QLabel* OneVisitLabel = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* PrintToFileButton = nullptr;
  QPushButton* CloseButton = nullptr;

  void PaintChart(QtCanvas& canvas, int w, int h) const;
  void PrintButtonClick();
  void PrintToFileButtonClick();
  // Where Print and Print to File propose the PDF.
  QString ProposedPdfPath() const;

 private:
  void FillTable();
  void Describe();

  TClientRecord Patient;
  QString Folder;
  QString FileName;  // the record's own file's name; empty when it has none
  QString DataFolder;
  bool HighContrast;
  TFolderVisits Found;
};

// View > Visits of This Patient, for the window's record and file.
void ShowVisitsOfPatient(QWidget* parent, const TClientRecord& record, const QString& currentFilePath,
                         const QString& dataFolder, bool highContrast);

}  // namespace vorn
