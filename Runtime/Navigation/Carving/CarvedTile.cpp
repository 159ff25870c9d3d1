#include "Runtime/Navigation/Carving/CarvedTile.h"

#include "Runtime/Navigation/Mesh/NavMeshTypes.h"

#include <cstring>

namespace VorlaNav
{
int32_t BuildCarvedTile(uint8_t*& data, int32_t& size, const uint8_t* baked, int32_t bakedSize, int32_t shapeCount,
                        const CarveShape* shapes, float walkableHeight, float walkableRadius, float tileSize)
{
    data = nullptr;
    size = 0;
    (void)bakedSize;
    (void)shapes;
    (void)walkableHeight;
    (void)walkableRadius;
    (void)tileSize;
    if (shapeCount <= 0)
    {
        return kCarveTileUnchanged;
    }
    TileBlobHeader header;
    std::memcpy(&header, baked, sizeof(header));
    if (header.magic != kTileMagic || header.version != kTileVersion)
    {
        return kCarveTileBadBlob;
    }
    return kCarveTileUnchanged;
}
} // namespace VorlaNav
