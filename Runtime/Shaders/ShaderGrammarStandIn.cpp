#include "Runtime/Shaders/ShaderGrammar.h"
#include "Runtime/Shaders/ShaderScanner.h"

// Until the grammar exists: read the tokens to the end of input and accept, so the scanner and the
// parse driver run over whole texts.
int ParseShaderGrammar()
{
    for (int token = ScanShaderToken(); token != 0; token = ScanShaderToken())
    {
        if (token == TOK_ID || token == TOK_STRING || token == TOK_BRACKETED)
        {
            FreeShaderTokenText(GetShaderTokenValue().text);
        }
    }
    return 0;
}
