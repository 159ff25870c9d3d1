// The crease shading's depth image: the camera's linear 0..1 depth in every channel.
Shader "Game/Scene/Crease Depth Fetch" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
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
                Vector 4 [_ZBufferParams]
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
void main() {
    fragColor = vec4(Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthTexture] 2D 0
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
