// The game's text: the glyph atlas's alpha times the vertex colour, blended by that alpha over what is behind, with no depth writes and both faces drawn.
Shader "Game/Font" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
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
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() { fragColor = vec4(xlv_COLOR.rgb, xlv_COLOR.a * texture(_MainTex, xlv_TEXCOORD0).a); }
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
