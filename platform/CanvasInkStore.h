// The images of ink QtCanvas keeps for the whole run (see TInkImage), and the
// ways it makes them. Only the canvas's own files include this.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/QtCanvasInternal.h"

namespace vorn {

const TInkImage* FoundInkImage(const std::string& key);
// Keeps `image` under `key`, the store starting again when it is full.
const TInkImage& KeptInkImage(std::string key, TInkImage image);
// The image under `key`, made by `render` the first time. The image is the
// store's: GCC 14 takes a reference returned by a call with temporary
// arguments (the key, the renderer) for one into them, which it never is.
#if defined(__has_cpp_attribute) && __has_cpp_attribute(gnu::no_dangling)
[[gnu::no_dangling]]
#endif
const TInkImage&
StoredInkImage(std::string key, const std::function<TInkImage()>& render);

// The images of ink over a known colour (CanvasBackground.cpp), by the ink's
// cache key, the colour and the device's format; the store starts again once
// it holds more than InkImageBudget.
using TComposedKey = std::tuple<qint64, QRgb, int>;
const QImage* FoundComposedImage(const TComposedKey& key);
const QImage& KeptComposedImage(const TComposedKey& key, QImage image);

// Both stores emptied, for inks to be made again.
void ForgetInkImages();
// How many images both stores hold.
std::size_t KeptInkImageCount();

// For tests of the self-check: `image` made wrong in one pixel that shows,
// when `kind` is the kind of ink broken on purpose.
void BreakInkIfAsked(QtCanvas::TInkKind kind, QImage& image);

// The key of a text's image: the text in this font, resolution and colour.
std::string TextImageKey(const TFont& font, int dpi, QRgb color, std::string_view text);

// Black text drawn on white, turned into `color`'s premultiplied ink: each
// pixel's darkness is the text's coverage there.
void InkFromCoverage(QImage& image, QRgb color);
// The smallest rectangle holding every pixel that is not fully transparent.
QRect InkedRect(const QImage& image);

}  // namespace vorn
