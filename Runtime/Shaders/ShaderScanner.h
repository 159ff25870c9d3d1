#pragma once

// The scanner of the shader description language. It turns one text into tokens for the grammar,
// keeps the line counter every parse message carries and switches between nine lexical states, so
// that the same word means different things inside a fog block, a stencil block, a texture stage or
// after a comparison keyword. One text is scanned at a time: the scanner's state is process-wide.
#include "Runtime/Shaders/ParserErrors.h"

#include <cstddef>
#include <cstdint>

class StackAllocator;

// Token codes: 0 is the end of input, 1 to 255 the character tokens (a character's unsigned code),
// 258 onwards the named tokens.
enum ShaderTokenCode : int
{
    TOK_SHADER = 258,
    TOK_PASS,
    TOK_USEPASS,
    TOK_GRABPASS,
    TOK_MATRIX,
    TOK_MATRIXHALF,
    TOK_ZTEST,
    TOK_ALPHATEST,
    TOK_CULL,
    TOK_BLEND,
    TOK_BLENDOP,
    TOK_COLORMASK,
    TOK_SEPARATESPECULAR,
    TOK_COMBINE,
    TOK_ONE,
    TOK_LERP,
    TOK_DOT3,
    TOK_DOT3RGBA,
    TOK_SETTEXTURE,
    TOK_SUBSHADER,
    TOK_TEXGEN,
    TOK_LIGHTMAPMODE,
    TOK_COLOR,
    TOK_CONSTANTCOLOR,
    TOK_LIGHTING,
    TOK_ALPHATOMASK,
    TOK_MATERIAL,
    TOK_AMBIENT,
    TOK_DIFFUSE,
    TOK_SPECULAR,
    TOK_EMISSION,
    TOK_SHININESS,
    TOK_PROPERTIES,
    TOK_FLOAT,
    TOK_RANGE,
    TOK_VECTOR,
    TOK_COLORMATERIAL,
    TOK_ZWRITE,
    TOK_QUAD,
    TOK_DOUBLE,
    TOK_BINDCHANNELS,
    TOK_BIND,
    TOK_TAGS,
    TOK_FOG,
    TOK_OFFSET,
    TOK_NAME,
    TOK_KEYWORDS,
    TOK_PROGRAM,
    TOK_CATEGORY,
    TOK_FALLBACK,
    TOK_DEPENDENCY,
    TOK_LOD,
    TOK_SUBPROGRAM,
    TOK_CUSTOMEDITOR,
    TOK_GPUPROGRAMID,
    TOK_CONSTBUFFER,
    TOK_BINDCB,
    TOK_SETBUFFER,
    TOK_VECTORINT,
    TOK_SCALARINT,
    TOK_VECTORBOOL,
    TOK_SCALARBOOL,
    TOK_VECTORHALF,
    TOK_SCALARHALF,
    TOK_VECTORSHORT,
    TOK_SCALARSHORT,
    TOK_DENSITY,
    TOK_MODE,
    TOK_ON,
    TOK_OFF,
    TOK_STENCIL,
    TOK_REF,
    TOK_READMASK,
    TOK_WRITEMASK,
    TOK_COMP,
    TOK_STENCIL_PASS,
    TOK_STENCIL_FAIL,
    TOK_STENCIL_ZFAIL,
    TOK_COMPFRONT,
    TOK_PASSFRONT,
    TOK_FAILFRONT,
    TOK_ZFAILFRONT,
    TOK_COMPBACK,
    TOK_PASSBACK,
    TOK_FAILBACK,
    TOK_ZFAILBACK,
    TOK_ID,
    TOK_STRING,
    TOK_BRACKETED,
    TOK_NUMBER,
    TOK_CULL_MODE,
    TOK_BLEND_FACTOR,
    TOK_BLEND_OPERATION,
    TOK_COMPARE_FUNC,
    TOK_TEXGEN_MODE,
    TOK_COLOR_MASK_BITS,
    TOK_CHANNEL,
    TOK_FOG_MODE,
    TOK_COMBINER_SOURCE,
    TOK_TEXTURE_DIMENSION,
    TOK_COLORMATERIAL_MODE,
    TOK_STENCIL_OP,
};

static_assert(TOK_STENCIL_OP == 359);

enum ShaderLexState : int
{
    SC_MAIN,
    SC_TEXTURE,
    SC_FOG,
    SC_COLORMATERIAL,
    SC_STENCIL,
    SC_TEXGEN,
    SC_CHANNEL,
    SC_COMPARE,
    SC_COLORMASK,
};

// The value of the last token: `text` for TOK_ID, TOK_STRING and TOK_BRACKETED (a NUL-terminated
// copy from the token allocator, which the consumer gives back with FreeShaderTokenText), `number`
// for TOK_NUMBER, `integer` for TOK_COLORMASK and the valued words (348 to 359).
union ShaderTokenValue
{
    char* text;
    float number;
    int32_t integer;
};

// Copies the text into a new input buffer with two closing NUL bytes, sets the line counter to 1
// and the state to SC_MAIN. When the buffer cannot be had, the message goes to the running parse's
// list, the scanner answers only end of input and ShaderScannerFailed() holds.
bool ScannerBeginText(const char* text, size_t length);
// The next token's code; its value is in GetShaderTokenValue(). 0 at the end of input, after a
// failed directive or comment, and from then on until the next text.
int ScanShaderToken();
// Releases the input buffer.
void ScannerEndText();

// "Parse error: <message>" into the running parse's list, at the current line, as an error.
void ReportParseError(const char* message, Prismark::ParserMessageKind kind = Prismark::ParserMessageKind::Scanner);

const ShaderTokenValue& GetShaderTokenValue();
int GetShaderScannerLine();
ShaderLexState GetShaderScannerState();
// True after a failure that ends the parse whatever the grammar makes of the tokens so far.
bool ShaderScannerFailed();

// Token texts come from this allocator (the parse's scratch allocator); none set means no text
// tokens can be made, which ends the scan as a failure.
void SetShaderTokenAllocator(StackAllocator* allocator);
StackAllocator* GetShaderTokenAllocator();
// Gives a token text back to the token allocator; null is ignored.
void FreeShaderTokenText(char* text);
