// Waving grass and detail meshes painted on a terrain: the tips sway with the wave, take the waving tint
// and fade out towards the detail distance; cut out below the cutoff.
Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
Properties {
    _WavingTint ("Fade Color", Color) = (0.7, 0.6, 0.5, 0)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
    _Cutoff ("Cutoff", Float) = 0.5
}
SubShader {
    Tags { "Queue"="Geometry+200" "IgnoreProjector"="True" "RenderType"="Grass" }
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_WaveAndDistance]
                Vector 9 [_WavingTint]
                Vector 10 [_CameraPosition]
                Vector 11 [_CameraRight]
                Vector 12 [_CameraUp]
                Float 13 [_Cutoff]
                Vector 14 [_WorldSpaceLightPos0]
                Vector 15 [_LightColor0]
                Vector 16 [vorla_SHAr]
                Vector 17 [vorla_SHAg]
                Vector 18 [vorla_SHAb]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
out mediump vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
out highp vec3 xlv_TEXCOORD1;
// The vertex colour's alpha weighs the wave (0 at the roots, 1 at the tips). x is the wave's time,
// y its speed, z the amount it moves the tips and w the squared detail distance; the colour's alpha
// becomes the fade, which reaches the cutoff towards that distance.
highp vec4 Wave(highp vec4 position, lowp vec4 color, out lowp vec4 tinted) {
    const highp vec4 kSpeed = vec4(1.2, 2.0, 1.6, 4.8);
    const highp vec4 kWaveX = vec4(0.024, 0.04, -0.12, 0.096);
    const highp vec4 kWaveZ = vec4(0.006, 0.02, -0.02, 0.1);
    highp vec4 waves = (position.x * kWaveX + position.z * kWaveZ) * 1.2 + _WaveAndDistance.x * _WaveAndDistance.y * kSpeed * 10.0;
    waves = fract(waves) * 6.2831853 - 3.1415927;
    highp vec4 s = sin(waves);
    s *= s;
    highp float sway = clamp(dot(s, vec4(0.25)) * color.a, 0.0, 1.0);
    s *= color.a * _WaveAndDistance.z;
    highp vec4 moved = position;
    moved.x -= dot(s, kWaveX) * 4.0;
    moved.z -= dot(s, kWaveZ) * 4.0;
    highp vec3 offset = moved.xyz - _CameraPosition.xyz;
    highp float fade = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
    tinted = vec4(mix(vec3(1.0), _WavingTint.rgb, sway) * color.rgb, fade);
    return moved;
}
void main() {
    lowp vec4 tinted;
    highp vec4 moved = Wave(_glesVertex, _glesColor, tinted);
    gl_Position = glstate_matrix_mvp * moved;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = tinted;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp float _Cutoff;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
in mediump vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec3 Lighting(highp vec3 normal) {
    highp vec4 n = vec4(normalize(normal), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    return light + max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    if (albedo.a < _Cutoff) {
        discard;
    }
    fragColor = vec4(albedo.rgb * Lighting(xlv_TEXCOORD1), albedo.a);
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
