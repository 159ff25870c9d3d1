// Arbitrary bytes as each kind of game-service answer through the client's readers: no crash, no
// result past the caps, and a refused answer leaves what the caller held untouched.
//
// Input: a kind byte, then the answer's bytes.
#include "Platform/GameService/GameServiceAnswers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

template <class T, class Reader>
void ReadList(std::string_view answer, Reader read)
{
    std::vector<T> kept(1);
    std::string error;
    if (read(answer, kept, error))
    {
        Check(kept.size() <= GameService::kMaxEntries && error.empty());
    }
    else
    {
        Check(kept.size() == 1 && !error.empty());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const std::string_view answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    switch (data[0] % 7)
    {
        case 0:
        {
            GameService::PlayerAnswer player;
            player.alias = "kept";
            if (!GameService::ReadPlayer(answer, player, error))
            {
                Check(player.alias == "kept" && !error.empty());
            }
            break;
        }
        case 1:
            ReadList<EngineString>(answer, &GameService::ReadFriendIDs);
            break;
        case 2:
            ReadList<GameServicePlayer>(answer, &GameService::ReadPlayers);
            break;
        case 3:
            ReadList<GameServiceDescription>(answer, &GameService::ReadDescriptions);
            break;
        case 4:
            ReadList<GameServiceAchievement>(answer, &GameService::ReadAchievements);
            break;
        case 5:
        {
            GameServiceBoard board;
            board.title = "kept";
            if (GameService::ReadBoard(answer, board, error))
            {
                Check(board.scores.size() <= GameService::kMaxEntries);
            }
            else
            {
                Check(board.title == "kept" && !error.empty());
            }
            break;
        }
        default:
        {
            std::vector<uint8_t> image(3, 7);
            if (GameService::ReadImage(answer, image, error))
            {
                Check(image.size() <= GameService::kMaxImageBytes);
            }
            else
            {
                Check(image.size() == 3);
            }
            break;
        }
    }
    return 0;
}
