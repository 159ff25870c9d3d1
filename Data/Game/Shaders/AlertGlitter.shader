// The special-level alert's sparks: each particle a soft round dot of its vertex colour, added to
// what is behind it so that overlapping sparks glitter brighter.
Shader "Game/Alert Glitter" {
Properties {
    _TintColor ("Tint", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        Blend SrcAlpha One
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_TintColor]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _TintColor;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _TintColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    mediump float d = length(xlv_TEXCOORD0 * 2.0 - vec2(1.0));
    fragColor = vec4(xlv_COLOR.rgb, xlv_COLOR.a * clamp(1.0 - d, 0.0, 1.0));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
