// The lens flares' shader: each element's quad carries its colour per vertex, and the flare's atlas,
// set globally as "_FlareTexture", is added to what is behind it, without depth test or writes. The
// vertices come in view space.
Shader "Hidden/Internal-Flare" {
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest Always
        Blend One One
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _FlareTexture;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() { fragColor = xlv_COLOR * texture(_FlareTexture, xlv_TEXCOORD0); }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _FlareTexture;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_FragColor = xlv_COLOR * texture2D(_FlareTexture, xlv_TEXCOORD0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_FlareTexture] 2D 0
"!!GLES3"
            }
            SubProgram "gles " {
                SetTexture 0 [_FlareTexture] 2D 0
"!!GLES"
            }
        }
    }
}
Fallback Off
}
