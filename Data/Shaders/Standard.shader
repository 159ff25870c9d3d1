// The engine's diffuse lit shader: the colour times the main texture, lit by the lights of the
// light pre-pass or by the forward loop's lights. The base pass writes the world normal for the
// lights to read, the final pass multiplies the albedo by the light buffer (2^-light in low range,
// the light itself in high range), and the caster pass writes depth into shadow maps. On the forward
// path the base pass takes the main directional light, the ambient probe and, under VERTEXLIGHT_ON,
// the four vertex lights; the additive pass adds one per-pixel light at a time, falling off over a
// point or spot light's range through the attenuation texture, cut by a cookie and, for a shadowed
// spot, by its shadow map. The vertex pass lights each vertex by the fixed-function lights for the
// vertex-lit loop. With a real-time lightmap (DYNAMICLIGHTMAP_ON) the forward base and final passes
// add its RGBM-decoded light times the albedo. The meta pass draws the albedo or the emission at the
// object's lightmap coordinates for the GI runtime.
Shader "Standard" {
Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
    _MainTex ("Albedo", 2D) = "white" {}
    _EmissionColor ("Emission", Color) = (0, 0, 0, 1)
}
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Name "PREPASS"
        Tags { "LightMode"="PrePassBase" }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() { fragColor = vec4(normalize(xlv_TEXCOORD0) * 0.5 + 0.5, 0.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        Name "PREPASS"
        Tags { "LightMode"="PrePassFinal" }
        ZWrite Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                Vector 5 [_Color]
                Vector 6 [_ScreenParams]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform lowp vec4 _Color;
uniform highp vec4 _ScreenParams;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 light = -log2(texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "VORLA_HDR_ON" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                Vector 5 [_Color]
                Vector 6 [_ScreenParams]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform lowp vec4 _Color;
uniform highp vec4 _ScreenParams;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "DYNAMICLIGHTMAP_ON" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                Vector 5 [_Color]
                Vector 6 [_ScreenParams]
                Vector 7 [vorla_DynamicLightmapST]
                Vector 8 [vorla_DynamicLightmap_HDR]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vorla_DynamicLightmapST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform sampler2D vorla_DynamicLightmap;
uniform lowp vec4 _Color;
uniform highp vec4 _ScreenParams;
uniform highp vec4 vorla_DynamicLightmap_HDR;
in mediump vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 light = -log2(texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb);
    highp vec4 gi = texture(vorla_DynamicLightmap, xlv_TEXCOORD1);
    light += pow(vorla_DynamicLightmap_HDR.x * gi.a * gi.rgb, vec3(vorla_DynamicLightmap_HDR.y));
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "VORLA_HDR_ON" "DYNAMICLIGHTMAP_ON" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                Vector 5 [_Color]
                Vector 6 [_ScreenParams]
                Vector 7 [vorla_DynamicLightmapST]
                Vector 8 [vorla_DynamicLightmap_HDR]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vorla_DynamicLightmapST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform sampler2D vorla_DynamicLightmap;
uniform lowp vec4 _Color;
uniform highp vec4 _ScreenParams;
uniform highp vec4 vorla_DynamicLightmap_HDR;
in mediump vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
    highp vec4 gi = texture(vorla_DynamicLightmap, xlv_TEXCOORD1);
    light += pow(vorla_DynamicLightmap_HDR.x * gi.a * gi.rgb, vec3(vorla_DynamicLightmap_HDR.y));
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightBuffer] 2D 1
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "VORLA_HDR_ON" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightBuffer] 2D 1
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "DYNAMICLIGHTMAP_ON" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightBuffer] 2D 1
                SetTexture 2 [vorla_DynamicLightmap] 2D 2
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "VORLA_HDR_ON" "DYNAMICLIGHTMAP_ON" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightBuffer] 2D 1
                SetTexture 2 [vorla_DynamicLightmap] 2D 2
