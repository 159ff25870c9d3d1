// The contrast stretch's last step: the image's colours stretched from the adapted range in
// _AdaptTex (red darkest, green brightest) to the full range.
Shader "Game/Scene/Contrast Apply" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _AdaptTex ("Adapted Range", 2D) = "black" {}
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
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AdaptTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 col = texture(_MainTex, xlv_TEXCOORD0);
    highp vec2 range = texture(_AdaptTex, vec2(0.5, 0.5)).rg;
    highp float width = max(range.g - range.r, 0.01);
    fragColor = vec4(clamp((col.rgb - range.r) / width, 0.0, 1.0), col.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_AdaptTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
