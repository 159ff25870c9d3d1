// Copies "_MainTex" onto the target unchanged: a full-screen quad whatever the depth holds, no
// blending, no depth writes.
Shader "Hidden/BlitCopy" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "ForceNoShadowCasting"="True" "IgnoreProjector"="True" }
    Pass {
        ZTest Always Cull Off ZWrite Off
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
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() { fragColor = texture(_MainTex, xlv_TEXCOORD0); }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0); }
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
