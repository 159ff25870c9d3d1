// The loopback server that the transfer tests run against.
#include "Runtime/Testing/LoopbackHttpServer.h"

#include <gtest/gtest.h>

// A server destroyed right after it was made must end: its listening thread may not have begun to
// listen yet when the destructor asks it to stop. Many rounds make that window likely to be hit.
TEST(LoopbackHttpServer, MadeAndDestroyedAtOnceEnds)
{
    for (int round = 0; round < 100; ++round)
    {
        LoopbackHttpServer server;
        ASSERT_GT(server.GetPort(), 0) << "round " << round;
    }
}
