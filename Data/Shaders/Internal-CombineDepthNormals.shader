// Combines the light pre-pass's depth and normals into the camera's depth-normals texture: the
// normals texture holds world-space normals as 0.5 n + 0.5, which become view-space normals in red
// and green (stereographic projection), and the depth buffer's value becomes the linear depth over
// the far distance in blue and alpha (two 8-bit halves), as the depth-normals pass writes them.
Shader "Hidden/Internal-CombineDepthNormals" {
Properties {
    _MainTex ("Unused", 2D) = "white" {}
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
                Matrix 4 [_WorldToCamera]
                Vector 8 [_ZBufferParams]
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
uniform highp sampler2D _CameraNormalsTexture;
uniform highp mat4 _WorldToCamera;
uniform highp vec4 _ZBufferParams;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 world = texture(_CameraNormalsTexture, xlv_TEXCOORD0).xyz * 2.0 - 1.0;
    highp vec3 n = normalize((_WorldToCamera * vec4(world, 0.0)).xyz);
    highp float scale = 1.7777;
    highp vec2 encoded = n.xy / (n.z + 1.0);
    encoded = encoded / scale * 0.5 + 0.5;
    highp vec2 halves = fract(vec2(1.0, 255.0) * clamp(linear01, 0.0, 0.999));
    halves.x -= halves.y / 255.0;
    fragColor = vec4(encoded, halves);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
