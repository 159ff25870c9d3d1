// The bokeh splats over the quad meshes: each cell reads its spot from _Source in the vertex
// stage and grows its quad around the cell's point by _ArScale.xy times the spot's amount (alpha); the
// shape texture, tinted by the spot and _Intensity, is added. Empty spots collapse to nothing.
Shader "Game/Scene/Bokeh" {
Properties {
    _MainTex ("Shape", 2D) = "white" {}
    _Source ("Spots", 2D) = "black" {}
    _ArScale ("Scale", Vector) = (1, 1, 0.5, 0.5)
    _Intensity ("Intensity", Float) = 0.15
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Blend One One
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_ArScale]
                Float 5 [_Intensity]
"!!GLES3#version 300 es
#ifdef VERTEX
uniform highp vec4 _ArScale;
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
uniform highp sampler2D _Source;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_COLOR;
void main() {
    highp vec4 spot = textureLod(_Source, _glesMultiTexCoord1.xy, 0.0);
    highp vec2 corner = _glesMultiTexCoord0.xy * 2.0 - 1.0;
    highp float size = spot.a;
    gl_Position = vec4(_glesVertex.xy + corner * _ArScale.xy * size, 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = vec4(spot.rgb, 1.0) * step(0.001, size);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp float _Intensity;
uniform highp sampler2D _Source;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_COLOR;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR * _Intensity;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Source] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
