// The selection glow's blur: the mean of the four taps a multi-tap blit lays around each pixel.
Shader "Game/Glow Blur" {
Properties {
    _MainTex ("Source", 2D) = "white" {}
    _Color ("Glow Colour", Color) = (1,1,1,1)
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
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
in mediump vec4 _glesMultiTexCoord2;
in mediump vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 xlv_TEXCOORD0;
out mediump vec2 xlv_TEXCOORD1;
out mediump vec2 xlv_TEXCOORD2;
out mediump vec2 xlv_TEXCOORD3;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    xlv_TEXCOORD2 = _glesMultiTexCoord2.xy;
    xlv_TEXCOORD3 = _glesMultiTexCoord3.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in mediump vec2 xlv_TEXCOORD0;
in mediump vec2 xlv_TEXCOORD1;
in mediump vec2 xlv_TEXCOORD2;
in mediump vec2 xlv_TEXCOORD3;
out lowp vec4 fragColor;
void main() {
    mediump vec4 sum = texture(_MainTex, xlv_TEXCOORD0) + texture(_MainTex, xlv_TEXCOORD1) +
                       texture(_MainTex, xlv_TEXCOORD2) + texture(_MainTex, xlv_TEXCOORD3);
    fragColor = sum * 0.25;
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