"!!GLES3"
            }
        }
    }
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode"="ShadowCaster" }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() { fragColor = vec4(0.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
"!!GLES3"
            }
        }
    }
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_MainTex_ST]
                Vector 9 [_Color]
                Vector 10 [_WorldSpaceLightPos0]
                Vector 11 [_LightColor0]
                Vector 12 [vorla_SHAr]
                Vector 13 [vorla_SHAg]
                Vector 14 [vorla_SHAb]
                Vector 15 [vorla_DynamicLightmapST]
                Vector 16 [vorla_DynamicLightmap_HDR]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vorla_DynamicLightmapST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = _glesMultiTexCoord1.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D vorla_DynamicLightmap;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
uniform highp vec4 vorla_DynamicLightmap_HDR;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec4 n = vec4(normalize(xlv_TEXCOORD1), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    light += max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "DYNAMICLIGHTMAP_ON" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_MainTex_ST]
                Vector 9 [_Color]
                Vector 10 [_WorldSpaceLightPos0]
                Vector 11 [_LightColor0]
                Vector 12 [vorla_SHAr]
                Vector 13 [vorla_SHAg]
                Vector 14 [vorla_SHAb]
                Vector 15 [vorla_DynamicLightmapST]
                Vector 16 [vorla_DynamicLightmap_HDR]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vorla_DynamicLightmapST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = _glesMultiTexCoord1.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D vorla_DynamicLightmap;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
uniform highp vec4 vorla_DynamicLightmap_HDR;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec4 n = vec4(normalize(xlv_TEXCOORD1), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    light += max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
    highp vec4 gi = texture(vorla_DynamicLightmap, xlv_TEXCOORD2);
    light += pow(vorla_DynamicLightmap_HDR.x * gi.a * gi.rgb, vec3(vorla_DynamicLightmap_HDR.y));
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "VERTEXLIGHT_ON" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_MainTex_ST]
                Vector 9 [_Color]
                Vector 10 [_WorldSpaceLightPos0]
                Vector 11 [_LightColor0]
                Vector 12 [vorla_SHAr]
                Vector 13 [vorla_SHAg]
                Vector 14 [vorla_SHAb]
                Vector 15 [vorla_DynamicLightmapST]
                Vector 16 [vorla_DynamicLightmap_HDR]
                Vector 17 [vorla_4LightPosX0]
                Vector 18 [vorla_4LightPosY0]
                Vector 19 [vorla_4LightPosZ0]
                Vector 20 [vorla_4LightAtten0]
                Vector 21 [vorla_LightColor0]
                Vector 22 [vorla_LightColor1]
                Vector 23 [vorla_LightColor2]
                Vector 24 [vorla_LightColor3]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vorla_DynamicLightmapST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
out highp vec3 xlv_TEXCOORD3;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = _glesMultiTexCoord1.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
    xlv_TEXCOORD3 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D vorla_DynamicLightmap;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
