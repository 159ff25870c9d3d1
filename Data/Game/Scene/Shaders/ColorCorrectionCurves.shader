// Colour-correction curves by depth: each channel through its row of _RgbTex for near pixels and of
// _RgbDepthTex for far ones, blended by _ZCurve read at the pixel's 0 ... 1 depth from the camera's
// depth texture, then mixed with its luminance by _Saturation.
Shader "Game/Scene/Color Correction Curves" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _RgbTex ("Channel Curves", 2D) = "white" {}
    _RgbDepthTex ("Far Channel Curves", 2D) = "white" {}
    _ZCurve ("Depth Blend", 2D) = "black" {}
    _Saturation ("Saturation", Float) = 1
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
                Float 4 [_Saturation]
                Vector 5 [_ZBufferParams]
                Vector 6 [vorla_OrthoParams]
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
uniform lowp sampler2D _RgbTex;
uniform lowp sampler2D _RgbDepthTex;
uniform lowp sampler2D _ZCurve;
uniform highp sampler2D _CameraDepthTexture;
uniform highp float _Saturation;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 vorla_OrthoParams;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
// Each channel through its row of a 256 x 4 lookup, read at the centre of texel round(v * 255).
highp vec3 Lookup(lowp sampler2D table, highp vec3 c) {
    highp vec3 u = (clamp(c, 0.0, 1.0) * 255.0 + 0.5) / 256.0;
    return vec3(texture(table, vec2(u.r, 0.125)).x, texture(table, vec2(u.g, 0.375)).x, texture(table, vec2(u.b, 0.625)).x);
}
highp vec3 Saturate(highp vec3 c) {
    return mix(vec3(dot(c, vec3(0.22, 0.707, 0.071))), c, _Saturation);
}
void main() {
    lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp float d = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
    // An orthographic camera's depth is already linear.
    highp float depth01 = vorla_OrthoParams.w > 0.5 ? d : 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
    highp float far = texture(_ZCurve, vec2((clamp(depth01, 0.0, 1.0) * 255.0 + 0.5) / 256.0, 0.5)).x;
    highp vec3 mapped = mix(Lookup(_RgbTex, c.rgb), Lookup(_RgbDepthTex, c.rgb), far);
    fragColor = vec4(Saturate(mapped), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_RgbTex] 2D 1
                SetTexture 2 [_RgbDepthTex] 2D 2
                SetTexture 3 [_ZCurve] 2D 3
                SetTexture 4 [_CameraDepthTexture] 2D 4
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
