// LayoutStamp: what a page's layout is worked out from: the work area, and the
// screen's resolution that turns the fonts' point sizes into pixels. A page
// lays out again only when one of them has changed since it last did, so that
// showing it again costs no font, size or place set to what it already is.
#pragma once

#include <QRect>
#include <QWidget>

#include "platform/WorkArea.h"

namespace vorn {

class TLayoutStamp {
 public:
  // True the first time and whenever the page's layout is out of date; the
  // page is taken to be laid out afresh from then on.
  bool Renew(const QWidget* page) {
    const QRect area = WorkArea();
    const int dpi = page->logicalDpiY();
    const qreal ratio = page->devicePixelRatioF();
    if (area == Area && dpi == Dpi && ratio == PixelRatio) return false;
    Area = area;
    Dpi = dpi;
    PixelRatio = ratio;
    return true;
  }

 private:
  QRect Area;
  int Dpi = 0;
  qreal PixelRatio = 0;
};

}  // namespace vorn
