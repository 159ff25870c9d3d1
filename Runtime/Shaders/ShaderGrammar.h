#pragma once

// The grammar over the scanner's tokens: 0 when the whole text is one shader, 1 after a syntax
// error, 2 when the parser's stacks cannot grow. It pulls tokens with ScanShaderToken until the
// end of input and gives every token text back.
int ParseShaderGrammar();

// The grammar that ParseShaderText runs; tests put a probe in its place. Answers the previous one;
// null puts ParseShaderGrammar back.
using ShaderGrammarFunction = int (*)();
ShaderGrammarFunction SetShaderGrammarFunction(ShaderGrammarFunction grammar);
ShaderGrammarFunction GetShaderGrammarFunction();
