// GrphData: TfmGraphData, the graph page: the patient's scores against the norms, beside up to three
// comparison files. Two views on one paint box (the scores view: score chart,
// score table and response pattern; the items view: the item chart) and a
// column of three buttons on the right.
#pragma once

#include <cstdint>

#include "app/PageForm.h"
#include "graphs/ScoresAccessible.h"
#include "platform/Canvas.h"

class QPainter;
class QPushButton;

namespace vorn {

class TfmGraphData : public TPageForm, private TScoresSource {
 public:
  explicit TfmGraphData(QWidget* parent);

  void FormCreate();
  void FormShow() override;
  // Forgets the comparison files; called whenever the current file changes.
  void DropComparisons();

  void SizeToWorkArea();
  void ImportButtonClick();
  void ClearAllButtonClick();
  void ViewItemsButtonClick();
  void GraphPaintBoxPaint();

  // The view of ShowItems drawn on any painter of size w x h, as the paint
  // box draws it, every pixel of it, the white background included; `state`
  // is what the previous paint left on the canvas.
  void PaintView(QPainter& painter, int w, int h, TCanvasState& state);

  std::int32_t ShowItems = 0;  // 0: the scores view; 1: the items view
  std::uint8_t CostSettingMismatch = 0;

  QWidget* GraphPaintBox = nullptr;  // paints through GraphPaintBoxPaint
  QWidget* ButtonPanel = nullptr;
  QPushButton* ImportButton = nullptr;
  QPushButton* ClearAllButton = nullptr;
  QPushButton* ViewItemsButton = nullptr;

 private:
  TChartInputs ScoresInputs() const override;
  int ShownView() const override { return ShowItems; }
  TRect CellPlace(int row, int column) const override;
  int CurrentCell() const override { return CurrentRow * 64 + CurrentColumn; }

 public:
  // The arrow keys, Home and End on the paint box move through the cells of
  // the view's table, each announced to assistive technology and framed.
  bool MoveCurrentCell(int key);
  void FrameCurrentCell(QPainter& painter);

 private:
  void ClampCurrentCell(int row, int column);
  int CurrentRow = 0, CurrentColumn = 0;

  // The paint box's pen and brush carry over from one paint to the next.
  TCanvasState PaintBoxState;
};

extern TfmGraphData* fmGraphData;

}  // namespace vorn
