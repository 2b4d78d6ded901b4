/*
 * Holds the process-wide PDF starter in one atomic pointer, which installing, asking and starting
 * share without a lock.
 */
#include "platform/print/page_writer.h"

#include <atomic>

namespace host {
namespace {

std::atomic<PdfFileStarter> installed{nullptr};

}  // namespace

void installPdfWriter(PdfFileStarter start) {
    installed.store(start, std::memory_order_release);
}

bool hasPdfWriter() {
    return installed.load(std::memory_order_acquire) != nullptr;
}

std::unique_ptr<PageWriter> startPdfFile(int fd, Size page, const std::string& title) {
    // One load serves both test and call, so a removal in between cannot leave null to call.
    PdfFileStarter start = installed.load(std::memory_order_acquire);
    return start ? start(fd, page, title) : nullptr;
}

}  // namespace host
