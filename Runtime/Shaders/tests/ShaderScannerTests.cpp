/*
 * Feeds short shader texts to the scanner and compares the tokens, line numbers, lexical states
 * and messages that come out. The table tests make a new ScannerRun for each row; it installs the
 * token allocator and the error list, begins the text and collects tokens until the scanner
 * returns 0. State, current line and failure flag belong to the scanner and not to the run, so
 * they are read after a scan, while the run is still alive. Some tests call ScannerBeginText and
 * ScanShaderToken directly, to look between tokens or to make an allocation fail.
 */
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderScanner.h"
#include "Runtime/Shaders/tests/ShaderTokenTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace std::string_literals;

// Expected strings use the form of DescribeCurrentToken: "266 348=1" is keyword 266 followed by
// token 348 with value 1. The same word changes its token with the state: Pass is 259 in the main
// state, 333 inside Stencil and the plain identifier 344'Pass' inside Fog, while Off is 327 in the
// main state and 355=0 after a fog Mode.
TEST(ShaderScanner, WordsOfEveryLexicalState)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };

    // Several words share one value on purpose of the table: ConstantColor scans to the same 349=1
    // as One, Rect to the same 357=2 as 2D, and the four TexGen words here to 352=0. Colour masks
    // add up by letter: A is 1 and rg is 12, so RGBA is 15, and one foreign letter, as in RGBX,
    // turns the whole word into an identifier.
    const Case cases[] = {
        // Letter case is ignored; a longer identifier wins over a keyword.
        {"PASS pass pAsS", "259 259 259"},
        {"PASS1 PASS_ Pass#", "344'PASS1' 344'PASS_' 344'Pass#'"},
        {"Shader SubShader Category Fallback Off True false", "258 277 306 307 327 326 327"},
        {"Int Float Range", "291 291 292"},
        {"Cull Front Cull back", "266 348=1 266 348=2"},
        {"Blend SrcAlpha OneMinusSrcAlpha", "267 349=5 349=10"},
        {"Blend One ConstantColor OneMinusConstantAlpha", "267 349=1 349=1 349=0"},
        {"BlendOp RevSub LogicalOrInverted", "268 350=2 350=20"},
        {"2D 3d Cube Rect Any", "357=2 357=3 357=4 357=2 357=5"},
        {"2DX", "357=2 344'X'"},
        // SC_CHANNEL: the channel word wins over the COLOR keyword and leaves the state.
        {"Bind COLOR", "299 354=1"},
        {"Bind COLOR0", "299 354=1"},
        {"Bind TEXCOORD Bind TEXCOORD0 Bind texcoord7", "299 354=3 299 354=4 299 354=11"},
        {"Bind Vertex Bind Normal Bind ATTR0 Bind attr15", "299 354=0 299 354=2 299 354=12 299 354=27"},
        {"Bind COLOR Color", "299 354=1 280"},
        // SC_COLORMASK
        {"ColorMask RGBA", "269=0 353=15"},
        {"ColorMask A", "269=0 353=1"},
        {"ColorMask 0", "269=0 353=0"},
        {"ColorMask rg", "269=0 353=12"},
        {"ColorMask RGBX", "269=0 344'RGBX'"},
        {"ColorMask Ambient", "269=0 285"},
        // SC_COMPARE
        {"ZTest LEQUAL", "264 351=4"},
        {"ZTest Off Always", "264 327 351=8"},
        {"AlphaTest Greater 0.5", "265 351=5 347(0.5)"},
        {"ZTest never ZTest NotEqual ZTest GEqual", "264 351=1 264 351=6 264 351=7"},
        // SC_FOG
        {"Fog { Mode EXP2 }", "301 '{' 325 355=3 '}'"},
        {"Fog { Mode Off Mode Linear Mode Exp Mode Global }", "301 '{' 325 355=0 325 355=1 325 355=2 325 355=-1 '}'"},
        {"Fog { Color (1,0,0,1) Density 0.5 Range 1, 2 }",
         "301 '{' 280 '(' 347(1) ',' 347(0) ',' 347(0) ',' 347(1) ')' 324 347(0.5) 292 347(1) ',' 347(2) '}'"},
        {"Fog { Pass }", "301 '{' 344'Pass' '}'"},
        // SC_STENCIL
        {"Stencil { Ref 2 Comp Always Pass Replace ZFail IncrWrap }",
         "328 '{' 329 347(2) 332 351=8 333 359=2 335 359=6 '}'"},
        {"Stencil { ReadMask WriteMask CompFront CompBack PassFront FailFront ZFailFront }",
         "328 '{' 330 331 336 340 337 338 339 '}'"},
        {"Stencil { PassBack FailBack ZFailBack Fail Keep Zero Invert DecrSat }",
         "328 '{' 341 342 343 334 359=0 359=1 359=5 359=4 '}'"},
        {"Stencil { Comp Less } Pass", "328 '{' 332 351=2 '}' 259"},
        // SC_TEXTURE
        {"SetTexture [_MainTex] { Combine texture * primary Double }",
         "276 346'_MainTex' '{' 271 356=1 '*' 356=3 297 '}'"},
        {"SetTexture [_T] { ConstantColor (1,1,1,1) Combine One - Previous Quad }",
         "276 346'_T' '{' 281 '(' 347(1) ',' 347(1) ',' 347(1) ',' 347(1) ')' 271 272 '-' 356=0 296 '}'"},
        {"SetTexture [_T] { Combine Lerp Dot3 Dot3rgba LightmapMode Bind Matrix }",
         "276 346'_T' '{' 271 273 274 275 279 299 262 '}'"},
        {"SetTexture [_T] { combine texture alpha, constant alpha + primary alpha }",
         "276 346'_T' '{' 271 356=5 ',' 356=6 '+' 356=7 '}'"},
        // SC_TEXGEN, back to SC_TEXTURE on its word.
        {"SetTexture [_A] { TexGen CubeReflect Combine }", "276 346'_A' '{' 278 352=0 271 '}'"},
        {"SetTexture [_A] { TexGen SphereMap TexGen EyeLinear TexGen CubeNormal TexGen ObjectLinear }",
         "276 346'_A' '{' 278 352=0 278 352=0 278 352=0 278 352=0 '}'"},
        // SC_COLORMATERIAL skips everything but its two words.
        {"ColorMaterial AmbientAndDiffuse Pass", "294 358=2 259"},
        {"ColorMaterial { x 1.5 \"s\" } Emission", "294 358=1"},
        // Program words, and the main words that go back to SC_MAIN from an inclusive state.
        {"Program \"vp\" { SubProgram \"gles \" { Keywords { } } }",
         "305 345'vp' '{' 310 345'gles ' '{' 304 '{' '}' '}' '}'"},
        {"ConstBuffer BindCB SetBuffer VectorInt ScalarInt VectorBool ScalarBool", "313 314 315 316 317 318 319"},
        {"VectorHalf ScalarHalf VectorShort ScalarShort MatrixHalf GpuProgramID", "320 321 322 323 263 312"},
        {"ZTest Pass", "264 259"},
        {"Tags LOD Name ZWrite AlphaToMask SeparateSpecular Offset Lighting", "300 309 303 295 283 270 302 282"},
        {"Material { Diffuse Ambient Specular Emission Shininess }", "284 '{' 286 285 287 288 289 '}'"},
        {"Properties BindChannels UsePass GrabPass Dependency CustomEditor", "290 298 260 261 308 311"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScannerRun run;
        EXPECT_EQ(run.Describe(c.text), c.tokens);
        // Words that do not fit a state become identifiers or main keywords without a message, so
        // a row that fills the error list fails even when its tokens match.
        EXPECT_TRUE(run.errors.empty());
    }
}

