#include "Game/SpriteBatch/Content/SceneLinks.h"

namespace Game
{
SceneLinks& GetSceneLinks()
{
    // Built on first use, so the filling generation's static initialisers may run first.
    static SceneLinks links;
    return links;
}
} // namespace Game
