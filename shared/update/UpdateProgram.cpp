/*
 * Fills a program's number, name and description from name=value lines; etiqueta is not read here.
 */
#include "shared/update/UpdateProgram.h"

#include "platform/rtl/IntConvert.h"
#include "shared/NameValueLines.h"

namespace ovisto {

void TPrograma::LoadFromStrings(const std::vector<std::string>& lines) {
  codigo = rtl::StrToInt(ValueOf(lines, "codigo"));
  nombre = ValueOf(lines, "nombre");
  descripcion = ValueOf(lines, "descripcion");
}

}  // namespace ovisto
