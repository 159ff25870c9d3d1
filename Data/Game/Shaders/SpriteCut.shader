// A sprite that sinks out of sight: the game's sprite with the lowest part of its own picture not
// drawn, _CutBelow of its height (0 draws it whole, 1 nothing). The cut follows the sprite's own
// coordinates, so it holds wherever the sprite stands or turns: a button's cap pressed into its
// housing sets it to the depth it has sunk.
Shader "Game/Sprite Cut" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _UStart ("Window U Start", Float) = 0
    _VStart ("Window V Start", Float) = 0
    _UWidth ("Window U Width", Float) = 1
    _VWidth ("Window V Width", Float) = 1
    _UFlip ("Flip U", Float) = 0
    _VFlip ("Flip V", Float) = 0
    _Corners ("Sprite Corners", Vector) = (0, 0, 1, 1)
    _CutBelow ("Cut Below", Float) = 0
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
                Float 4 [_UStart]
                Float 5 [_VStart]
                Float 6 [_UWidth]
                Float 7 [_VWidth]
                Float 8 [_UFlip]
                Float 9 [_VFlip]
                Vector 10 [_Corners]
                Float 11 [_CutBelow]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp float _UStart;
uniform highp float _VStart;
uniform highp float _UWidth;
uniform highp float _VWidth;
uniform highp float _UFlip;
uniform highp float _VFlip;
uniform highp vec4 _Corners;
uniform highp float _CutBelow;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 span = _Corners.zw - _Corners.xy;
    highp vec2 t = xlv_TEXCOORD0;
    if (span.x != 0.0 && span.y != 0.0) {
        t = (xlv_TEXCOORD0 - _Corners.xy) / span;
    }
    if (t.y < _CutBelow) {
        discard;
    }
    if (_UFlip > 0.5) {
        t.x = 1.0 - t.x;
    }
    if (_VFlip > 0.5) {
        t.y = 1.0 - t.y;
    }
    lowp vec4 texel = texture(_MainTex, vec2(_UStart, _VStart) + t * vec2(_UWidth, _VWidth));
    fragColor = texel * xlv_COLOR;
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
