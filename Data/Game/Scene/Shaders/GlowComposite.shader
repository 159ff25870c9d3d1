// The glow's last step: the blurred glow added over the image times _Color.a (the intensity up
// to 1) and _Color.rgb.
Shader "Game/Scene/Glow Composite" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Color ("Tint and Strength", Color) = (1, 1, 1, 1)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Blend One One
        ColorMask RGB
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_Color]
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
uniform highp vec4 _Color;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, xlv_TEXCOORD0) * _Color.a * vec4(_Color.rgb, 1.0);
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
