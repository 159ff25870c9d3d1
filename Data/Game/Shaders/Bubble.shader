// A bubble's refraction: the scene behind the bubbles (the global _SceneTex, screen-sized) seen
// through the bubble's normal map, bent by the bubble's size relative to the screen (_RelativeSize).
// The scene behind is no property: a material's slot for it, even unset, would stand for its default
// texture and hide the global one.
Shader "Game/Bubble" {
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _UStart ("Window U Start", Float) = 0
    _VStart ("Window V Start", Float) = 0
    _UWidth ("Window U Width", Float) = 1
    _VWidth ("Window V Width", Float) = 1
    _UFlip ("Flip U", Float) = 0
    _VFlip ("Flip V", Float) = 0
    _Corners ("Sprite Corners", Vector) = (0, 0, 1, 1)
    _RelativeSize ("Relative Size", Vector) = (0, 0, 0, 0)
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
                Vector 11 [_RelativeSize]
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
uniform sampler2D _SceneTex;
uniform highp vec4 _RelativeSize;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 span = _Corners.zw - _Corners.xy;
    highp vec2 t = xlv_TEXCOORD0;
    if (span.x != 0.0 && span.y != 0.0) {
        t = (xlv_TEXCOORD0 - _Corners.xy) / span;
    }
    if (_UFlip > 0.5) {
        t.x = 1.0 - t.x;
    }
    if (_VFlip > 0.5) {
        t.y = 1.0 - t.y;
    }
    lowp vec4 texel = texture(_MainTex, vec2(_UStart, _VStart) + t * vec2(_UWidth, _VWidth));
    highp vec2 screen = gl_FragCoord.xy / vec2(textureSize(_SceneTex, 0));
    highp vec2 bend = (texel.rg - vec2(0.5)) * _RelativeSize.xy;
    fragColor = vec4(texture(_SceneTex, screen + bend).rgb, texel.a) * xlv_COLOR;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_SceneTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
