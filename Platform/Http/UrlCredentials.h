#pragma once

#include <string>

// A URL split into its parts, with the user and password taken out. The texts are as the URL has
// them (percent escapes kept) except the user and password, which are decoded, ready to be handed
// to the connection as they are. Its owner wipes the password (WipeText) once it is handed over.
struct UrlCredentialParts
{
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    std::string query;
    std::string fragment;
    std::string user;
    std::string password;
    // The URL without user and password, query and fragment kept; the text given when it held none.
    std::string url;

    // A user with a non-empty password; a user alone is never sent.
    bool HasCredentials() const { return !user.empty() && !password.empty(); }
};

// Overwrites the text's characters with zeros in a way the compiler keeps, then empties it: for
// passwords, whose memory would otherwise keep them after it is freed.
void WipeText(std::string& text);

// Splits the URL through libcurl's URL parser. False, with a reason in *error, when the URL cannot
// be parsed or libcurl cannot be loaded; parts is then cleared. The reason never holds the URL.
bool ExtractUserPassFromUrl(const char* url, UrlCredentialParts& parts, std::string* error = nullptr);
