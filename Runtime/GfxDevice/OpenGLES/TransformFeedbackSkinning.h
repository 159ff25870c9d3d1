#pragma once

#include <cstdint>
#include <string>

class TransformFeedbackSkinPoseBuffer;
class VertexBuffer;
struct VertexStreamSource;

// GPU skinning on OpenGL ES 3.0: a generated vertex program skins positions, normals and tangents
// by up to four weighted bones and writes them through transform feedback into the destination
// buffer, with rasterisation off. Jobs are collected and drawn together, ordered by program, when
// the caller asks for a flush. Channel mask bits: 0 position, 1 normal, 7 tangent.

// The vertex text of the skinning program for a bone capacity, method kind, bones per vertex and
// channel mask.
std::string GenerateSkinningVertexText(uint32_t boneCapacity, int32_t methodKind, int32_t bonesPerVertex,
                                       uint32_t channelMask);

// Queues a skinning job (building its program on first use) and, with `flush`, draws every queued
// job. The bone-data buffer holds per vertex the weights then the indices (32-bit integers).
void SkinTF(const VertexStreamSource& source, VertexBuffer* boneData, TransformFeedbackSkinPoseBuffer* pose,
            VertexBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush);

// Drops the queued jobs that use the pose buffer, which is going away.
void ForgetSkinningJobsOf(const TransformFeedbackSkinPoseBuffer* pose);

// Deletes every cached skinning program, its vertex shader and the shared fragment shader, and
// drops queued jobs.
void ReleaseSkinningPrograms();

// The number of cached skinning programs.
size_t GetSkinningProgramCount();
