#pragma once
// The runtime's bitmap object: loaded from the resources by number and drawn from a
// source rectangle into a target rectangle of a presentation space.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/object.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"

namespace host {

class PS;

// Windows raster operation numbers the library passes to draw.
inline constexpr std::uint32_t kRopSourceCopy = 13369376;   // SRCCOPY: the picture replaces the target
inline constexpr std::uint32_t kRopSourcePaint = 15597702;  // SRCPAINT: picture OR target per channel

// A rectangle as the runtime passes one to bitmaps: {x1, y1, x2, y2}.
struct RectF {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

class Bitmap : public Object {
public:
    // Loading by number from a file's resources: `file` empty -> the running program's resources,
    // "Devavid.dll"
    // -> the library's. False (and the bitmap keeps what it held) for another file or a number
    // without a picture.
    bool load(std::string_view resourceFile, int id);
    // The picture of an image made elsewhere (a canvas copy).
    void setImage(Image image);

    // Pixel size; 0 before a successful load.
    int xSize() const { return image_ ? image_->width : 0; }
    int ySize() const { return image_ ? image_->height : 0; }
    // The picture held, or nullptr.
    const Image* image() const { return image_.get(); }

    // Drawing (presentation space, target, source, raster operation, mode). The source {x1, y1, x2, y2}
    // counts pixel edges from the bitmap's lower-left corner, so {0, 0, xSize, ySize} is the whole picture
    // (nothing = the whole picture). The target's corners are pixels of the presentation space,
    // both included, as for boxes; the source is stretched onto it (nearest neighbour; the aspect
    // is the caller's). `rasterOp` nothing = kRopSourceCopy; unknown numbers copy too. `mode`
    // (how lines are merged when shrinking) changes nothing here. False when nothing was loaded.
    bool draw(PS& ps, const RectF& target, std::optional<RectF> source = {},
              std::optional<std::uint32_t> rasterOp = {}, std::optional<int> mode = {});
    // The same with a target point: the source drawn unscaled with its lower-left corner there.
    bool draw(PS& ps, PointF target, std::optional<RectF> source = {},
              std::optional<std::uint32_t> rasterOp = {});

    // Releases the picture.
    void destroy();

private:
    std::shared_ptr<const Image> image_;
};

}  // namespace host
