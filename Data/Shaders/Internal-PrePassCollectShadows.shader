// Collects a directional light's shadow into a screen-sized texture: each pixel's view depth and
// camera ray (the normal) give its world position, which is looked up in the shadow map. The
// second subshader filters the map with 5 x 5 comparisons for soft shadows.
Shader "Hidden/Internal-PrePassCollectShadows" {
Properties {
    _ShadowMapTexture ("Shadow map", 2D) = "white" {}
}
SubShader {
    Tags { "ShadowmapFilter"="HardShadow" }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_CameraToWorld]
                Matrix 8 [_World2Shadow]
                Vector 12 [_ZBufferParams]
                Vector 13 [_LightShadowData]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightShadowData;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec4 ShadowCoord() {
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_TEXCOORD1 * linear01;
    highp vec4 world = _CameraToWorld * vec4(view.xy, -view.z, 1.0);
    return _World2Shadow * world;
}
void main() {
    highp vec4 coord = ShadowCoord();
    lowp float lit = texture(_ShadowMapTexture, coord.xyz);
    fragColor = vec4(mix(_LightShadowData.x, 1.0, lit));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_ShadowMapTexture] 2D 1
"!!GLES3"
            }
        }
    }
}
SubShader {
    Tags { "ShadowmapFilter"="PCF_5x5" }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_CameraToWorld]
                Matrix 8 [_World2Shadow]
                Vector 12 [_ZBufferParams]
                Vector 13 [_LightShadowData]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightShadowData;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec4 ShadowCoord() {
    highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_TEXCOORD1 * linear01;
    highp vec4 world = _CameraToWorld * vec4(view.xy, -view.z, 1.0);
    return _World2Shadow * world;
}
void main() {
    highp vec4 coord = ShadowCoord();
    highp vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    lowp float lit = 0.0;
    for (int y = -2; y <= 2; ++y) {
        for (int x = -2; x <= 2; ++x) {
            lit += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
        }
    }
    fragColor = vec4(mix(_LightShadowData.x, 1.0, lit / 25.0));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_ShadowMapTexture] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
