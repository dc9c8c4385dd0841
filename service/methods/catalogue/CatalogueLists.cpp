/*
 * Builds the data methods that answer the catalogue's reference tables as code-and-name rows.
 * Warehouses, families and brands come from one helper that fills a fixed three-line statement
 * with a table and its columns. Subfamilies get their own method, with an explicit list of steps
 * and a family filter that is added only when "FA" is not empty. Each method logs its name on
 * success and writes failures through ErrorRecord::WriteLog.
 */
#include "service/methods/catalogue/CatalogueLists.h"

namespace ovisto {
namespace {

// One reference table: code and name ascending by code, no request key, no paging.
DataMethod CodeNameList(const char* name, const char* table, const char* codeColumn,
                        const char* nameColumn, const char* codeKey) {
  // The table and column arguments are pasted into the statement text, so only fixed identifiers
  // may be passed. The helper declares no keys, so no request value takes part in these
  // statements.
  return DataMethod(name)
      .Statement({Line("SELECT ", codeColumn, ", ", nameColumn, " "), Line("FROM ", table, " "),
                  Line("ORDER BY ", codeColumn, " ASC ")})
      .Rows({AsString(codeKey, codeColumn), AsString("nombre", nameColumn)})
      .SuccessLog(std::string(name) + " ")
      .ErrorLog(ErrorRecord::WriteLog);
}

}  // namespace

const DataMethod kGetAlmacenes =
    CodeNameList("GetAlmacenes", "ALMACEN", "ALMACEN_", "NOMBRE", "almacen");
const DataMethod kGetFamilias =
    CodeNameList("GetFamilias", "FAMILIA", "FAMILIA_", "NOMBRE", "familia");
// For brands the name column is MARCA itself, not NOMBRE as in the other tables, yet the answer
// still calls it "nombre".
const DataMethod kGetMarcas = CodeNameList("GetMarcas", "MARCA", "MARCA_", "MARCA", "marca");

// "FA" is read after the session values; the family code is bound, never pasted.
const DataMethod kGetSubfamilias =
    DataMethod("GetSubfamilias")
        .Keys({TextKey("FA")})
        .Steps({FrameStep::SessionCheck, FrameStep::SessionValues, FrameStep::OptionKeys,
                FrameStep::Connection, FrameStep::Statements, FrameStep::SuccessRecord})
        .Statement({Line("SELECT SUBFAMILIA_, NOMBRE "), Line("FROM SUBFAMILIA "),
                    Line("WHERE FAMILIA_=:FAMILIA_")
                        .When(TextNotEmpty("FA"))
                        .Bind("FAMILIA_", TextOf("FA")),
                    Line("ORDER BY SUBFAMILIA_ ASC ")})
        .Rows({AsString("subfamilia", "SUBFAMILIA_"), AsString("nombre", "NOMBRE")})
        .SuccessLog("GetSubfamilias ")
        .ErrorLog(ErrorRecord::WriteLog);

}  // namespace ovisto
