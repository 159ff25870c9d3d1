#pragma once

#include <string>

class SerializedFile;

// Appends a text description of an opened serialized file: the header, the type table with each
// stored tree, the objects with their fields decoded through their type's tree (a hex dump of the
// bytes when the type has no tree), the script types and the external references. Stored values
// are only ever read inside each object's checked byte range.
void DumpSerializedFile(const SerializedFile& file, std::string& out, bool withObjectData = true);
