// PatientStyle: TPatientPageStyle, the look of the controls on the patient's
// own questionnaire page, made for eyes that are not what they were: answer
// circles and check boxes as large as the text beside them, a chosen answer a
// large black dot on white, and a thick keyboard-focus frame in a colour that
// stands out from whatever it is drawn on.
#pragma once

#include <QColor>
#include <QProxyStyle>

class QFontMetrics;

namespace vorn {

class TPatientPageStyle : public QProxyStyle {
 public:
  TPatientPageStyle();

  // The side of an answer circle or check box for a font: its line height.
  static int MarkSide(const QFontMetrics& metrics);
  // The width of the focus frame for a font: at least 2 pixels.
  static int FocusFrameWidth(const QFontMetrics& metrics);
  // Yellow on a dark background, black on a light one.
  static QColor FocusColour(const QColor& background);

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                         const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;

 private:
  void DrawCircle(const QStyleOption* option, QPainter* painter) const;
  void DrawBox(const QStyleOption* option, QPainter* painter) const;
  void DrawMarkAndText(ControlElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const;
  static void DrawFocusFrame(QPainter* painter, const QRect& rect, const QFontMetrics& metrics,
                             const QColor& background);
};

}  // namespace vorn
