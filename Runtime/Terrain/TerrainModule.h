#pragma once

// The terrain module's class registration: the wind zone and tree wind asset, then the terrain
// data, terrain and tree, in that order. The terrain and tree components live in a library above
// the terrain data's and hand their registration in when that library is linked.
void RegisterTerrainClasses();

// The terrain and tree components' registration, run by RegisterTerrainClasses after the terrain
// data's; null leaves them out.
void SetTerrainComponentClassRegistration(void (*registerComponents)());
