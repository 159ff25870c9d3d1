// The colour correction: each channel of the image looked up in its own channel of the ramp
// (x the channel's value, y the ramp's middle row).
Shader "Game/Scene/Color Correction" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _RampTex ("Ramp", 2D) = "grey" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _RampTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 orig = texture(_MainTex, xlv_TEXCOORD0);
    lowp float r = texture(_RampTex, vec2(orig.r, 0.5)).r;
    lowp float g = texture(_RampTex, vec2(orig.g, 0.5)).g;
    lowp float b = texture(_RampTex, vec2(orig.b, 0.5)).b;
    fragColor = vec4(r, g, b, orig.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_RampTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
