#include "platform/qt/clipboard_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include "platform/qt/application.h"

namespace host::qt {
namespace {

// Qt owns the clipboard and lets only the GUI thread touch it; the host parts use it from there.
class QtClipboard : public ClipboardBackend {
public:
    bool open() override {
        ensureApplication();
        return QGuiApplication::clipboard() != nullptr;
    }
    void close() override {}
    std::optional<std::string> text() const override {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text().toStdString();
    }
    void setText(const std::string& utf8) override {
        QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
    }
    void clear() override { QGuiApplication::clipboard()->clear(); }
};

}  // namespace

std::shared_ptr<ClipboardBackend> makeClipboard() {
    return std::make_shared<QtClipboard>();
}

}  // namespace host::qt
