/*
 * Converts between PNG files and host pictures, using a QImage as the go-between in both
 * directions.
 */
#include "platform/qt/testing/image_files.h"

#include <QImage>
#include <algorithm>

namespace host::qt {

std::optional<Image> readPng(const std::string& path) {
    QImage read;
    if (!read.load(QString::fromStdString(path), "PNG"))
        return std::nullopt;
    // The row copy below reads 32-bit pixels, whatever depth the file had.
    read = read.convertToFormat(QImage::Format_RGB32);
    Image out(read.width(), read.height());
    for (int row = 0; row < read.height(); ++row) {
        auto* line = reinterpret_cast<const std::uint32_t*>(read.constScanLine(row));
        std::copy(line, line + read.width(), out.pixels.begin() + std::size_t(row) * read.width());
    }
    return out;
}

bool writePng(const Image& image, const std::string& path) {
    if (image.isNull())
        return false;
    // This QImage only borrows the picture's pixels, which must stay in place until save returns.
    QImage out(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
               image.width * 4, QImage::Format_RGB32);
    return out.save(QString::fromStdString(path), "PNG");
}

}  // namespace host::qt
