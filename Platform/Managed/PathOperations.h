#pragma once

#include "Platform/Managed/ManagedTypes.h"

// System.IO.Path as script code uses it, with '/' as the separator.
namespace Managed
{
// The second path when it is rooted or the first is empty, else the two joined by one separator.
// A null argument raises System.ArgumentNullException.
String* PathCombine(const String* path1, const String* path2);
} // namespace Managed
