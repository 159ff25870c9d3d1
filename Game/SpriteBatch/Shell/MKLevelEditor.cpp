#include "Game/SpriteBatch/Shell/MKLevelEditor.h"

namespace Game
{
int32_t MKLevelEditor::ListSPorMP = 0;
std::u16string MKLevelEditor::IllegalChars;
VorlaEngine::Texture2D* MKLevelEditor::texWhite = nullptr;
} // namespace Game
