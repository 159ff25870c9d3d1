// The camera's depth-normals texture: view-space normals in red and green (stereographic
// projection) and the linear depth over the far distance in blue and alpha (two 8-bit halves).
// Opaque objects only; objects of any other render type are not drawn into it.
Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [glstate_matrix_modelview0]
                Matrix 8 [glstate_matrix_invtrans_modelview0]
                Vector 12 [_ProjectionParams]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec4 xlv_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD0.w = -((glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w);
}
#endif
#ifdef FRAGMENT
in highp vec4 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
    highp float scale = 1.7777;
    highp vec2 encoded = n.xy / (n.z + 1.0);
    encoded = encoded / scale * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    fragColor = vec4(encoded, depth);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" { "!!GLES3" }
        }
    }
}
Fallback Off
}