uniform highp vec4 vorla_DynamicLightmap_HDR;
uniform highp vec4 vorla_4LightPosX0;
uniform highp vec4 vorla_4LightPosY0;
uniform highp vec4 vorla_4LightPosZ0;
uniform highp vec4 vorla_4LightAtten0;
uniform highp vec4 vorla_LightColor0;
uniform highp vec4 vorla_LightColor1;
uniform highp vec4 vorla_LightColor2;
uniform highp vec4 vorla_LightColor3;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
in highp vec3 xlv_TEXCOORD3;
out lowp vec4 fragColor;
// The four vertex lights, weighed at the pixel so that a large, coarse mesh shows their falloff.
highp vec3 FourLights(highp vec3 world, highp vec3 normal) {
    highp vec4 dx = vorla_4LightPosX0 - world.x;
    highp vec4 dy = vorla_4LightPosY0 - world.y;
    highp vec4 dz = vorla_4LightPosZ0 - world.z;
    highp vec4 lengthSq = max(dx * dx + dy * dy + dz * dz, vec4(0.000001));
    highp vec4 facing = max(vec4(0.0), (dx * normal.x + dy * normal.y + dz * normal.z) * inversesqrt(lengthSq));
    highp vec4 diffuse = facing / (1.0 + lengthSq * vorla_4LightAtten0);
    return vorla_LightColor0.rgb * diffuse.x + vorla_LightColor1.rgb * diffuse.y + vorla_LightColor2.rgb * diffuse.z +
           vorla_LightColor3.rgb * diffuse.w;
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec4 n = vec4(normalize(xlv_TEXCOORD1), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    light += max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
    light += FourLights(xlv_TEXCOORD3, n.xyz);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "VERTEXLIGHT_ON" "DYNAMICLIGHTMAP_ON" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_MainTex_ST]
                Vector 9 [_Color]
                Vector 10 [_WorldSpaceLightPos0]
                Vector 11 [_LightColor0]
                Vector 12 [vorla_SHAr]
                Vector 13 [vorla_SHAg]
                Vector 14 [vorla_SHAb]
                Vector 15 [vorla_DynamicLightmapST]
                Vector 16 [vorla_DynamicLightmap_HDR]
                Vector 17 [vorla_4LightPosX0]
                Vector 18 [vorla_4LightPosY0]
                Vector 19 [vorla_4LightPosZ0]
                Vector 20 [vorla_4LightAtten0]
                Vector 21 [vorla_LightColor0]
                Vector 22 [vorla_LightColor1]
                Vector 23 [vorla_LightColor2]
                Vector 24 [vorla_LightColor3]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vorla_DynamicLightmapST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec2 xlv_TEXCOORD2;
out highp vec3 xlv_TEXCOORD3;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = _glesMultiTexCoord1.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
    xlv_TEXCOORD3 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D vorla_DynamicLightmap;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
uniform highp vec4 vorla_DynamicLightmap_HDR;
uniform highp vec4 vorla_4LightPosX0;
uniform highp vec4 vorla_4LightPosY0;
uniform highp vec4 vorla_4LightPosZ0;
uniform highp vec4 vorla_4LightAtten0;
uniform highp vec4 vorla_LightColor0;
uniform highp vec4 vorla_LightColor1;
uniform highp vec4 vorla_LightColor2;
uniform highp vec4 vorla_LightColor3;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec2 xlv_TEXCOORD2;
in highp vec3 xlv_TEXCOORD3;
out lowp vec4 fragColor;
// The four vertex lights, weighed at the pixel so that a large, coarse mesh shows their falloff.
highp vec3 FourLights(highp vec3 world, highp vec3 normal) {
    highp vec4 dx = vorla_4LightPosX0 - world.x;
    highp vec4 dy = vorla_4LightPosY0 - world.y;
    highp vec4 dz = vorla_4LightPosZ0 - world.z;
    highp vec4 lengthSq = max(dx * dx + dy * dy + dz * dz, vec4(0.000001));
    highp vec4 facing = max(vec4(0.0), (dx * normal.x + dy * normal.y + dz * normal.z) * inversesqrt(lengthSq));
    highp vec4 diffuse = facing / (1.0 + lengthSq * vorla_4LightAtten0);
    return vorla_LightColor0.rgb * diffuse.x + vorla_LightColor1.rgb * diffuse.y + vorla_LightColor2.rgb * diffuse.z +
           vorla_LightColor3.rgb * diffuse.w;
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec4 n = vec4(normalize(xlv_TEXCOORD1), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    light += max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
    light += FourLights(xlv_TEXCOORD3, n.xyz);
    highp vec4 gi = texture(vorla_DynamicLightmap, xlv_TEXCOORD2);
    light += pow(vorla_DynamicLightmap_HDR.x * gi.a * gi.rgb, vec3(vorla_DynamicLightmap_HDR.y));
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "DYNAMICLIGHTMAP_ON" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [vorla_DynamicLightmap] 2D 1
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "VERTEXLIGHT_ON" }
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "VERTEXLIGHT_ON" "DYNAMICLIGHTMAP_ON" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [vorla_DynamicLightmap] 2D 1
"!!GLES3"
            }
        }
    }
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardAdd" }
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles3" { Keywords { "DIRECTIONAL" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_LightMatrix0]
                Vector 12 [_MainTex_ST]
                Vector 13 [_Color]
                Vector 14 [_WorldSpaceLightPos0]
                Vector 15 [_LightColor0]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec3 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec3 xlv_TEXCOORD2;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(xlv_TEXCOORD1);
    highp vec3 world = xlv_TEXCOORD2;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz;
    highp float attenuation = 1.0;
    highp vec3 light = _LightColor0.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(albedo.rgb * light, 0.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "DIRECTIONAL_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_LightMatrix0]
                Vector 12 [_MainTex_ST]
                Vector 13 [_Color]
                Vector 14 [_WorldSpaceLightPos0]
                Vector 15 [_LightColor0]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec3 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightTexture0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec3 xlv_TEXCOORD2;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(xlv_TEXCOORD1);
    highp vec3 world = xlv_TEXCOORD2;
    highp vec3 toLight = _WorldSpaceLightPos0.xyz;
    highp float attenuation = texture(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;
    highp vec3 light = _LightColor0.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(albedo.rgb * light, 0.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "POINT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_LightMatrix0]
                Vector 12 [_MainTex_ST]
                Vector 13 [_Color]
                Vector 14 [_WorldSpaceLightPos0]
                Vector 15 [_LightColor0]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec3 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightTexture0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec3 xlv_TEXCOORD2;
out lowp vec4 fragColor;
// The attenuation texture has one channel: red in its 16-bit form (alpha reads 1), alpha in its 8-bit
// form (red reads 0); a texel of red 0 and alpha 1 is the 16-bit edge or the 8-bit centre.
highp float Falloff(highp sampler2D attenuation, highp float range01) {
    highp vec4 texel = texture(attenuation, vec2(range01, 0.5));
    highp float value = texel.r > 0.0 ? texel.r : (texel.a < 1.0 || range01 < 0.5 ? texel.a : 0.0);
    return range01 < 1.0 ? value : 0.0;
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(xlv_TEXCOORD1);
    highp vec3 world = xlv_TEXCOORD2;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world);
    // The light matrix divides by the range, so the squared length is the distance's share of it.
    highp vec4 lightCoord = _LightMatrix0 * vec4(world, 1.0);
    highp float range01 = dot(lightCoord.xyz, lightCoord.xyz);
    highp float attenuation = Falloff(_LightTexture0, range01);
    highp vec3 light = _LightColor0.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(albedo.rgb * light, 0.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "POINT_COOKIE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_LightMatrix0]
                Vector 12 [_MainTex_ST]
                Vector 13 [_Color]
                Vector 14 [_WorldSpaceLightPos0]
                Vector 15 [_LightColor0]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec3 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp samplerCube _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec3 xlv_TEXCOORD2;
out lowp vec4 fragColor;
// The attenuation texture has one channel: red in its 16-bit form (alpha reads 1), alpha in its 8-bit
// form (red reads 0); a texel of red 0 and alpha 1 is the 16-bit edge or the 8-bit centre.
highp float Falloff(highp sampler2D attenuation, highp float range01) {
    highp vec4 texel = texture(attenuation, vec2(range01, 0.5));
    highp float value = texel.r > 0.0 ? texel.r : (texel.a < 1.0 || range01 < 0.5 ? texel.a : 0.0);
    return range01 < 1.0 ? value : 0.0;
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(xlv_TEXCOORD1);
    highp vec3 world = xlv_TEXCOORD2;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world);
    // The light matrix divides by the range, so the squared length is the distance's share of it.
    highp vec4 lightCoord = _LightMatrix0 * vec4(world, 1.0);
    highp float range01 = dot(lightCoord.xyz, lightCoord.xyz);
    highp float attenuation = Falloff(_LightTextureB0, range01) * texture(_LightTexture0, lightCoord.xyz).a;
    highp vec3 light = _LightColor0.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(albedo.rgb * light, 0.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "SPOT" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_LightMatrix0]
                Vector 12 [_MainTex_ST]
                Vector 13 [_Color]
                Vector 14 [_WorldSpaceLightPos0]
                Vector 15 [_LightColor0]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec3 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec3 xlv_TEXCOORD2;
out lowp vec4 fragColor;
// The attenuation texture has one channel: red in its 16-bit form (alpha reads 1), alpha in its 8-bit
// form (red reads 0); a texel of red 0 and alpha 1 is the 16-bit edge or the 8-bit centre.
highp float Falloff(highp sampler2D attenuation, highp float range01) {
    highp vec4 texel = texture(attenuation, vec2(range01, 0.5));
    highp float value = texel.r > 0.0 ? texel.r : (texel.a < 1.0 || range01 < 0.5 ? texel.a : 0.0);
    return range01 < 1.0 ? value : 0.0;
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(xlv_TEXCOORD1);
    highp vec3 world = xlv_TEXCOORD2;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world);
    // The light matrix divides by the range, so the squared length is the distance's share of it.
    highp vec4 lightCoord = _LightMatrix0 * vec4(world, 1.0);
    highp float range01 = dot(lightCoord.xyz, lightCoord.xyz);
    highp float attenuation = Falloff(_LightTextureB0, range01);
    // Only w > 0 lies in front of the light; the cookie's square spans the cone's base.
    attenuation *= lightCoord.w > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
    highp vec3 light = _LightColor0.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(albedo.rgb * light, 0.0);
}
#endif
"
            }
            SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_LightMatrix0]
                Vector 12 [_MainTex_ST]
                Vector 13 [_Color]
                Vector 14 [_WorldSpaceLightPos0]
                Vector 15 [_LightColor0]
                Matrix 16 [_World2Shadow]
                Vector 20 [_LightShadowData]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
out highp vec3 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
in highp vec3 xlv_TEXCOORD2;
out lowp vec4 fragColor;
// The attenuation texture has one channel: red in its 16-bit form (alpha reads 1), alpha in its 8-bit
// form (red reads 0); a texel of red 0 and alpha 1 is the 16-bit edge or the 8-bit centre.
highp float Falloff(highp sampler2D attenuation, highp float range01) {
    highp vec4 texel = texture(attenuation, vec2(range01, 0.5));
    highp float value = texel.r > 0.0 ? texel.r : (texel.a < 1.0 || range01 < 0.5 ? texel.a : 0.0);
    return range01 < 1.0 ? value : 0.0;
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(xlv_TEXCOORD1);
    highp vec3 world = xlv_TEXCOORD2;
    highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world);
    // The light matrix divides by the range, so the squared length is the distance's share of it.
    highp vec4 lightCoord = _LightMatrix0 * vec4(world, 1.0);
    highp float range01 = dot(lightCoord.xyz, lightCoord.xyz);
    highp float attenuation = Falloff(_LightTextureB0, range01);
    // Only w > 0 lies in front of the light; the cookie's square spans the cone's base.
    attenuation *= lightCoord.w > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
    highp vec4 shadowCoord = _World2Shadow * vec4(world, 1.0);
    attenuation *= mix(_LightShadowData.x, 1.0, textureProj(_ShadowMapTexture, shadowCoord));
    highp vec3 light = _LightColor0.rgb * max(0.0, dot(normal, toLight)) * attenuation;
    fragColor = vec4(albedo.rgb * light, 0.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { Keywords { "DIRECTIONAL" }
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "DIRECTIONAL_COOKIE" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "POINT" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "POINT_COOKIE" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] CUBE 1
                SetTexture 2 [_LightTextureB0] 2D 2
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "SPOT" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
"!!GLES3"
            }
            SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" }
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_LightTexture0] 2D 1
                SetTexture 2 [_LightTextureB0] 2D 2
                SetTexture 3 [_ShadowMapTexture] 2D 3
