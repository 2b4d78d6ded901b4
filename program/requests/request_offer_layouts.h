#pragma once
// The layout tables of the request and offer forms (the other forms' tables live with their
// windows). Each lives for the whole process.

#include "program/forms/form_layout.h"

namespace vorovoz {

// _VOROVOZ: the request form, 31 controls, 10 bound.
const LayoutTable& requestLayout();
// _ANGEBOT: the offer form, 42 controls, 14 bound.
const LayoutTable& offerLayout();

}  // namespace vorovoz
