// The heat over fires: the rendered image read through a small ripple whose wavelength follows the
// tiling and whose reach is a couple of screen pixels.
Shader "Game/Heat Distortion" {
Properties {
    _MainTex ("Scene", 2D) = "white" {}
    _ScreenWidth ("Screen Width", Float) = 1280
    _ScreenHeight ("Screen Height", Float) = 720
    _Tiling ("Tiling", Float) = 32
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
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp float _ScreenWidth;
uniform highp float _ScreenHeight;
uniform highp float _Tiling;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 reach = vec2(2.0 / max(_ScreenWidth, 1.0), 2.0 / max(_ScreenHeight, 1.0));
    highp vec2 ripple = vec2(sin(xlv_TEXCOORD0.y * _Tiling), cos(xlv_TEXCOORD0.x * _Tiling));
    fragColor = texture(_MainTex, xlv_TEXCOORD0 + ripple * reach);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                Float 0 [_ScreenWidth]
                Float 1 [_ScreenHeight]
                Float 2 [_Tiling]
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
