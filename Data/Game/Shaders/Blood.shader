// The full-screen blood overlay: the main texture shown only where the mask texture is opaque, blended
// by the product of both alphas.
Shader "Game/Blood" {
Properties {
    _MainTex ("Blood Texture", 2D) = "white" {}
    _MaskTex ("Mask Texture", 2D) = "white" {}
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
uniform sampler2D _MaskTex;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 blood = texture(_MainTex, xlv_TEXCOORD0);
    fragColor = vec4(blood.rgb, blood.a * texture(_MaskTex, xlv_TEXCOORD0).a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_MaskTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
