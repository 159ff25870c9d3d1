Shader "Programs" { SubShader { Pass {
Program "vp" {
    SubProgram "gles " {
        Keywords { "SPOT" "MY_KEYWORD" }
        Bind "vertex" Vertex
        "!!GLES vertex text"
        Vector 0 [_Color]
        Float 1 [_Scale]
        VectorInt 2 [_Counts] 3
        Matrix 0 [_World]
        MatrixHalf 4 [_Half] 3
        ConstBuffer "Globals" 64
        Vector 5 [_InBuffer] 2
        BindCB "Globals" 1
        SetBuffer 2 [_Data]
        SetTexture [_A] 2D
        SetTexture 5 [_C] Cube 7
    }
    SubProgram "d3d11 " { "skipped" }
    SubProgram { "unnamed" }
}
Program "fp" { SubProgram "gles " { "fragment" } }
} } }
