// One flat colour, "_Color", with no lighting, no texture and no depth test: the debug overlays'
// frames and wire lines.
Shader "Unlit/Color" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 fragColor;
void main() { fragColor = _Color; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                Vector 0 [_Color]
"!!GLES3"
            }
            SubProgram "gles " {
                Vector 0 [_Color]
"!!GLES"
            }
        }
    }
}
Fallback Off
}
