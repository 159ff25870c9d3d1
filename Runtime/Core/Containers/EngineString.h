#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"

#include <string>

// The engine's strings: the standard string over the engine allocator. The memory label is a
// property of the type.
template <MemLabelIdentifier Label>
using LabelledString = std::basic_string<char, std::char_traits<char>, stl_allocator<char, Label, 16>>;

using EngineString = LabelledString<kMemString>;
using TempString = LabelledString<kMemTempAlloc>;
using FileString = LabelledString<kMemFile>;
using StaticString = LabelledString<kMemStaticString>;
