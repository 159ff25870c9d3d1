#pragma once

#include <cstdint>
#include <vector>

class TypeTree;

// Reverses the byte order of every value of one object's stored data in place, walking the data
// through the object's tree: 2-, 4- and 8-byte values and array counts are reversed, single bytes
// (and so strings and blobs) stay. Alignment counts from the data's first byte, which the writer
// places at an 8-byte-aligned file offset. The data must be in the machine's (little-endian) order.
// False when the tree does not describe exactly these bytes.
bool SwapSerializedObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes);
