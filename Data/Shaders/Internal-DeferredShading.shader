// The deferred shading lighting shader. Pass 0 draws one light from the G-buffer: the depth gives
// each pixel's world position along the view ray, target 0 its albedo and target 2 its normal,
// and the light's diffuse term is blended by "_SrcBlend" and "_DstBlend": added in high range,
// multiplied in as 2^-light in low range. Pass 1 copies the low-range lighting buffer (-log2 of
// it) onto the camera's target where something was drawn ("_StencilNonBackground").
Shader "Hidden/Internal-DeferredShading" {
Properties {
    _LightTexture0 ("Cookie", 2D) = "white" {}
    _LightTextureB0 ("Attenuation", 2D) = "white" {}
    _SrcBlend ("Source blend", Float) = 1
    _DstBlend ("Destination blend", Float) = 1
}
SubShader {
    Pass {
        ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" {
            SubProgram "gles3" { Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [glstate_matrix_modelview0]
                Matrix 8 [_CameraToWorld]
                Vector 12 [_ZBufferParams]
                Vector 13 [_ProjectionParams]
                Vector 14 [_ScreenParams]
                Vector 15 [_LightPos]
                Vector 16 [_LightDir]
                Vector 17 [_LightColor]
                Float 18 [_LightAsQuad]
                Float 19 [_SrcBlend]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The view ray with z along the view direction: the quad's normals carry it, a volume's
    // view-space position (z pointing backwards) gives it.
    xlv_TEXCOORD0 = mix((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0), _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp float _SrcBlend;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
in highp vec3 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_TEXCOORD0 * (_ProjectionParams.z / xlv_TEXCOORD0.z) * linear01;
    highp vec3 world = (_CameraToWorld * vec4(view, 1.0)).xyz;
    highp vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 offset = _LightPos.xyz - world;
    highp float range01 = dot(offset, offset) * _LightPos.w;
    highp vec4 falloff = texture(_LightTextureB0, vec2(range01, 0.5));
    // The attenuation texture has one channel: red in its 16-bit form (alpha reads 1), alpha in its
    // 8-bit form (red reads 0); a texel of red 0 and alpha 1 is the 16-bit edge or the 8-bit centre.
    highp float attenuation = falloff.r > 0.0 ? falloff.r : (falloff.a < 1.0 || range01 < 0.5 ? falloff.a : 0.0);
    attenuation = range01 < 1.0 ? attenuation : 0.0;
    highp vec3 toLight = normalize(offset);
    highp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    highp vec3 light = albedo * _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    // Added as it is in high range (One, One); multiplied in as 2^-light in low range (DstColor, Zero).
    fragColor = _SrcBlend > 1.5 ? vec4(exp2(-light), 1.0) : vec4(light, 1.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "SPOT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [glstate_matrix_modelview0]
                Matrix 8 [_CameraToWorld]
                Vector 12 [_ZBufferParams]
                Vector 13 [_ProjectionParams]
                Vector 14 [_ScreenParams]
                Vector 15 [_LightPos]
                Vector 16 [_LightDir]
                Vector 17 [_LightColor]
                Float 18 [_LightAsQuad]
                Float 19 [_SrcBlend]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The view ray with z along the view direction: the quad's normals carry it, a volume's
    // view-space position (z pointing backwards) gives it.
    xlv_TEXCOORD0 = mix((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0), _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp float _SrcBlend;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
in highp vec3 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_TEXCOORD0 * (_ProjectionParams.z / xlv_TEXCOORD0.z) * linear01;
    highp vec3 world = (_CameraToWorld * vec4(view, 1.0)).xyz;
    highp vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp vec3 offset = _LightPos.xyz - world;
    highp float range01 = dot(offset, offset) * _LightPos.w;
    highp vec4 falloff = texture(_LightTextureB0, vec2(range01, 0.5));
    // The attenuation texture has one channel: red in its 16-bit form (alpha reads 1), alpha in its
    // 8-bit form (red reads 0); a texel of red 0 and alpha 1 is the 16-bit edge or the 8-bit centre.
    highp float attenuation = falloff.r > 0.0 ? falloff.r : (falloff.a < 1.0 || range01 < 0.5 ? falloff.a : 0.0);
    attenuation = range01 < 1.0 ? attenuation : 0.0;
    highp vec3 toLight = normalize(offset);
    highp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    highp vec3 light = albedo * _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    // Added as it is in high range (One, One); multiplied in as 2^-light in low range (DstColor, Zero).
    fragColor = _SrcBlend > 1.5 ? vec4(exp2(-light), 1.0) : vec4(light, 1.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [glstate_matrix_modelview0]
                Matrix 8 [_CameraToWorld]
                Vector 12 [_ZBufferParams]
                Vector 13 [_ProjectionParams]
                Vector 14 [_ScreenParams]
                Vector 15 [_LightPos]
                Vector 16 [_LightDir]
                Vector 17 [_LightColor]
                Float 18 [_LightAsQuad]
                Float 19 [_SrcBlend]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The view ray with z along the view direction: the quad's normals carry it, a volume's
    // view-space position (z pointing backwards) gives it.
    xlv_TEXCOORD0 = mix((glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0), _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp float _SrcBlend;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
in highp vec3 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).x;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 view = xlv_TEXCOORD0 * (_ProjectionParams.z / xlv_TEXCOORD0.z) * linear01;
    highp vec3 world = (_CameraToWorld * vec4(view, 1.0)).xyz;
    highp vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp float attenuation = 1.0;
    highp vec3 toLight = -_LightDir.xyz;
    highp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    highp vec3 light = albedo * _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    // Added as it is in high range (One, One); multiplied in as 2^-light in low range (DstColor, Zero).
    fragColor = _SrcBlend > 1.5 ? vec4(exp2(-light), 1.0) : vec4(light, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { Keywords { "POINT" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_CameraGBufferTexture0] 2D 3
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "SPOT" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_CameraGBufferTexture0] 2D 3
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "DIRECTIONAL" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_CameraGBufferTexture0] 2D 3
"!!GLES3"
            }
        }
    }
    Pass {
        ZTest Always Cull Off ZWrite Off
        Stencil { Ref [_StencilNonBackground] ReadMask [_StencilNonBackground] Comp Equal }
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
uniform highp sampler2D _LightBuffer;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() { fragColor = vec4(-log2(texture(_LightBuffer, xlv_TEXCOORD0).rgb), 1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_LightBuffer] 2D 0
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
