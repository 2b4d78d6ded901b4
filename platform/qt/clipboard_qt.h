#pragma once
// The display's clipboard: Qt's, holding Unicode text.

#include <memory>

#include "platform/gui/clipboard.h"

namespace host::qt {

// The system clipboard's backend (installed by installBackends); Qt is made on its first open().
std::shared_ptr<ClipboardBackend> makeClipboard();

}  // namespace host::qt
