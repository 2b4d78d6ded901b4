#include "platform/qt/pdf_document.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "platform/qt/application.h"
#include "platform/qt/font_mapping.h"
#include "platform/qt/painter_canvas.h"

namespace host::qt {

namespace {

class PdfFile : public PageWriter {
public:
    PdfFile(int fd, Size page, const std::string& title) : writer_(&file_), page_(page) {
        // Opened before the painter begins: the writer then writes to it as it stands.
        opened_ = file_.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
        writer_.setResolution(254);
        writer_.setTitle(qt::toQString(title));
        writer_.setCreator(QStringLiteral("Vorovoz"));
        QSizeF millimetres(page.width / 10.0, page.height / 10.0);
        writer_.setPageLayout(
            QPageLayout(QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    }

    bool start() {
        if (!opened_ || !painter_.begin(&writer_))
            return false;
        canvas_ = std::make_unique<PainterCanvas>(painter_, page_);
        return true;
    }

    Canvas& canvas() override { return *canvas_; }

    bool newPage() override { return painter_.isActive() && writer_.newPage() && writtenSoFar(); }

    // The painter's end reports no failed write of the file, so the file itself is asked.
    bool finish() override {
        return painter_.isActive() && painter_.end() && file_.flush() && writtenSoFar();
    }

private:
    bool writtenSoFar() const { return file_.error() == QFileDevice::NoError; }

    QFile file_;  // before the writer, which writes to it
    bool opened_ = false;
    QPdfWriter writer_;
    QPainter painter_;
    Size page_;
    std::unique_ptr<PainterCanvas> canvas_;
};

}  // namespace

std::unique_ptr<PageWriter> startPdfDocument(int fd, Size page, const std::string& title) {
    ensureApplication();
    auto file = std::make_unique<PdfFile>(fd, page, title);
    if (!file->start())
        return nullptr;
    return file;
}

}  // namespace host::qt
