// Test data: an object shader whose base pass outputs the spherical-harmonics ambient the forward loop
// gives the object, evaluated for its world normal, and nothing else.
Shader "Tests/Ambient-SphericalHarmonics" {
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [vorla_SHAr]
                Vector 9 [vorla_SHAg]
                Vector 10 [vorla_SHAb]
                Vector 11 [vorla_SHBr]
                Vector 12 [vorla_SHBg]
                Vector 13 [vorla_SHBb]
                Vector 14 [vorla_SHC]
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
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
uniform highp vec4 vorla_SHBr;
uniform highp vec4 vorla_SHBg;
uniform highp vec4 vorla_SHBb;
uniform highp vec4 vorla_SHC;
in highp vec3 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec4 n = vec4(normalize(xlv_TEXCOORD0), 1.0);
    highp vec3 linear = vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n));
    highp vec4 quadratic = n.xyzz * n.yzzx;
    highp vec3 second = vec3(dot(vorla_SHBr, quadratic), dot(vorla_SHBg, quadratic), dot(vorla_SHBb, quadratic));
    highp vec3 third = vorla_SHC.rgb * (n.x * n.x - n.y * n.y);
    fragColor = vec4(linear + second + third, 1.0);
}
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
}
