#pragma once

// Whether `name` is a whole word of a space-separated extension string: it begins at the start of
// the string or right after a space and ends at a space or the end. An empty name, a name with a
// space or a missing string gives false.
bool HasExtensionInString(const char* extensions, const char* name);
