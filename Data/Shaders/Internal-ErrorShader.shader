// What the engine draws in place of a shader that cannot run here: solid magenta.
Shader "Hidden/InternalErrorShader" {
SubShader {
    Pass {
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
out lowp vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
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
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
}
Fallback Off
}
