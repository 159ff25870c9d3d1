/*
 * Converts a cache entry between its managed form and a native one that owns its name as a C
 * string. Whoever calls CacheIndexToNative must finish with CleanUpCacheIndexNative.
 */
#include "ScriptAPI/Engine/CacheIndex.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstdlib>

namespace VorlaEngine
{
void CacheIndexToNative(const CacheIndex& managed, CacheIndexNative& native)
{
    // Overwrites the pointer without freeing it, so native must not own a name on entry.
    native.name = Detail::NewNativeUtf8(managed.name);
    native.bytesUsed = managed.bytesUsed;
    native.expires = managed.expires;
}

void CacheIndexFromNative(const CacheIndexNative& native, CacheIndex& managed)
{
    // Creates a separate managed string and leaves the native one alone; it still has to be freed.
    // Null stays null and does not become an empty string.
    managed.name = native.name != nullptr ? Managed::NewString(native.name) : nullptr;
    managed.bytesUsed = native.bytesUsed;
    managed.expires = native.expires;
}

void CleanUpCacheIndexNative(CacheIndexNative& native)
{
    std::free(native.name);
    // Prevents a second free, as free(nullptr) does nothing.
    native.name = nullptr;
}

namespace
{
Managed::Class* const s_CacheIndex = Managed::ClassBuilder<CacheIndex>(kEngineImage, "VorlaEngine", "CacheIndex")
                                         .Field<&CacheIndex::name>("name", Managed::kFieldPublic)
                                         .Field<&CacheIndex::bytesUsed>("bytesUsed", Managed::kFieldPublic)
                                         .Field<&CacheIndex::expires>("expires", Managed::kFieldPublic)
                                         .Register();
} // namespace
} // namespace VorlaEngine
