#include "Game/SpriteBatch/Shell/MKLevelEditor.h"

namespace Game
{
int32_t MKLevelEditor::ListSPorMP = 0;
} // namespace Game
