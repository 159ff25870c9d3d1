// The engine's sprite shader: the sprite's texture times its vertex colour times a tint, blended
// over what is behind by its alpha, with no depth writes and both faces drawn.
Shader "Sprites/Default" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_Color]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _Color;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() { fragColor = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_Color]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _Color;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }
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
