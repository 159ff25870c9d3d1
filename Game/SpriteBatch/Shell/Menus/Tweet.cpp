#include "Game/SpriteBatch/Shell/Menus/Tweet.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
bool Tweet::Exists = false;
Tweet* Tweet::Instance = nullptr;

void Tweet::ResetStatics()
{
    Exists = false;
    Instance = nullptr;
}

namespace
{
Managed::Class* const s_Tweet = Managed::ClassBuilder<Tweet>(kGameImage, "Game", "Tweet")
                                    .Parent<VorlaEngine::MonoBehaviour>()
                                    .StaticField<bool>("Exists", &Tweet::Exists)
                                    .StaticField<Tweet*>("Instance", &Tweet::Instance)
                                    .Field<&Tweet::posDefault>("posDefault")
                                    .Method<&Tweet::GenerateRect>("GenerateRect")
                                    .Register();

const GameStaticsReset s_TweetReset(&Tweet::ResetStatics);
} // namespace
} // namespace Game
