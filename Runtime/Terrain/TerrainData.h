#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <cstdint>

namespace Vorla
{
class Component;
class GameObject;
} // namespace Vorla

// The integer every "OnTerrainChanged" notice carries.
namespace TerrainChangedFlags
{
enum : int32_t
{
    Heights = 1,
    Trees = 2,
    PatchErrors = 4,
    RebuildAll = 8,
    DirtyDetailPatches = 16,
    DataBeingDeleted = 256,
};
} // namespace TerrainChangedFlags

class TerrainData;
VORLA_PPTR_TYPE_STRING(TerrainData, "TerrainData")

// The terrain component's change handler, which this library cannot call directly: installed at
// start-up by the library that has the component, with the component's class id. Answers the
// handler it replaces.
using TerrainChangeHandler = void (*)(Vorla::Component& terrain, int32_t flags);
TerrainChangeHandler SetTerrainChangeHandler(int32_t terrainClassID, TerrainChangeHandler handler);

// The asset one or more terrains are made of: heights, texture layers, details and trees. It keeps
// the game objects that use it by instance id and tells them when its content changed and just
// before it is deleted.
class TerrainData final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 156;

    explicit TerrainData(MemLabelIdentifier label);

    // The class's factory: 16-byte aligned under the label; the memory is freed again when the
    // constructor throws, and the exception passes on.
    static Object* CreateInstance(MemLabelIdentifier label, int32_t mode);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterRead() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDelete() override;

    static void InitializeClass() {}

    static void CleanupClass() {}

    Heightmap& GetHeightmap() { return m_Heightmap; }

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }

    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }

    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }

    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }

    const DetailDatabase& GetDetailDatabase() const { return m_DetailDatabase; }

    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }

    // True when the game object (none counts as id 0) was not a user before.
    bool AddUser(Vorla::GameObject* user);
    // True when it was a user.
    bool RemoveUser(Vorla::GameObject* user);
    bool HasUser(const Object* object) const;

    // Ascending ids, no duplicates.
    const dynamic_array<int32_t>& GetUsers() const { return m_Users; }

    // Tells every user that still exists, in ascending id order: its terrain component's change
    // handler, then "OnTerrainChanged" to its components. Handlers
    // must not add or remove users of this data.
    void NotifyUsers(int32_t flags);

protected:
    ~TerrainData() override = default;

private:
    // Empties the heightmap or the detail patches when their arrays do not match the sizes stored
    // beside them; the code that indexes them relies on it.
    void CheckReadSizes();

    // Destroyed in the reverse order: users, heightmap, details, trees, splats.
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<int32_t> m_Users;
};