// A state ends with a word that belongs to it or with a main keyword. LEqual completes ZTest and
// returns to SC_MAIN, but Off is no comparison and leaves SC_COMPARE waiting; Blend after ZTest
// leaves it too. SC_TEXTURE lasts until the closing brace, and the type word 2D enters it without
// any SetTexture, whereas Float stays in SC_MAIN.
TEST(ShaderScanner, StatesLastUntilTheirLeavingWord)
{
    struct Case
    {
        const char* text;
        ShaderLexState state;
    };

    const Case cases[] = {
        {"ZTest Off", SC_COMPARE},
        {"ZTest LEqual", SC_MAIN},
        {"ColorMask Off", SC_COLORMASK},
        {"ColorMask [_Mask]", SC_COLORMASK},
        {"SetTexture [_Tex]", SC_TEXTURE},
        {"SetTexture [_Tex] { }", SC_MAIN},
        {"SetTexture [_Tex] { TexGen", SC_TEXGEN},
        {"Fog { Mode Exp", SC_FOG},
        {"Stencil {", SC_STENCIL},
        {"ColorMaterial", SC_COLORMATERIAL},
        {"Bind", SC_CHANNEL},
        {"Bind Pass", SC_MAIN},
        {"ZTest Blend", SC_MAIN},
        {"Float", SC_MAIN},
        {"2D", SC_TEXTURE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScannerRun run;
        run.Scan(c.text);
        // Read after the whole text has been consumed: reaching the end must not reset the state.
        // The run has to be alive here, as its destructor calls ScannerEndText.
        EXPECT_EQ(GetShaderScannerState(), c.state);
    }
}

// A source and its alpha form one token only with a single space between them: "previous alpha" is
// 356=4, while two spaces or a tab give 356=0 and a separate identifier. The pair is matched
// without looking for a word end, so "PRIMARY ALPHAS" yields 356=7 and leaves S behind as an
// identifier.
TEST(ShaderScanner, TwoWordSourcesTakeExactlyOneSpace)
{
    ScannerRun run;
    // The block stays open, so the words after it are scanned in the texture state. One run serves
    // all four texts because Scan begins each anew, and the open block of one does not reach the
    // next.
    const std::string prefix = "SetTexture [_T] { Combine ";
    EXPECT_EQ(run.Describe(prefix + "previous alpha"), "276 346'_T' '{' 271 356=4");
    EXPECT_EQ(run.Describe(prefix + "previous  alpha"), "276 346'_T' '{' 271 356=0 344'alpha'");
    EXPECT_EQ(run.Describe(prefix + "previous\talpha"), "276 346'_T' '{' 271 356=0 344'alpha'");
    EXPECT_EQ(run.Describe(prefix + "PRIMARY ALPHAS"), "276 346'_T' '{' 271 356=7 344'S'");
}

// A number has at most one point and no exponent: "1.5.3" is 1.5 and 0.3, "1e5" is 1 and the
// identifier e5. A minus directly before digits is their sign, so "5-3" is 5 and -3, but "- 3"
// gives a separate '-'. A bracket text may hold inner spaces, yet a leading space, a tab or a
// missing ']' makes '[' a character token of its own. Block comments nest, and bytes above ASCII
// arrive one by one as positive codes.
TEST(ShaderScanner, NumbersBracketsStringsAndCharacters)
{
    struct Case
    {
        std::string text;
        const char* tokens;
    };

    const Case cases[] = {
        {"-.5", "347(-0.5)"},
        {"1.", "347(1)"},
        {"1.5.3", "347(1.5) 347(0.3)"},
        {"1e5", "347(1) 344'e5'"},
        {"5-3", "347(5) 347(-3)"},
        {"- 3 .", "'-' 347(3) '.'"},
        {"[_MainTex]", "346'_MainTex'"},
        {"[ _MainTex]", "'[' 344'_MainTex' ']'"},
        {"[a b.c]", "346'a b.c'"},
        {"[#a,(b)]", "346'#a,(b)'"},
        {"[a\tb]", "'[' 344'a' 344'b' ']'"},
        {"[open", "'[' 344'open'"},
        {"\"a \"\"\"", "345'a ' 345''"},
        {"\"open", "'\"' 344'open'"},
        {"{ } , = ( ) * + : ;", "'{' '}' ',' '=' '(' ')' '*' '+' ':' ';'"},
        {"a // comment } \n b", "344'a' 344'b'"},
        {"a /* b */ c", "344'a' 344'c'"},
        {"a /* /* nested */ still */ c", "344'a' 344'c'"},
        {"a /* **/ c / d", "344'a' 344'c' '/' 344'd'"},
        {"#lineX #errors #warnings", "344'#lineX' 344'#errors' 344'#warnings'"},
        {"\xEF\xBB\xBF", "'\\xef' '\\xbb' '\\xbf'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScannerRun run;
        EXPECT_EQ(run.Describe(c.text), c.tokens);
    }
}

TEST(ShaderScanner, NulByteIsTheEndForTheGrammarAndTextsStayInTheBuffer)
{
    ScannerRun run;
    // The explicit length keeps the bytes behind the NUL; built from the literal alone, the string
    // would be just "a".
    const std::string text("a\0b", 3);
    ASSERT_TRUE(ScannerBeginText(text.data(), text.size()));
    EXPECT_EQ(ScanShaderToken(), TOK_ID);
    // Besides comparing, this call gives the identifier's text back, without which the run's
    // destructor would report an outstanding allocation.
    EXPECT_EQ(DescribeCurrentToken(TOK_ID), "344'a'");
    EXPECT_EQ(ScanShaderToken(), 0);

    // A NUL inside a string belongs to it; the token text ends at the NUL.
    const std::string quoted("\"x\0y\" z", 7);
    EXPECT_EQ(run.Describe(quoted), "345'x' 344'z'");
}

TEST(ShaderScanner, LineBreaksStringsAndLineDirectives)
{
    struct Case
    {
        std::string text;
        std::vector<int> lines; // of the tokens in order
    };

    const Case cases[] = {
        {"a\r\nb\n\rc\rd\ne", {1, 2, 3, 4, 5}},
        {"a\n\r\nb", {1, 3}},
        {"a\r\rb", {1, 3}},
        {"\"x\ny\" z", {2, 2}},
        {"\"x\ry\" z", {1, 1}},
        {"#line 42\nx", {42}},
        {"a\n#line 4 2\nx", {1, 42}},
        {"#line\nx", {0}},
        {"#line " + std::string(255, '9') + "\nx", {2147483647}},
        {"#line " + std::string(400, '9') + "\nx\ny", {2147483647, 2147483647}},
        {"#line 2147483646\nx\ny\nz", {2147483646, 2147483647, 2147483647}},
        {"a /* \n /* \r\n */ \n\r */ b", {1, 5}},
        {"a // x \r\n b", {1, 2}},
        {"ColorMaterial\n\n Emission x", {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        // Cut to 40 characters because two rows carry hundreds of digits.
        SCOPED_TRACE(c.text.substr(0, 40));
        ScannerRun run;
        std::vector<int> lines;
        for (const ScannedToken& token : run.Scan(c.text))
        {
            lines.push_back(token.line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(run.errors.empty());
    }
}

TEST(ShaderScanner, MessageDirectivesAddTheirTextAtTheirLine)
{
    ScannerRun run;
    EXPECT_EQ(run.Describe("a\n#warning  careful: x  \nb\n#ERROR\tbroken\r\nc"), "344'a' 344'b' 344'c'");
    EXPECT_EQ(run.tokens[1].line, 3);
    EXPECT_EQ(DescribeMessages(run.errors), (std::vector<std::string>{"e4:broken", "w2:careful: x  "}));
}

TEST(ShaderScanner, UnterminatedDirectivesAndCommentsEndTheInput)
{
    struct Case
    {
        std::string text;
        const char* tokens;
        const char* message;
    };

    // The s suffix keeps the full length of literals with a NUL inside; converted from a plain
    // literal, the string would stop at it.
    const Case cases[] = {
        {"Shader\n#error\nPass", "258", "e2:Parse error: #error not terminated"},
        {"Shader #error   \r\nPass", "258", "e1:Parse error: #error not terminated"},
        {"Shader #error at the end", "258", "e1:Parse error: #error not terminated"},
        {"Shader #warning", "258", "e1:Parse error: #warning not terminated"},
        {"#warning cut\0 here\nPass"s, "", "e1:Parse error: #warning not terminated"},
        {"Shader\n/* open\n /* */ \n", "258", "e4:Parse error: Block comment not closed (EOF in comment)"},
        {"a /* x\0 */ b"s, "344'a'", "e1:Parse error: Block comment not closed (EOF in comment)"},
        {"Shader\n#line 42", "258", "e2:Parse error: EOF in #LINE directive"},
        {"#line 4\0\nPass"s, "", "e1:Parse error: EOF in #LINE directive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ScannerRun run;
        EXPECT_EQ(run.Describe(c.text), c.tokens);
        EXPECT_EQ(DescribeMessages(run.errors), std::vector<std::string>{c.message});
        // One more call after the 0 must not go on with bytes still unread, such as the Pass
        // behind the directive.
        EXPECT_EQ(ScanShaderToken(), 0) << "the end of input stays";
        // A text that ends too early is only a message in the list; the failure flag is for memory
        // that could not be had, as in the two tests below.
        EXPECT_FALSE(ShaderScannerFailed());
    }
}

// No buffer can be had for SIZE_MAX bytes, so ScannerBeginText has to return false before it reads
// the text, which is only seven bytes long. Scanning afterwards must give 0, the same answer as at
// the end of input, so only ShaderScannerFailed and the message tell the two apart.
TEST(ShaderScanner, BufferThatCannotBeHadFailsTheScanWithoutEndingTheProcess)
{
    ScannerRun run;
    const char text[] = "Shader";
    EXPECT_FALSE(ScannerBeginText(text, SIZE_MAX));
    EXPECT_TRUE(ShaderScannerFailed());
    EXPECT_EQ(ScanShaderToken(), 0);
    EXPECT_EQ(DescribeMessages(run.errors), std::vector<std::string>{"e1:out of dynamic memory in yy_scan_bytes()"});

    // The next text starts clean.
    EXPECT_EQ(run.Describe("Pass"), "259");
    // No ScannerEndText ran in between, so it is the new ScannerBeginText inside Describe that
    // clears the flag.
    EXPECT_FALSE(ShaderScannerFailed());
}

// Uses no ScannerRun, so the allocator stays null, as the destructor of every earlier run leaves
// it. Pass is a keyword without text and still scans; "other" is the first token that needs memory
// for its text, and there the scan fails with 0.
TEST(ShaderScanner, TokenTextThatCannotBeHadFailsTheScan)
{
    Prismark::ParserErrors errors;
    Prismark::GetParseGlobals().errors = &errors;
    const std::string text = "Pass other";
    ASSERT_TRUE(ScannerBeginText(text.data(), text.size()));
    EXPECT_EQ(ScanShaderToken(), TOK_PASS);
    EXPECT_EQ(ScanShaderToken(), 0) << "no token allocator is installed";
    EXPECT_TRUE(ShaderScannerFailed());
    // Done by hand here, as ScannerRun's destructor would: the error list is a local, and the
    // global pointer must not outlive it.
    ScannerEndText();
    Prismark::GetParseGlobals().errors = nullptr;
    EXPECT_EQ(DescribeMessages(errors), std::vector<std::string>{"e1:Parse error: memory exhausted"});
}
