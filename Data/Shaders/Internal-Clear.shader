// Clears by drawing a quad in its vertex colour: pass i clears what the bits of i name (1 colour,
// 2 depth, 4 stencil), whatever is in front.
Shader "Hidden/Internal-Clear" {
SubShader {
    Tags { "ForceNoShadowCasting"="True" "IgnoreProjector"="True" }
    Pass {
        ZTest Always Cull Off ZWrite Off ColorMask 0
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite Off ColorMask RGBA
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite On ColorMask 0
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite On ColorMask RGBA
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite Off ColorMask 0
        Stencil { Ref 0 Comp Always Pass Replace }
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite Off ColorMask RGBA
        Stencil { Ref 0 Comp Always Pass Replace }
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite On ColorMask 0
        Stencil { Ref 0 Comp Always Pass Replace }
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
            SubProgram "gles " { "!!GLES" }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite On ColorMask RGBA
        Stencil { Ref 0 Comp Always Pass Replace }
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
varying lowp vec4 xlv_COLOR;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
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
