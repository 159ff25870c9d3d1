// Shows the renderer's reflection probe: "vorla_SpecCube0" sampled along the view direction
// reflected about the surface normal, decoded with "vorla_SpecCube0_HDR". No lights.
Shader "Unlit/ReflectionProbe" {
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_WorldSpaceCameraPos]
                Vector 9 [vorla_SpecCube0_HDR]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceCameraPos;
out highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    xlv_TEXCOORD0 = reflect(worldPosition - _WorldSpaceCameraPos.xyz, worldNormal);
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube vorla_SpecCube0;
uniform highp vec4 vorla_SpecCube0_HDR;
in highp vec3 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec4 data = textureLod(vorla_SpecCube0, xlv_TEXCOORD0, 0.0);
    highp float alpha = vorla_SpecCube0_HDR.w * (data.a - 1.0) + 1.0;
    fragColor = vec4(vorla_SpecCube0_HDR.x * pow(alpha, vorla_SpecCube0_HDR.y) * data.rgb, 1.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_WorldSpaceCameraPos]
                Vector 9 [vorla_SpecCube0_HDR]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceCameraPos;
varying highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec3 worldPosition = (_Object2World * _glesVertex).xyz;
    highp vec3 worldNormal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
    xlv_TEXCOORD0 = reflect(worldPosition - _WorldSpaceCameraPos.xyz, worldNormal);
}
#endif
#ifdef FRAGMENT
uniform mediump samplerCube vorla_SpecCube0;
uniform mediump vec4 vorla_SpecCube0_HDR;
varying mediump vec3 xlv_TEXCOORD0;
void main() {
    mediump vec4 data = textureCube(vorla_SpecCube0, xlv_TEXCOORD0);
    mediump float alpha = vorla_SpecCube0_HDR.w * (data.a - 1.0) + 1.0;
    gl_FragColor = vec4(vorla_SpecCube0_HDR.x * pow(alpha, vorla_SpecCube0_HDR.y) * data.rgb, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [vorla_SpecCube0] CUBE 0
"!!GLES3"
            }
            SubProgram "gles " {
                SetTexture 0 [vorla_SpecCube0] CUBE 0
"!!GLES"
            }
        }
    }
}
Fallback Off
}
