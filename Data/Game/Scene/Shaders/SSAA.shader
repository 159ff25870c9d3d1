// Antialiasing by supersampling: the mean of four taps on a rotated grid a half texel around each
// pixel.
Shader "Game/Scene/SSAA" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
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
                Vector 4 [_MainTex_TexelSize]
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
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 t = abs(_MainTex_TexelSize.xy);
    highp vec2 uv = xlv_TEXCOORD0;
    fragColor = (texture(_MainTex, uv + t * vec2(0.125, 0.375)) + texture(_MainTex, uv + t * vec2(-0.375, 0.125)) +
                 texture(_MainTex, uv + t * vec2(-0.125, -0.375)) + texture(_MainTex, uv + t * vec2(0.375, -0.125))) *
                0.25;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
