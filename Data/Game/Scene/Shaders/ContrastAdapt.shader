// The contrast stretch's adaptation: the previous range (the source, red darkest and green
// brightest) moved _AdaptParams.x of the way towards the image's range in _CurTex, the darkest point kept
// at or below _AdaptParams.y and the brightest at or above _AdaptParams.z, so dim images are not
// stretched without bound.
Shader "Game/Scene/Contrast Adapt" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _CurTex ("Current Range", 2D) = "black" {}
    _AdaptParams ("Speed, Low and High Limits", Vector) = (0.02, 0.2, 0.6, 0)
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
                Vector 4 [_AdaptParams]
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
uniform lowp sampler2D _CurTex;
uniform highp vec4 _AdaptParams;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 previous = texture(_MainTex, vec2(0.5, 0.5)).rg;
    highp vec2 current = texture(_CurTex, vec2(0.5, 0.5)).rg;
    highp vec2 target = vec2(min(current.r, _AdaptParams.y), max(current.g, _AdaptParams.z));
    fragColor = vec4(mix(previous, target, _AdaptParams.x), 0.0, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CurTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
