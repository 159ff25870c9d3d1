#pragma once

// The tile blob as data: its exact size, the check of every count, index and range in it, the
// section pointers of a tile record, and the byte swaps between the two byte orders.
#include <cstdint>

namespace VorlaNav
{
struct dtMeshTile;
struct TileBlobHeader;

// The exact blob size the header's counts give, in 64 bits so that no count overflows it; -1 when
// a count is negative.
int64_t tileBlobSize(const TileBlobHeader& header);

// Whether the mesh and its queries can follow every count, index and range of the tile's blob
// without reading outside it; the blob's size already matches its counts.
bool validTileBlob(const dtMeshTile& tile);
// Points the record's header and section pointers into the blob (bounds nodes null without a tree).
void pointTileIntoBlob(dtMeshTile& tile, uint8_t* data);

// Convert in place; data holds size bytes. The header swap converts in either direction; the
// body swap needs a native header, refuses a blob shorter than its counts untouched, and answers
// whether the size was exact. Converting a foreign tile swaps the header first, a native one the
// body first.
bool dtNavMeshHeaderSwapEndian(uint8_t* data, int32_t size);
bool dtNavMeshDataSwapEndian(uint8_t* data, int32_t size);
} // namespace VorlaNav
