// Far terrain trees as quads cut from the imposter atlas. Every corner sits at its tree's root and
// is moved along the imposter camera's right and up axes by its texture coordinate 1; coordinate 0
// holds the atlas column and, by its sign, the picture's lower or upper edge. Quads whose root lies
// farther (squared and horizontal) than "_TreeBillboardDistances".x are dropped.
Shader "Hidden/TerrainEngine/BillboardTree" {
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Geometry+200" "IgnoreProjector"="True" "RenderType"="TreeBillboard" }
    Pass {
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_TreeBillboardCameraRight]
                Vector 5 [_TreeBillboardCameraUp]
                Vector 6 [_TreeBillboardCameraFront]
                Vector 7 [_TreeBillboardCameraPos]
                Vector 8 [_TreeBillboardDistances]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraFront;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
out mediump vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
void main() {
    highp vec3 root = _glesVertex.xyz;
    highp vec3 position = root + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x
        + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    gl_Position = glstate_matrix_mvp * vec4(position, 1.0);
    highp vec2 away = root.xz - _TreeBillboardCameraPos.xz;
    if (dot(away, away) > _TreeBillboardDistances.x) {
        // Behind the far plane on every corner: the quad is clipped whole.
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    }
    xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in mediump vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() {
    lowp vec4 picture = texture(_MainTex, xlv_TEXCOORD0);
    if (picture.a < 0.5) discard;
    fragColor = vec4(picture.rgb * xlv_COLOR.rgb, 1.0);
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
