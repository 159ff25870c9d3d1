// Chromatic aberration. Pass 0 copies (the half-size prepass); pass 1 shifts green towards the centre by
// _ChromaticAberration d (d.d) texels, d running -1 to 1; pass 2 also blurs along the radius by the two
// _BlurDistance taps times _AxialAberration, as far as the blurred luminance times _Luminance says.
Shader "Game/Scene/Chromatic Aberration" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _ChromaticAberration ("Chromatic", Float) = 0.2
    _AxialAberration ("Axial", Float) = 0.5
    _BlurDistance ("Blur Distance", Vector) = (-2.5, 2.5, 0, 0)
    _Luminance ("Luminance", Float) = 4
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
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    fragColor = texture(_MainTex, uv);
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
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_ChromaticAberration]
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
uniform highp sampler2D _MainTex;
uniform highp float _ChromaticAberration;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 d = (uv - 0.5) * 2.0;
    highp vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    highp vec4 c = texture(_MainTex, uv);
    highp vec2 shift = d * dot(d, d) * _ChromaticAberration * texel;
    fragColor = vec4(c.r, texture(_MainTex, uv - shift).g, c.b, c.a);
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
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_ChromaticAberration]
                Float 5 [_AxialAberration]
                Vector 6 [_BlurDistance]
                Float 7 [_Luminance]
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
uniform highp sampler2D _MainTex;
uniform highp float _ChromaticAberration;
uniform highp float _AxialAberration;
uniform highp vec4 _BlurDistance;
uniform highp float _Luminance;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 d = (uv - 0.5) * 2.0;
    highp vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    highp vec4 c = texture(_MainTex, uv);
    highp vec2 axis = d * texel * _AxialAberration;
    highp vec4 blurred = (c + texture(_MainTex, uv + axis * _BlurDistance.x) + texture(_MainTex, uv + axis * _BlurDistance.y)) / 3.0;
    highp float k = clamp(dot(blurred.rgb, vec3(0.22, 0.707, 0.071)) * _Luminance, 0.0, 1.0);
    highp vec2 shift = d * dot(d, d) * _ChromaticAberration * texel;
    highp vec3 mixed = mix(c.rgb, blurred.rgb, k);
    fragColor = vec4(mixed.r, mix(texture(_MainTex, uv - shift).g, blurred.g, k), mixed.b, c.a);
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
