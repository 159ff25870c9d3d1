// The engine's diffuse lit shader: the colour times the main texture, lit by the lights of the
// light pre-pass. The base pass writes the world normal for the lights to read, the final pass
// multiplies the albedo by the light buffer (2^-light in low range, the light itself in high range),
// and the caster pass writes depth into shadow maps.
Shader "Standard" {
Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
    _MainTex ("Albedo", 2D) = "white" {}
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
}
Fallback Off
}
