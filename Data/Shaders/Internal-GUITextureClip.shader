// The immediate-mode GUI's textured rectangles: the texture times the vertex colour and "_Color",
// its alpha masked by the clip texture at the position "_GUIClipTextureMatrix" gives, so nothing
// shows outside the current GUI clip rectangle.
Shader "Hidden/Internal-GUITextureClip" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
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
                Matrix 4 [glstate_matrix_modelview0]
                Matrix 8 [_GUIClipTextureMatrix]
                Vector 12 [_Color]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _GUIClipTextureMatrix;
uniform lowp vec4 _Color;
out lowp vec4 xlv_COLOR;
out mediump vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _Color;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
in lowp vec4 xlv_COLOR;
in mediump vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out lowp vec4 fragColor;
void main() {
    lowp vec4 color = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    fragColor = vec4(color.rgb, color.a * texture(_GUIClipTexture, xlv_TEXCOORD1).a);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [glstate_matrix_modelview0]
                Matrix 8 [_GUIClipTextureMatrix]
                Vector 12 [_Color]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _GUIClipTextureMatrix;
uniform lowp vec4 _Color;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _Color;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying highp vec2 xlv_TEXCOORD1;
void main() {
    lowp vec4 color = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    gl_FragColor = vec4(color.rgb, color.a * texture2D(_GUIClipTexture, xlv_TEXCOORD1).a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_GUIClipTexture] 2D 1
"!!GLES3"
            }
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_GUIClipTexture] 2D 1
"!!GLES"
            }
        }
    }
}
Fallback Off
}
