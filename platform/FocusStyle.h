// FocusStyle: TFocusStyle, the application's style with a keyboard focus that
// can be seen on every control of every page. The base style marks focus in
// its highlight colour, which nearly vanishes on the pages' coloured
// backgrounds; this style draws, over whatever the base style drew, a ring of
// black outside white, so that one of its two edges stands out at least 3:1
// from any colour beside it, light or dark.
#pragma once

#include <QProxyStyle>

class QPainter;
class QRect;

namespace vorn {

class TFocusStyle : public QProxyStyle {
 public:
  TFocusStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;

  // The ring, two pixels of black with two of white inside, just inside `rect`.
  static void DrawFocusRing(QPainter* painter, const QRect& rect);
};

// Makes TFocusStyle the application's style, on the style the application
// has now. Before any widget is made.
void UseFocusStyle();

}  // namespace vorn
