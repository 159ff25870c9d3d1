// Test data: a six-sided skybox of one flat colour per face, pass n drawing face n: +z red, -z green,
// +x blue, -x yellow, +y magenta, -y cyan.
Shader "Tests/Skybox-SixColours" {
SubShader {
    Tags { "Queue"="Background" "RenderType"="Background" }
    Pass {
        ZWrite Off
        Cull Off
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
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        ZWrite Off
        Cull Off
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
void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        ZWrite Off
        Cull Off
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
void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        ZWrite Off
        Cull Off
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
void main() { fragColor = vec4(1.0, 1.0, 0.0, 1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        ZWrite Off
        Cull Off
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
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        ZWrite Off
        Cull Off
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
void main() { fragColor = vec4(0.0, 1.0, 1.0, 1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
}
}
