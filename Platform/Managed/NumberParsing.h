#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// Number parsing of the class library, with its errors: a null text raises
// System.ArgumentNullException, a text that is no number System.FormatException and a number out of
// the type's range System.OverflowException.
namespace Managed
{
// System.Int16.Parse: optional white space around an optional sign and decimal digits.
int16_t ParseInt16(const String* text);
} // namespace Managed
