/*
 * Loads a picture from resources or takes one made elsewhere, and paints it into a presentation
 * space. Both ways of drawing reduce the source to pixels inside the picture, work out a target
 * box and leave the painting to the presentation space. Loading replaces the held pointer only
 * once a picture is found.
 */
#include "platform/gfx/bitmap.h"

#include <cmath>

#include "platform/gfx/ps.h"
#include "platform/gfx/resources.h"

namespace host {

namespace {

RasterOp rasterOp(std::optional<std::uint32_t> rop) {
    return rop && *rop == kRopSourcePaint ? RasterOp::paint : RasterOp::copy;
}

// Source edges {x1, y1, x2, y2} -> the pixels between them, inside the picture.
Rect sourcePixels(const Image& image, std::optional<RectF> source) {
    if (!source)
        return {0, 0, image.width - 1, image.height - 1};
    int x1 = roundCoordinate(std::min(source->x1, source->x2));
    int x2 = roundCoordinate(std::max(source->x1, source->x2));
    int y1 = roundCoordinate(std::min(source->y1, source->y2));
    int y2 = roundCoordinate(std::max(source->y1, source->y2));
    // Edges become included pixels, hence the minus one: {0, 0, 16, 8} gives columns 0 to 15 and
    // rows 0 to 7 before clipping.
    return Rect{x1, y1, x2 - 1, y2 - 1}.intersected({0, 0, image.width - 1, image.height - 1});
}

}  // namespace

bool Bitmap::load(std::string_view resourceFile, int id) {
    auto module = resourceModuleForFile(resourceFile);
    if (!module)
        return false;
    auto picture = findPicture(*module, id);
    if (!picture)
        return false;
    image_ = std::move(picture);
    return true;
}

void Bitmap::setImage(Image image) {
    image_ = std::make_shared<const Image>(std::move(image));
}

bool Bitmap::draw(PS& ps, const RectF& target, std::optional<RectF> source, std::optional<std::uint32_t> rop,
                  std::optional<int> /*mode*/) {
    if (!image_)
        return false;
    Rect from = sourcePixels(*image_, source);
    // The target is not reduced when the source was clipped: the part left is stretched over all
    // of it.
    Rect to = Rect::fromCorners(roundPoint({target.x1, target.y1}), roundPoint({target.x2, target.y2}));
    ps.drawImage(*image_, from, to, rasterOp(rop));
    return true;
}

bool Bitmap::draw(PS& ps, PointF target, std::optional<RectF> source, std::optional<std::uint32_t> rop) {
    if (!image_)
        return false;
    Rect from = sourcePixels(*image_, source);
    // The size is the clipped source's: with x1 = -4, picture column 0 lands on the target point,
    // not 4 pixels to its right.
    Rect to = Rect::fromPosSize(roundPoint(target), {from.width(), from.height()});
    ps.drawImage(*image_, from, to, rasterOp(rop));
    return true;
}

void Bitmap::destroy() {
    image_.reset();
}

}  // namespace host
