#pragma once

#include "Platform/Managed/ManagedTypes.h"

// System.IO.Path as script code uses it, with '/' as the separator, and the system's line end.
namespace Managed
{
// The second path when it is rooted or the first is empty, else the two joined by one separator.
// A null argument raises System.ArgumentNullException.
String* PathCombine(const String* path1, const String* path2);

// System.Environment.NewLine: the line end of this system, "\n".
String* EnvironmentNewLine();
} // namespace Managed
