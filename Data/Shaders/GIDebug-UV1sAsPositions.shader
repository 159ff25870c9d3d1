// A mesh's lightmap charts laid flat: each vertex placed at its UV1 moved by "vorla_LightmapST"
// when "_StaticUV1" is set, else at its UV2 moved by "vorla_DynamicLightmapST" (a mesh without UV2
// is fed its UV1), in "_Color" blended over what is behind.
Shader "Hidden/GIDebug/UV1sAsPositions" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
    _StaticUV1 ("Static UV1", Float) = 0
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        ZTest Always Cull Off ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord1" TexCoord1
                Bind "texcoord2" TexCoord2
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [vorla_LightmapST]
                Vector 5 [vorla_DynamicLightmapST]
                Float 6 [_StaticUV1]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord1;
in highp vec4 _glesMultiTexCoord2;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vorla_LightmapST;
uniform highp vec4 vorla_DynamicLightmapST;
uniform highp float _StaticUV1;
void main() {
    highp vec2 uv = _StaticUV1 > 0.5 ? _glesMultiTexCoord1.xy * vorla_LightmapST.xy + vorla_LightmapST.zw
                                      : _glesMultiTexCoord2.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 fragColor;
void main() { fragColor = _Color; }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord1" TexCoord1
                Bind "texcoord2" TexCoord2
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [vorla_LightmapST]
                Vector 5 [vorla_DynamicLightmapST]
                Float 6 [_StaticUV1]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord1;
attribute highp vec4 _glesMultiTexCoord2;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vorla_LightmapST;
uniform highp vec4 vorla_DynamicLightmapST;
uniform highp float _StaticUV1;
void main() {
    highp vec2 uv = _StaticUV1 > 0.5 ? _glesMultiTexCoord1.xy * vorla_LightmapST.xy + vorla_LightmapST.zw
                                      : _glesMultiTexCoord2.xy * vorla_DynamicLightmapST.xy + vorla_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                Vector 0 [_Color]
"!!GLES3"
            }
            SubProgram "gles " {
                Vector 0 [_Color]
"!!GLES"
            }
        }
    }
}
Fallback Off
}
