#pragma once

namespace Game::Scene
{
// The level loader's grab inserts a newcomer where the sort would put it while the container is still
// in the order of its last sort; an object that renames itself inside the container calls this so
// that the next grab sorts it all again.
void ForgetLevelSortOrder();
} // namespace Game::Scene
