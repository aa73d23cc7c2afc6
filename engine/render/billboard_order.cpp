/*
 * Sorts quad numbers by distance from the eye and copies each quad's indices in that order,
 * leaving the vertices where they are.
 */
#include "engine/render/billboard_order.h"

#include <algorithm>

namespace {

constexpr size_t kCornersPerQuad = 4;
constexpr size_t kIndicesPerQuad = 6;

}  // namespace

void csBillboardOrder::BackToFront(const csGpuPiece& piece, const csRenderMesh& source,
                                   const csVector3& eye) {
  const size_t count = source.indices.size() / kIndicesPerQuad;
  // One quad needs no sorting. The size checks keep reads inside the vertices and the write inside
  // the piece's index range.
  if (count < 2 || !piece.ibo || source.vertices.size() < count * kCornersPerQuad ||
      static_cast<size_t>(piece.indexCount) != count * kIndicesPerQuad)
    return;
  quads.resize(count);
  for (size_t q = 0; q < count; ++q) {
    // Every corner of a quad holds its centre.
    const csVector3& centre = source.vertices[q * kCornersPerQuad].position;
    // Squared distances sort the same as true ones, without a root.
    quads[q] = {(centre - eye).SquaredNorm(), static_cast<uint32_t>(q)};
  }
  std::sort(quads.begin(), quads.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  indices.resize(count * kIndicesPerQuad);
  for (size_t i = 0; i < count; ++i) {
    // The quad's six indices as the mesh wrote them.
    const uint32_t* from = &source.indices[quads[i].second * kIndicesPerQuad];
    std::copy(from, from + kIndicesPerQuad, &indices[i * kIndicesPerQuad]);
  }
  // The index buffer binding belongs to the bound vertex array, so the piece's own is bound first.
  glBindVertexArray(piece.vao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, piece.ibo);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                  static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data());
  glBindVertexArray(0);
}
