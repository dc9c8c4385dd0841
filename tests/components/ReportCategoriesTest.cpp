/*
 * Checks how LoadRptCategories turns a categories XML file into a list of category records. Each
 * test writes its XML into a temporary folder through Load and then reads the records back by
 * index. The tests fix these rules: only Category elements directly under the root count, the
 * first matching child element gives each field, and attributes are ignored. Order is converted
 * only when it is read. A wrong root, broken XML, an empty file or a missing file raise
 * std::runtime_error.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "components/ReportCategories.h"
#include "platform/rtl/ConvertError.h"
#include "tests/support/TempFolder.h"

namespace ovisto::components {
namespace {

// Writes xml to one fixed file name inside folder and loads it, so repeated calls in one test
// overwrite the same file, which the refusal loop relies on.
std::shared_ptr<IXMLRptCategoriesType> Load(const ovisto::testing::TempFolder& folder,
                                            const std::string& xml) {
  const std::string file = folder / "categorias.xml";
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before LoadRptCategories opens it.
  std::ofstream(file) << xml;
  return LoadRptCategories(QString::fromStdString(file));
}

TEST(RptCategories, ReadsChildElementsOnly) {
  ovisto::testing::TempFolder folder;
  // Only the two Category elements directly under the root are counted. The one nested inside
  // Other is skipped, and unknown children such as Extra are ignored.
  const auto categories = Load(folder, R"(<?xml version="1.0" encoding="UTF-8"?>
<RptCategories>
  <Category>
    <ID>Ventas</ID><Description>Ventas del día</Description><Order>2</Order>
    <Icon>ventas.png</Icon><Color>clSkyBlue</Color><Extra>x</Extra>
  </Category>
  <Category ID="Caja" Order="9"><id>caja</id><ID>Caja </ID><ID>Otra</ID></Category>
  <Other><Category><ID>dentro</ID></Category></Other>
</RptCategories>)");
  ASSERT_EQ(categories->Count(), 2);
  const auto ventas = categories->Get_Category(0);
  EXPECT_EQ(ventas->Get_ID(), "Ventas");
  EXPECT_EQ(ventas->Get_Description(), "Ventas del día");
  EXPECT_EQ(ventas->Get_Order(), 2);
  EXPECT_EQ(ventas->Get_Icon(), "ventas.png");
  EXPECT_EQ(ventas->Get_Color(), "clSkyBlue");
  const auto caja = categories->Get_Category(1);
  EXPECT_EQ(caja->Get_ID(), "Caja ");  // the first "ID" element, untrimmed; attributes unread
  EXPECT_EQ(caja->Get_Order(), 0);     // no Order element
  EXPECT_EQ(caja->Get_Icon(), "");
  // Index 2 is past the two loaded records, so the accessor raises std::out_of_range.
  EXPECT_THROW(categories->Get_Category(2), std::out_of_range);

  caja->Set_Order(5);
  EXPECT_EQ(caja->Get_Order(), 5);
  // Insert(0) adds a blank record at index 0, raising the count from 2 to 3.
  EXPECT_EQ(categories->Insert(0)->Get_ID(), "");
  EXPECT_EQ(categories->Count(), 3);
}

TEST(RptCategories, AnOrderThatIsNoIntegerRaisesWhenRead) {
  ovisto::testing::TempFolder folder;
  const auto categories =
      Load(folder,
           "<RptCategories><Category><ID>A</ID><Order>primero</Order></Category>"
           "</RptCategories>");
  // The non-numeric text is accepted at load time. Only Get_Order tries the integer conversion,
  // and that is where rtl::EConvertError is raised.
  EXPECT_THROW(categories->Get_Category(0)->Get_Order(), rtl::EConvertError);
}

TEST(RptCategories, RefusesFilesThatAreNoCategoriesDocument) {
  ovisto::testing::TempFolder folder;
  // An empty root is a valid document with zero categories, not a refusal.
  EXPECT_EQ(Load(folder, "<RptCategories/>")->Count(), 0);
  // Unclosed elements, non-XML text, an empty file and a document whose root has another name are
  // all refused in the same way.
  for (const char* xml : {"<RptCategories><Category>", "no es xml", "",
                          "<Categorias><Category><ID>A</ID></Category></Categorias>"}) {
    SCOPED_TRACE(xml);
    EXPECT_THROW(Load(folder, xml), std::runtime_error);
  }
  // A file that was never written is refused with the same exception type as a malformed one.
  EXPECT_THROW(LoadRptCategories(QString::fromStdString(folder / "falta.xml")), std::runtime_error);
}

}  // namespace
}  // namespace ovisto::components
