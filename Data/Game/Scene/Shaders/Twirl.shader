// The twirl: points within the ellipse of radius _CenterRadius.zw around _CenterRadius.xy are
// turned by _RotationMatrix, fully at the centre and not at all at the rim (_Angle is the same turn in
// radians, for shaders that rotate by angle).
Shader "Game/Scene/Twirl" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _CenterRadius ("Centre and Radius", Vector) = (0.5, 0.5, 0.3, 0.3)
    _Angle ("Angle", Float) = 0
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
                Matrix 4 [_RotationMatrix]
                Vector 8 [_CenterRadius]
                Float 9 [_Angle]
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
uniform highp mat4 _RotationMatrix;
uniform highp vec4 _CenterRadius;
uniform highp float _Angle;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 offset = xlv_TEXCOORD0 - _CenterRadius.xy;
    highp vec2 turned = (_RotationMatrix * vec4(offset, 0.0, 0.0)).xy;
    highp float t = min(1.0, length(offset / _CenterRadius.zw));
    highp vec2 uv = _CenterRadius.xy + mix(turned, offset, t);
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
}
Fallback Off
}
