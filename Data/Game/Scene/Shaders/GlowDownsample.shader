// The glow's first step: the mean of four taps one source texel off each diagonal, each tap's
// colour weighted by how much it glows (its alpha plus four times _Color.a, so a tint alpha of 0.25 makes
// everything glow), tinted by _Color.rgb; alpha is the mean weight.
Shader "Game/Scene/Glow Downsample" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 0)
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
                Vector 5 [_Color]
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
uniform highp vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp vec4 Weighed(highp vec2 uv) {
    highp vec4 tap = texture(_MainTex, uv);
    highp float w = clamp(tap.a + 4.0 * _Color.a, 0.0, 1.0);
    return vec4(tap.rgb * w, w);
}
void main() {
    highp vec2 d = abs(_MainTex_TexelSize.xy);
    highp vec4 sum = Weighed(xlv_TEXCOORD0 + vec2(-d.x, -d.y)) + Weighed(xlv_TEXCOORD0 + vec2(-d.x, d.y)) +
                     Weighed(xlv_TEXCOORD0 + vec2(d.x, d.y)) + Weighed(xlv_TEXCOORD0 + vec2(d.x, -d.y));
    fragColor = sum * 0.25 * vec4(_Color.rgb, 1.0);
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