"!!GLES3"
            }
        }
    }
    Pass {
        Name "VERTEX"
        Tags { "LightMode"="Vertex" }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [glstate_matrix_modelview0]
                Vector 8 [_MainTex_ST]
                Vector 9 [_Color]
                Vector 10 [glstate_lightmodel_ambient]
                Vector 11 [vorla_LightColor0]
                Vector 12 [vorla_LightColor1]
                Vector 13 [vorla_LightColor2]
                Vector 14 [vorla_LightColor3]
                Vector 15 [vorla_LightColor4]
                Vector 16 [vorla_LightColor5]
                Vector 17 [vorla_LightColor6]
                Vector 18 [vorla_LightColor7]
                Vector 19 [vorla_LightPosition0]
                Vector 20 [vorla_LightPosition1]
                Vector 21 [vorla_LightPosition2]
                Vector 22 [vorla_LightPosition3]
                Vector 23 [vorla_LightPosition4]
                Vector 24 [vorla_LightPosition5]
                Vector 25 [vorla_LightPosition6]
                Vector 26 [vorla_LightPosition7]
                Vector 27 [vorla_SpotDirection0]
                Vector 28 [vorla_SpotDirection1]
                Vector 29 [vorla_SpotDirection2]
                Vector 30 [vorla_SpotDirection3]
                Vector 31 [vorla_SpotDirection4]
                Vector 32 [vorla_SpotDirection5]
                Vector 33 [vorla_SpotDirection6]
                Vector 34 [vorla_SpotDirection7]
                Vector 35 [vorla_LightAtten0]
                Vector 36 [vorla_LightAtten1]
                Vector 37 [vorla_LightAtten2]
                Vector 38 [vorla_LightAtten3]
                Vector 39 [vorla_LightAtten4]
                Vector 40 [vorla_LightAtten5]
                Vector 41 [vorla_LightAtten6]
                Vector 42 [vorla_LightAtten7]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 glstate_lightmodel_ambient;
uniform highp vec4 vorla_LightColor0;
uniform highp vec4 vorla_LightColor1;
uniform highp vec4 vorla_LightColor2;
uniform highp vec4 vorla_LightColor3;
uniform highp vec4 vorla_LightColor4;
uniform highp vec4 vorla_LightColor5;
uniform highp vec4 vorla_LightColor6;
uniform highp vec4 vorla_LightColor7;
uniform highp vec4 vorla_LightPosition0;
uniform highp vec4 vorla_LightPosition1;
uniform highp vec4 vorla_LightPosition2;
uniform highp vec4 vorla_LightPosition3;
uniform highp vec4 vorla_LightPosition4;
uniform highp vec4 vorla_LightPosition5;
uniform highp vec4 vorla_LightPosition6;
uniform highp vec4 vorla_LightPosition7;
uniform highp vec4 vorla_SpotDirection0;
uniform highp vec4 vorla_SpotDirection1;
uniform highp vec4 vorla_SpotDirection2;
uniform highp vec4 vorla_SpotDirection3;
uniform highp vec4 vorla_SpotDirection4;
uniform highp vec4 vorla_SpotDirection5;
uniform highp vec4 vorla_SpotDirection6;
uniform highp vec4 vorla_SpotDirection7;
uniform highp vec4 vorla_LightAtten0;
uniform highp vec4 vorla_LightAtten1;
uniform highp vec4 vorla_LightAtten2;
uniform highp vec4 vorla_LightAtten3;
uniform highp vec4 vorla_LightAtten4;
uniform highp vec4 vorla_LightAtten5;
uniform highp vec4 vorla_LightAtten6;
uniform highp vec4 vorla_LightAtten7;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
// One fixed-function light in view space: position (w 0 for a direction), the direction back
// towards a spot light, and (cos of half the angle, the cone's fade scale, quadratic attenuation,
// range squared); a light the loop switched off has no colour.
highp vec3 VertexLight(highp vec3 view, highp vec3 normal, highp vec4 color, highp vec4 position, highp vec4 spot,
                       highp vec4 attenuation) {
    highp vec3 toLight = position.xyz - view * position.w;
    highp float lengthSq = max(dot(toLight, toLight), 0.000001);
    toLight *= inversesqrt(lengthSq);
    highp float fade = 1.0 / (1.0 + lengthSq * attenuation.z);
    fade *= clamp((max(dot(toLight, spot.xyz), 0.0) - attenuation.x) * attenuation.y, 0.0, 1.0);
    return color.rgb * max(0.0, dot(normal, toLight)) * fade;
}
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    highp vec3 view = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 normal = normalize((glstate_matrix_modelview0 * vec4(_glesNormal, 0.0)).xyz);
    highp vec3 light = glstate_lightmodel_ambient.rgb;
    light += VertexLight(view, normal, vorla_LightColor0, vorla_LightPosition0, vorla_SpotDirection0, vorla_LightAtten0);
    light += VertexLight(view, normal, vorla_LightColor1, vorla_LightPosition1, vorla_SpotDirection1, vorla_LightAtten1);
    light += VertexLight(view, normal, vorla_LightColor2, vorla_LightPosition2, vorla_SpotDirection2, vorla_LightAtten2);
    light += VertexLight(view, normal, vorla_LightColor3, vorla_LightPosition3, vorla_SpotDirection3, vorla_LightAtten3);
    light += VertexLight(view, normal, vorla_LightColor4, vorla_LightPosition4, vorla_SpotDirection4, vorla_LightAtten4);
    light += VertexLight(view, normal, vorla_LightColor5, vorla_LightPosition5, vorla_SpotDirection5, vorla_LightAtten5);
    light += VertexLight(view, normal, vorla_LightColor6, vorla_LightPosition6, vorla_SpotDirection6, vorla_LightAtten6);
    light += VertexLight(view, normal, vorla_LightColor7, vorla_LightPosition7, vorla_SpotDirection7, vorla_LightAtten7);
    xlv_TEXCOORD1 = light;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    fragColor = vec4(albedo.rgb * xlv_TEXCOORD1, albedo.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
        }
    }
    Pass {
        Name "META"
        Tags { "LightMode"="Meta" }
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                Vector 5 [_Color]
                Vector 6 [_EmissionColor]
                Vector 7 [vorla_LightmapST]
                Vector 8 [vorla_DynamicLightmapST]
                Vector 9 [vorla_MetaVertexControl]
                Vector 10 [vorla_MetaFragmentControl]
                Float 11 [vorla_OneOverOutputBoost]
                Float 12 [vorla_MaxOutputValue]
                Float 13 [vorla_UseLinearSpace]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vorla_LightmapST;
uniform highp vec4 vorla_DynamicLightmapST;
uniform highp vec4 vorla_MetaVertexControl;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    highp vec4 st = vorla_MetaVertexControl.x > 0.0 ? vorla_LightmapST : vorla_DynamicLightmapST;
    gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _EmissionColor;
uniform highp vec4 vorla_MetaFragmentControl;
uniform highp float vorla_OneOverOutputBoost;
uniform highp float vorla_MaxOutputValue;
uniform highp float vorla_UseLinearSpace;
in mediump vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
highp vec3 ToLinear(highp vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main() {
    if (vorla_MetaFragmentControl.x > 0.0) {
        // Stored as the gamma colour: a linear colour through the sRGB target's encoding, a gamma one
        // as it is.
        highp vec3 albedo = (texture(_MainTex, xlv_TEXCOORD0) * _Color).rgb;
        fragColor = vec4(min(albedo * vorla_OneOverOutputBoost, vec3(vorla_MaxOutputValue)), 1.0);
    } else {
        // Linear emission as RGBM over the GI runtime's emission range of 97.
        highp vec3 emission = max(_EmissionColor.rgb, vec3(0.0));
        emission = vorla_UseLinearSpace > 0.5 ? emission : ToLinear(emission);
        highp float m = clamp(max(max(emission.r, emission.g), emission.b) / 97.0, 1.0 / 255.0, 1.0);
        m = ceil(m * 255.0) / 255.0;
        fragColor = vec4(emission / (m * 97.0), m);
    }
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
