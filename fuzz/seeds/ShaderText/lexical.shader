Shader "Lex" {
#line 7
#warning careful/* a /* b
 */ c */ // d
Properties { [a b.c] _A ("x
y", Vector) = (-.5, 1., 5, 3) }
SubShader { Pass { ZTest Off Offset -1, -2 } }
}