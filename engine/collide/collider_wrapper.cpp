/*
 * Ties a collider to an object and enrols it with the collide system, which matches that object to
 * a placed mesh.
 */
#include "engine/api/scene.h"
#include "engine/collide/attached_colliders.h"

csColliderWrapper::csColliderWrapper(iObject* parent, iCollideSystem* cs, iPolygonMesh* mesh)
    : parent(parent), collideSystem(cs) {
  if (collideSystem) collider = csRef<iCollider>(collideSystem->CreateCollider(mesh));
  if (parent) parent->ObjAdd(static_cast<iColliderWrapper*>(this));
  // Must follow ObjAdd: Attach looks for the mesh at once and skips objects without children.
  if (csRef<iAttachedColliders> attached = scfQueryInterface<iAttachedColliders>(collideSystem))
    if (collider && parent) attached->Attach(this);
}

csColliderWrapper::~csColliderWrapper() {
  // The system keeps a raw pointer to this wrapper; Detach ignores one never attached.
  if (csRef<iAttachedColliders> attached = scfQueryInterface<iAttachedColliders>(collideSystem))
    attached->Detach(this);
}

iMeshWrapper* csColliderWrapper::GetMesh() {
  csRef<iAttachedColliders> attached = scfQueryInterface<iAttachedColliders>(collideSystem);
  return attached ? attached->FindMesh(this) : nullptr;
}

iColliderWrapper* csColliderWrapper::GetColliderWrapper(iObject* object) {
  return csGetChild<iColliderWrapper>(object);
}
