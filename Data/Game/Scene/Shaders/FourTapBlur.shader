// The four-tap blur of the blur and glow effects: the sum of the four taps a multi-tap blit lays
// around each pixel times _Color.a (0.25 is their mean) and _Color.rgb.
Shader "Game/Scene/Four Tap Blur" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Color ("Tint and Strength", Color) = (1, 1, 1, 0.25)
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
                Bind "texcoord1" TexCoord1
                Bind "texcoord2" TexCoord2
                Bind "texcoord3" TexCoord3
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_TexelSize]
                Vector 5 [_BlurOffsets]
                Vector 6 [_Color]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
in mediump vec4 _glesMultiTexCoord2;
in mediump vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _BlurOffsets;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
out highp vec2 xlv_TEXCOORD3;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec2 base = vec2(_glesVertex.x, _BlurOffsets.w > 0.5 ? 1.0 - _glesVertex.y : _glesVertex.y);
    highp vec2 texel = abs(_MainTex_TexelSize.xy);
    xlv_TEXCOORD0 = base + (_glesMultiTexCoord0.xy - base) * texel;
    xlv_TEXCOORD1 = base + (_glesMultiTexCoord1.xy - base) * texel;
    xlv_TEXCOORD2 = base + (_glesMultiTexCoord2.xy - base) * texel;
    xlv_TEXCOORD3 = base + (_glesMultiTexCoord3.xy - base) * texel;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
in highp vec2 xlv_TEXCOORD3;
out lowp vec4 fragColor;
void main() {
    highp vec4 sum = texture(_MainTex, xlv_TEXCOORD0) + texture(_MainTex, xlv_TEXCOORD1) +
                     texture(_MainTex, xlv_TEXCOORD2) + texture(_MainTex, xlv_TEXCOORD3);
    fragColor = sum * _Color.a * vec4(_Color.rgb, 1.0);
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
