// What a tree imposter's camera draws a tree with: the colour times the main texture under a flat
// light. "_HalfOverCutoff" (half over the tree material's cutoff) scales the alpha so that the cutoff
// lands on one half: texels below it are cut out, and the picture's alpha stays at one half or more
// wherever the tree is, which is where the billboard keeps it.
Shader "Hidden/TerrainEngine/TreeImposter" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _HalfOverCutoff ("0.5 / Alpha Cutoff", Float) = 1
}
SubShader {
    Tags { "RenderType"="TreeBillboard" }
    Pass {
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_MainTex_ST]
                Vector 5 [_Color]
                Float 6 [_HalfOverCutoff]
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
uniform lowp vec4 _Color;
uniform highp float _HalfOverCutoff;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    highp float coverage = albedo.a * _HalfOverCutoff;
    if (coverage < 0.5) discard;
    // A flat light: the imposter is lit again where it is drawn.
    fragColor = vec4(albedo.rgb * 0.8, min(coverage, 1.0));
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
