// The vignette: towards the corners the image blends into the blurred copy _VignetteTex by _Blur d.d
// and darkens by 1 - _Intensity d.d, d running -1 to 1 across the image.
Shader "Game/Scene/Vignetting" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _VignetteTex ("Blurred", 2D) = "black" {}
    _Intensity ("Intensity", Float) = 0.375
    _Blur ("Blur", Float) = 0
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
                Float 4 [_Intensity]
                Float 5 [_Blur]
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
uniform highp sampler2D _VignetteTex;
uniform highp float _Intensity;
uniform highp float _Blur;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 d = (uv - 0.5) * 2.0;
    highp float r = dot(d, d);
    highp vec4 c = texture(_MainTex, uv);
    if (_Blur != 0.0) {
        c = mix(c, texture(_VignetteTex, uv), clamp(_Blur * r, 0.0, 1.0));
    }
    fragColor = vec4(c.rgb * clamp(1.0 - r * _Intensity, 0.0, 1.0), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_VignetteTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
