// GroupFrameStyle: TGroupFrameStyle, the style of the data-entry pages' group
// boxes. It looks exactly like the application's style and draws a group's
// frame faster: the application's style stretches a translucent picture over
// the whole group every time it paints one, which on a large work area took
// more time than everything else on a page together. A frame of a size seen
// for the first time is drawn by the application's style as it stands, since
// most sizes paint only once; when the size paints again, its frame is drawn
// into an image of its ink, and what paints from then on is that image's edges
// and, inside them, the one colour the picture spreads over the middle,
// blended as the picture would blend it. That is the Fusion style of Qt 6.4;
// with any other style or Qt the style draws every frame itself.
#pragma once

#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QRect>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace vorn {

class TGroupFrameStyle : public QProxyStyle {
 public:
  TGroupFrameStyle();
  ~TGroupFrameStyle() override;

  // Every group frame style forgets its frames' images, to make them again
  // when they paint.
  static void ForgetFrames();
  // How many frames' images every group frame style holds.
  static std::size_t KeptFrameCount();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

  // A frame as it is painted again: pieces of its image at their places, and
  // the rectangle inside them that takes one premultiplied colour.
  struct TFrameInk {
    std::vector<std::pair<QPoint, QImage>> Pieces;
    QRect Middle;
    QRgb MiddleColour = 0;
  };
  // What the frame of a group of this size looks like, drawn by the base style.
  static TFrameInk InkOf(const QImage& frame);

 private:
  // Everything the base style reads to draw a group's frame.
  using TFrameKey = std::tuple<int, int, int, int, bool, bool, qint64>;
  static TFrameKey KeyOf(const QStyleOption* option, const QWidget* widget, QPainter::RenderHints hints);
  // The frame's ink, or null where the frame is painted for the first time.
  const TFrameInk* FrameFor(const QStyleOption* option, const QWidget* widget, QPainter::RenderHints hints) const;

  static constexpr std::size_t MaxFrames = 32;
  mutable std::set<TFrameKey> Seen;
  mutable std::map<TFrameKey, TFrameInk> Frames;
};

}  // namespace vorn
