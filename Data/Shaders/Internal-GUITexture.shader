// The GUI texture elements' shader: "_MainTex" times twice the vertex colour, so the elements' reset
// colour (0.5, 0.5, 0.5, 0.5) shows the texture as it is; alpha-blended over what is behind, without
// depth test or writes. The vertices come in pixels under a pixel-correct orthographic projection;
// "_MainTex_ST" narrows the coordinates to the image part of a padded texture.
Shader "Hidden/Internal-GUITexture" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Overlay" "IgnoreProjector"="True" "RenderType"="Overlay" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest Always
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() { fragColor = 2.0 * xlv_COLOR * texture(_MainTex, xlv_TEXCOORD0); }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_FragColor = 2.0 * xlv_COLOR * texture2D(_MainTex, xlv_TEXCOORD0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D 0
"!!GLES"
            }
        }
    }
}
Fallback Off
}
