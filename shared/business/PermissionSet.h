#pragma once

// The permission set of a profile. Profiles carry no permissions in this system; the set
// only knows the profile that owns it.

namespace ovisto {

class TPerfil;

class TConjuntoPermisos {
 public:
  explicit TConjuntoPermisos(TPerfil& perfil) : perfil_(&perfil) {}

  void Clear() {}
  TPerfil& GetPerfil() const { return *perfil_; }

 private:
  TPerfil* perfil_;  // the owner
};

}  // namespace ovisto
