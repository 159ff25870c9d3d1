#pragma once

// What the shell's start-up and its frame driver share: the log line and typed array making.
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Objects.h"

#include <cstdint>
#include <string>

namespace Game::ShellSupport
{
// The random pool Awake fills and every Update tops up.
inline constexpr int32_t kRandomPoolSize = 1024;

// An information line in the engine log.
void Log(const std::string& line);

template <class T>
Managed::ArrayOf<T>* NewValueArray(Managed::Class* element, int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(element, length));
}
} // namespace Game::ShellSupport
