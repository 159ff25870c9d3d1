// The light pre-pass lighting shader: each light is drawn over the pixels it may reach, which read
// the depth and normals of the base pass, rebuild their world position from the view ray and add
// the light's diffuse term. Pass 0 writes a low-range light buffer that starts white and multiplies
// in 2^-light (the final pass reads -log2 of it); pass 1 adds the light for high range. Point and
// spot lights fade by the built-in attenuation texture over their range; spot lights are also
// multiplied by their cookie projected through the light matrix, and a spot light's shadow map,
// when it has one, darkens the shadowed pixels down to the shadow strength.
Shader "Hidden/Internal-PrePassLighting" {
Properties {
    _LightTexture0 ("Cookie", 2D) = "white" {}
    _LightTextureB0 ("Attenuation", 2D) = "white" {}
    _ShadowMapTexture ("Shadow map", 2D) = "white" {}
}
SubShader {
    Pass {
        ZWrite Off
        Blend DstColor Zero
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    // The light buffer starts white and each light multiplies in 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    // The light matrix's w is minus the depth along the light, so only w < 0 lies in front of it.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    // The light buffer starts white and each light multiplies in 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" }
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    // The light matrix's w is minus the depth along the light, so only w < 0 lies in front of it.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
    highp vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);
    attenuation *= mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, shadowCoord));
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    // The light buffer starts white and each light multiplies in 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    // The light buffer starts white and each light multiplies in 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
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
                SetTexture 3 [_LightTexture0] 2D 3
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "SPOT" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_LightTexture0] 2D 3
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_LightTexture0] 2D 3
                SetTexture 4 [_ShadowMapTexture] 2D 4
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "DIRECTIONAL" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_LightTexture0] 2D 3
"!!GLES3"
            }
        }
    }
    Pass {
        ZWrite Off
        Blend One One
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(light, 1.0);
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    // The light matrix's w is minus the depth along the light, so only w < 0 lies in front of it.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(light, 1.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" }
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    // The light matrix's w is minus the depth along the light, so only w < 0 lies in front of it.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
    highp vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);
    attenuation *= mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, shadowCoord));
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(light, 1.0);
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
                Matrix 19 [_LightMatrix0]
                Matrix 23 [_World2Shadow]
                Vector 27 [_LightShadowData]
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
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2D _LightTexture0;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _LightShadowData;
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
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(light, 1.0);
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
                SetTexture 3 [_LightTexture0] 2D 3
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "SPOT" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_LightTexture0] 2D 3
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_LightTexture0] 2D 3
                SetTexture 4 [_ShadowMapTexture] 2D 4
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "DIRECTIONAL" }
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_CameraNormalsTexture] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_LightTexture0] 2D 3
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
