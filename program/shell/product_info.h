#pragma once
// The two functions of the Help menu. GUI thread.

namespace vorovoz {

// The product information in a message box, "Produktinformation".
void INFO();
// The about box "Info" with picture 2101; modal until it is confirmed.
void ABOUT();

}  // namespace vorovoz
