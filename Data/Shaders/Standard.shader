// The engine's diffuse lit shader: the colour times the main texture, lit by the lights of the
// light pre-pass or, on the forward path, by the main directional light and the ambient probe. The
// base pass writes the world normal for the lights to read, the final pass multiplies the albedo by
// the light buffer (2^-light in low range, the light itself in high range), and the caster pass
// writes depth into shadow maps. With a real-time lightmap (DYNAMICLIGHTMAP_ON) the forward and
// final passes add its RGBM-decoded light times the albedo. The meta pass draws the albedo or the
// emission at the object's lightmap coordinates for the GI runtime.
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
