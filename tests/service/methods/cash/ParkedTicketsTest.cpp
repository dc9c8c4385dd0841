#include <gmock/gmock.h>

#include "tests/service/methods/cash/CashFixture.h"

namespace ovisto::testing {
namespace {

using ::testing::ElementsAre;

// Parked tickets of the data set (series/till/number, locator, covers, base, VAT, total):
//   2/2/101 M1 (salon 1) 2 covers, 20, 2, 22        lines MENU, AGUA (menu part), CAFE (menu)
//   2/2/102 M1 (salon 1) 3 covers, 4.50, 0.45, 4.95 line COMBO (CAFE + CROISSANT factor 0)
//   2/2/103 T1 (salon 2) 4 covers, 40, 4, 44        line MENU
//   1/1/104 BAR (no salon) 1 cover, 6, 0.60, 6.60   lines CAFE, LECHE extra, PACKDES, ^TEXTO
Json SalonSum(const std::string& salon, const std::string& name, double base, double vat,
              double total, int documents) {
  return {{"tipo", "TA"},         {"caja", 0},      {"serie", 0},        {"turno", 0},
          {"numero", 0},          {"fecha", ""},    {"vendedor", ""},    {"localizador", ""},
          {"desc_loc", ""},       {"salon", salon}, {"nom_salon", name}, {"base", base},
          {"iva", vat},           {"rec", 0},       {"dto", 0},          {"total", total},
          {"num_docs", documents}};
}

const Json kPerSalon = {SalonSum("", "", 6, 0.6, 6.6, 1),
                        SalonSum("1", "Salón comedor", 24.5, 2.45, 26.95, 2),
                        SalonSum("2", "Terraza", 40, 4, 44, 1)};

// "serie/caja/numero" of each row, in the order answered.
std::vector<std::string> Tickets(const Json& data) {
  std::vector<std::string> tickets;
  for (const Json& row : data) {
    tickets.push_back(std::to_string(row.value("serie", -1)) + "/" +
                      std::to_string(row.value("caja", -1)) + "/" +
                      std::to_string(row.value("numero", -1)));
  }
  return tickets;
}

std::vector<std::string> SortedTickets(const Json& data) {
  auto tickets = Tickets(data);
  std::sort(tickets.begin(), tickets.end());
  return tickets;
}

using ParkedTicketsTest = CashFixture;

TEST_F(ParkedTicketsTest, TicketsSummedPerSalonOrOneByOne) {
  const Json summary = Call("GetTicketsAparcados", {{"GR", "SALON"}});
  ASSERT_THAT(Keys(summary), ElementsAre("TIMEST", "DATA")) << summary.dump();
  EXPECT_EQ(summary["DATA"], kPerSalon);
  // Without "ID" there is only the summary per salon, whatever the grouping.
  EXPECT_EQ(Call("GetTicketsAparcados", {{"GR", "ARTICULO"}, {"O", "ASC"}})["DATA"], kPerSalon);
  EXPECT_EQ(Call("GetTicketsAparcados", {{"GR", "MESA"}, {"ID", "--noID--"}})["DATA"], kPerSalon);

  const Json salonOne = Call("GetTicketsAparcados", {{"GR", "SALON"}, {"ID", 1}});
  ASSERT_THAT(Keys(salonOne), ElementsAre("TIMEST", "DATA")) << salonOne.dump();
  EXPECT_EQ(SortedBy(salonOne["DATA"], "numero")[0],
            Json::parse(R"({"tipo":"TA","caja":2,"serie":2,"turno":1,"numero":101,
                "fecha":"05-03-2024 13:45:10","vendedor":"V3","localizador":"M1",
                "desc_loc":"Mesa 1","salon":"1","nom_salon":"Sal\u00f3n comedor","base":20,
                "iva":2,"rec":0,"dto":0,"total":22,"num_docs":1})"));

  struct Case {
    Json request;
    std::vector<std::string> tickets;
  };
  const std::vector<Case> cases = {
      {{{"GR", "SALON"}, {"ID", "1"}}, {"2/2/101", "2/2/102"}},
      {{{"GR", "SALON"}, {"ID", "2"}}, {"2/2/103"}},
      {{{"GR", "SALON"}, {"ID", ""}}, {"1/1/104"}},
      {{{"GR", "SALON"}, {"ID", "7"}}, {}},
      // a line of the article, or of a combined article holding it; a pack does not count
      {{{"GR", "ARTICULO"}, {"ID", "CAFE"}}, {"1/1/104", "2/2/101", "2/2/102"}},
      {{{"GR", "ARTICULO"}, {"ID", "CROISSANT"}}, {"2/2/102"}},
      {{{"GR", "ARTICULO"}, {"ID", "COMBO"}}, {}},
      {{{"GR", "ARTICULO"}, {"ID", "CAFE' OR 'A'='A"}}, {}},
      // any other grouping with an "ID": every parked ticket
      {{{"GR", "MESA"}, {"ID", "1"}}, {"1/1/104", "2/2/101", "2/2/102", "2/2/103"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetTicketsAparcados", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    EXPECT_EQ(SortedTickets(answer["DATA"]), c.tickets);
  }
  const auto records = TakeLog();
  EXPECT_EQ(records.front(), (LogRecord{2, "JDOE", "1-Tienda", "GetTicketsAparcados SALON", true}));
  EXPECT_EQ(records[1].text, "GetTicketsAparcados ARTICULO");
  EXPECT_TRUE(Dumped("query_tickets_aparcados.sql"));
}

TEST_F(ParkedTicketsTest, TicketsAreMatchedOnTheirKeysNotOnTheirJoinedDigits) {
  // Series 1 till 11 and series 11 till 1 both read "1115" when their keys are run together.
  ChangeErp(
      "INSERT INTO TICKET_APARCADO (SERIE_, CAJA_, TICKET_, TURNO, LOCALIZADOR, NCOMENSALES, BASE, "
      "CUANTIAIVA, CUANTIARECARGO, IMPORTEDTO) VALUES (1, 11, 5, 1, 'M2', 1, 1, 0, 0, 0);\n"
      "INSERT INTO TICKET_APARCADO (SERIE_, CAJA_, TICKET_, TURNO, LOCALIZADOR, NCOMENSALES, BASE, "
      "CUANTIAIVA, CUANTIARECARGO, IMPORTEDTO) VALUES (11, 1, 5, 1, 'M2', 1, 2, 0, 0, 0);\n"
      "INSERT INTO LINEAVENTA_APARCADO (SERIE_, CAJA_, TICKET_, NUM_LIN, ARTICULO_, CANTIDAD) "
      "VALUES (1, 11, 5, 1, 'AGUA', 1);\n"
      "INSERT INTO LINEAVENTA_APARCADO (SERIE_, CAJA_, TICKET_, NUM_LIN, ARTICULO_, CANTIDAD) "
      "VALUES (11, 1, 5, 1, 'LECHE', 1);\n");
  struct Case {
    std::string article;
    std::vector<std::string> tickets;
  };
  const std::vector<Case> cases = {
      {"AGUA", {"1/11/5", "2/2/101"}},
      {"LECHE", {"1/1/104", "11/1/5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.article);
    EXPECT_EQ(
        SortedTickets(Call("GetTicketsAparcados", {{"GR", "ARTICULO"}, {"ID", c.article}})["DATA"]),
        c.tickets);
  }
}

TEST_F(ParkedTicketsTest, TicketFailures) {
  struct Case {
    Json request;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"ID", "1"}}, "Debe enviar un grupo de datos"},
      {{{"GR", "SALON"}, {"ID", "uno"}}, "'uno' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetTicketsAparcados", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "ERROR")) << answer.dump();
    EXPECT_EQ(answer["ERROR"], c.error);
    // A missing key ends the call before the session's user and connection are read.
    const bool beforeSession = c.error.rfind("Debe ", 0) == 0;
    EXPECT_THAT(TakeLog(), ElementsAre(LogRecord{0, beforeSession ? "" : "JDOE",
                                                 beforeSession ? "0--" : "1-Tienda",
                                                 "GetTicketsAparcados error: " + c.error, true}));
  }
}

// One line as the test reads it: "numero/linea articulo factor".
std::vector<std::string> Lines(const Json& data, const char* nameKey = nullptr) {
  std::vector<std::string> lines;
  for (const Json& row : data) {
    std::string line = std::to_string(row.value("numero", -1)) + "/" +
                       std::to_string(row.value("linea", -1)) + " " + row.value("articulo", "?") +
                       " " + row["factor"].dump();
    if (nameKey != nullptr) line += " " + row.value(nameKey, "?");
    lines.push_back(line);
  }
  return lines;
}

TEST_F(ParkedTicketsTest, LinesThatMoveStockWithTheirFactor) {
  const Json all = Call("GetLineasAparcadas", {{"CT", 0}});
  ASSERT_THAT(Keys(all), ElementsAre("TIMEST", "DATA")) << all.dump();
  // By the line's own article: AGUA, CAFE, COMBO (twice), LECHE, PACKDES (twice); the two rows
  // of a combined article or a pack in either order.
  auto lines = Lines(all["DATA"], "nombre");
  std::sort(lines.begin() + 2, lines.begin() + 4);
  std::sort(lines.begin() + 5, lines.begin() + 7);
  EXPECT_THAT(lines,
              ElementsAre("101/2 AGUA 1 Agua mineral 50 cl", "104/1 CAFE 1 Café solo",
                          "102/1 CAFE 1 Café solo", "102/1 CROISSANT 1 Cruasán de mantequilla",
                          "104/2 LECHE 0.5 Leche entera", "104/3 CAFE 1 Café solo",
                          "104/3 CROISSANT 2 Cruasán de mantequilla"));
  EXPECT_EQ(all["DATA"][0], Json::parse(R"({"serie":2,"caja":2,"numero":101,"articulo":"AGUA",
      "nombre":"Agua mineral 50 cl","concepto":"Agua del men\u00fa","cantidad":2,"factor":1,
      "linea":2})"));

  struct Case {
    Json request;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // the alias when AI is "true" exactly
      {{{"CT", 1}, {"AI", true}}, {"101/2 AGUA 1 Agua"}},
      {{{"CT", 1}, {"AI", "TRUE"}}, {"101/2 AGUA 1 Agua mineral 50 cl"}},
      // pages of two: the second holds the combined article's rows
      {{{"CT", 2}, {"PG", 2}, {"O", "ASC"}},
       {"102/1 CAFE 1 Café solo", "102/1 CROISSANT 1 Cruasán de mantequilla"}},
      // the line's own article by code, name or alias, in any case
      {{{"CT", 0}, {"TX", "CAF"}},
       {"104/1 CAFE 1 Café solo", "102/1 CAFE 1 Café solo",
        "102/1 CROISSANT 1 Cruasán de mantequilla"}},
      {{{"CT", 0}, {"TX", "desayuno"}},
       {"104/3 CAFE 1 Café solo", "104/3 CROISSANT 2 Cruasán de mantequilla"}},
      {{{"CT", 0}, {"TX", "x' OR 'a'='a"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const Json answer = Call("GetLineasAparcadas", c.request);
    ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
    auto got = Lines(answer["DATA"], "nombre");
    std::sort(got.begin(), got.end());
    auto expected = c.lines;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
  // CT 20 or more pages without a count
  EXPECT_THAT(Keys(Call("GetLineasAparcadas", {{"CT", 20}})), ElementsAre("TIMEST", "DATA"));
  const Json missing = Call("GetLineasAparcadas", {{"TX", "CAFE"}});
  ASSERT_THAT(Keys(missing), ElementsAre("TIMEST", "ERROR"));
  EXPECT_EQ(missing["ERROR"], "Debe indicarse la cantidad de datos a devolver");

  const auto records = TakeLog();
  EXPECT_EQ(records.front(), (LogRecord{2, "JDOE", "1-Tienda", "GetLineasAparcadas", true}));
  EXPECT_EQ(records.back(),
            (LogRecord{0, "", "-",
                       "GetLineasAparcadas error: Debe indicarse la cantidad de datos a devolver",
                       false}));
  EXPECT_TRUE(Dumped("query_lineas_aparcadas.sql"));
}

TEST_F(ParkedTicketsTest, OccupancyOfEachSalon) {
  const Json answer = Call("GetOcupacion", Json::object());
  ASSERT_THAT(Keys(answer), ElementsAre("TIMEST", "DATA")) << answer.dump();
  // Salon 1: tables M1 and M2 of 4 seats; M1 holds two tickets of 2 and 3 covers, which count
  // once with the larger. Locator BAR has no salon.
  EXPECT_EQ(SortedBy(answer["DATA"], "salon"), Json::parse(R"([
      {"salon":0,"nom_salon":"","comens_salon":2,"comens_actual":1,"base":6,"iva":0.6,"rec":0,
       "dto":0,"total":6.6,"num_docs":1},
      {"salon":1,"nom_salon":"Sal\u00f3n comedor","comens_salon":8,"comens_actual":3,"base":24.5,
       "iva":2.45,"rec":0,"dto":0,"total":26.95,"num_docs":2},
      {"salon":2,"nom_salon":"Terraza","comens_salon":6,"comens_actual":4,"base":40,"iva":4,
       "rec":0,"dto":0,"total":44,"num_docs":1}])"));
  EXPECT_TRUE(Dumped("query_ocupacion_localizadores.sql"));

  ChangeErp("DROP TABLE SALON;\n");
  const Json failed = Call("GetOcupacion", Json::object());
  ASSERT_THAT(Keys(failed), ElementsAre("TIMEST", "ERROR")) << failed.dump();
  const auto records = TakeLog();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (LogRecord{2, "JDOE", "1-Tienda", "GetOcupacion", true}));
  EXPECT_EQ(records[1],
            (LogRecord{0, "JDOE", "1-Tienda",
                       "GetOcupacion error: " + failed["ERROR"].get<std::string>(), true}));
}

}  // namespace
}  // namespace ovisto::testing
