Shader "Custom/Whole" {
Properties {
    [HideInInspector] [sRGB] _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
    _Cutoff ("Cutoff", Range(0, 1)) = 0.5
    _Count ("Count", Int) = 3
    _Dir ("Direction", Float) = (1, 2, 3)
    _MainTex ("Base", 2D) = "white" { TexGen SphereMap Matrix [_Old] LightmapMode }
    _Cube ("Cube", Cube) = "" {}
}
Category {
    Tags { "Queue"="Transparent" RenderType=Opaque }
    Blend SrcAlpha OneMinusSrcAlpha, One Zero
    BlendOp RevSub, Max
    SubShader {
        LOD 200
        Pass {
            Name "first" ZWrite Off ZTest LEqual Cull Back ColorMask RGB AlphaTest Greater [_Cutoff]
            Offset -1, [_Units] Lighting On SeparateSpecular On ColorMaterial AmbientAndDiffuse
            Material { Diffuse [_Color] Ambient (1, 1, 1, 1) Shininess 0.5 }
            Fog { Mode Linear Range 1, 2 Density 0.3 Color (1, 0, 0, 1) }
            Stencil { Ref 2 ReadMask 255 Comp Always Pass Replace ZFailBack Invert }
            BindChannels { Bind "Vertex", vertex Bind "texcoord", texcoord0 }
            SetTexture [_MainTex] { ConstantColor [_Tint] Combine texture * primary + previous Double, texture }
            SetTexture [_Other] { Matrix [vorla_LightmapMatrix] Combine one - previous lerp(texture) constant }
        }
        UsePass "Other/SHADOW"
        GrabPass { "_Grab" Name "grab" Tags { "LightMode"="Always" } }
    }
}
Dependency "BaseMap" = "Diffuse"
CustomEditor "MyEditor"
Fallback "Diffuse", 1
}
