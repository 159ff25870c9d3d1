#include "Platform/Http/UrlCredentials.h"

#include <gtest/gtest.h>

namespace
{
TEST(UrlCredentialsTest, TakesUserAndPasswordOutAndKeepsTheRest)
{
    struct Case
    {
        const char* url;
        UrlCredentialParts expected;
    };

    const Case cases[] = {
        {"http://u:p@127.0.0.1:8080/x/y?q=1&r=2#f",
         {"http", "127.0.0.1", "8080", "/x/y", "q=1&r=2", "f", "u", "p", "http://127.0.0.1:8080/x/y?q=1&r=2#f"}},
        {"https://alone@example.invalid/a",
         {"https", "example.invalid", "", "/a", "", "", "alone", "", "https://example.invalid/a"}},
        {"http://user:p%40ss%3Aword@h.invalid/",
         {"http", "h.invalid", "", "/", "", "", "user", "p@ss:word", "http://h.invalid/"}},
        {"http://u:p@[::1]:81/v6", {"http", "[::1]", "81", "/v6", "", "", "u", "p", "http://[::1]:81/v6"}},
        {"http://127.0.0.1:9/plain?x",
         {"http", "127.0.0.1", "9", "/plain", "x", "", "", "", "http://127.0.0.1:9/plain?x"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        UrlCredentialParts parts;
        std::string error;
        ASSERT_TRUE(ExtractUserPassFromUrl(c.url, parts, &error)) << error;
        EXPECT_EQ(parts.scheme, c.expected.scheme);
        EXPECT_EQ(parts.host, c.expected.host);
        EXPECT_EQ(parts.port, c.expected.port);
        EXPECT_EQ(parts.path, c.expected.path);
        EXPECT_EQ(parts.query, c.expected.query);
        EXPECT_EQ(parts.fragment, c.expected.fragment);
        EXPECT_EQ(parts.user, c.expected.user);
        EXPECT_EQ(parts.password, c.expected.password);
        EXPECT_EQ(parts.url, c.expected.url);
        EXPECT_EQ(parts.HasCredentials(), !c.expected.password.empty());
    }
}

TEST(UrlCredentialsTest, AnUnparsableURLIsRefusedWithAReasonThatLeavesTheURLOut)
{
    for (const char* url : {"", "not a url", "http://secret:pw@[bad/x", "http://a b.invalid/"})
    {
        SCOPED_TRACE(url);
        UrlCredentialParts parts;
        parts.user = "stale";
        std::string error;
        EXPECT_FALSE(ExtractUserPassFromUrl(url, parts, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("secret"), std::string::npos);
        EXPECT_TRUE(parts.user.empty());
        EXPECT_TRUE(parts.url.empty());
    }
    UrlCredentialParts parts;
    EXPECT_FALSE(ExtractUserPassFromUrl(nullptr, parts));
}

TEST(UrlCredentialsTest, AWipedPasswordLeavesZerosInItsMemory)
{
    UrlCredentialParts parts;
    ASSERT_TRUE(ExtractUserPassFromUrl("http://u:a%20long%20secret%20past%20the%20small%20buffer@host/x", parts));
    ASSERT_EQ(parts.password, "a long secret past the small buffer");
    const char* memory = parts.password.data();
    const size_t length = parts.password.size();
    WipeText(parts.password);
    EXPECT_TRUE(parts.password.empty());
    ASSERT_EQ(parts.password.data(), memory) << "the same storage, still owned";
    EXPECT_EQ(std::string(memory, length), std::string(length, '\0'));
}
} // namespace
