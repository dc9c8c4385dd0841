#pragma once

// One published ERP connection: a row of CONEXION.

#include <cstdint>
#include <string>

#include "shared/business/BusinessObject.h"

namespace ovisto {

class TConexionBD : public TObjetoGestion {
 public:
  TConexionBD() = default;

  // Id 0, empty description and path, server "127.0.0.1", active; the flags stay.
  void Clear() override;
  // Sets the id to the lowest positive key that no row uses. Throws std::runtime_error when
  // every positive 32-bit key is taken.
  void NextId(fb::Transaction& transaction) override;
  // DESCRIPCION, BD_PATH, IP and ACTIVA of the row ("S" in any case is active); the id is not
  // read. A missing column throws fb::DbError.
  void LoadFromDataSet(const fb::Statement& row) override;
  std::int32_t Insert(fb::Transaction& transaction) override;
  std::int32_t Load(fb::Transaction& transaction) override;
  std::int32_t Delete(fb::Transaction& transaction) override;
  std::int32_t Update(fb::Transaction& transaction) override;

  void SetIdConexion(std::int32_t value) { idConexion_ = value; }
  void SetDescripcion(const std::string& value) { descripcion_ = value; }
  void SetBDPath(const std::string& value) { bdPath_ = value; }
  void SetIP(const std::string& value) { ip_ = value; }
  void SetActiva(bool value) { activa_ = value; }

  std::int32_t GetIdConexion() const { return idConexion_; }
  const std::string& GetDescripcion() const { return descripcion_; }
  const std::string& GetBDPath() const { return bdPath_; }
  const std::string& GetIP() const { return ip_; }
  bool GetActiva() const { return activa_; }

 private:
  void BindValues(fb::Statement& statement) const;

  std::int32_t idConexion_ = 0;
  std::string descripcion_;
  std::string bdPath_;
  std::string ip_;
  bool activa_ = true;
};

}  // namespace ovisto
