#include "graphs/GrphData.h"

#include "core/Scoring.h"

namespace vorn {

TfmGraphData* fmGraphData = nullptr;

TfmGraphData::TfmGraphData(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmGraphData");
  hide();
  FormCreate();
}

void TfmGraphData::FormCreate() {}
void TfmGraphData::FormShow() { ScoreClientRecord(); }
void TfmGraphData::DropComparisons() {}

}  // namespace vorn
