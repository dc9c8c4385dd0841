/*
 * Loads the report categories file into memory and serves it as a list of category entries, each
 * keeping the text of its child elements in a name-to-text map. LoadRptCategories streams the file
 * with QXmlStreamReader. Under the root it keeps only "Category" elements, and for each one it
 * keeps the first child element of each name. The typed getters read that map, the setters write
 * it, and Get_Category and Insert check their index against Count before touching the list.
 */
#include "components/ReportCategories.h"

#include <QFile>
#include <QXmlStreamReader>
#include <stdexcept>

#include "platform/rtl/IntConvert.h"

namespace ovisto::components {

// A missing child and a child with empty text both give an empty string, so callers cannot tell
// them apart.
QString TXMLCategoryType::Child(const QString& name) const {
  const auto found = children_.find(name);
  return found == children_.end() ? QString() : found->second;
}

std::int32_t TXMLCategoryType::Get_Order() const {
  const QString text = Child("Order");
  // An empty text is turned into 0 before the conversion is tried, so only non-empty text reaches
  // rtl::StrToInt.
  return text.isEmpty() ? 0 : rtl::StrToInt(text.toStdString());
}

std::shared_ptr<IXMLCategoryType> TXMLRptCategoriesType::Get_Category(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("Índice de categoría fuera de rango");
  return items_[static_cast<std::size_t>(index)];
}

std::shared_ptr<IXMLCategoryType> TXMLRptCategoriesType::Insert(int index) {
  // Unlike Get_Category, index == Count is accepted and appends; Add relies on this by passing
  // Count().
  if (index < 0 || index > Count()) throw std::out_of_range("Índice de categoría fuera de rango");
  auto category = std::make_shared<TXMLCategoryType>();
  items_.insert(items_.begin() + index, category);
  return category;
}

std::shared_ptr<IXMLRptCategoriesType> LoadRptCategories(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(
        QString("No se puede leer %1: %2").arg(fileName, file.errorString()).toStdString());
  }
  auto document = std::make_shared<TXMLRptCategoriesType>();
  QXmlStreamReader xml(&file);
  if (xml.readNextStartElement()) {
    if (xml.name() != QLatin1String("RptCategories")) {
      throw std::runtime_error(QString("%1 no es un fichero de categorías (raíz RptCategories)")
                                   .arg(fileName)
                                   .toStdString());
    }
    // Elements other than "Category" are skipped together with their whole subtree, so their
    // children never reach the inner loop.
    while (xml.readNextStartElement()) {
      if (xml.name() != QLatin1String("Category")) {
        xml.skipCurrentElement();
        continue;
      }
      auto category = std::make_shared<TXMLCategoryType>();
      while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // IncludeChildElements joins the text of nested elements too, and leaves the reader on the
        // child's end tag, so the next readNextStartElement moves on to the next sibling.
        category->SetChildOnce(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
      }
      document->items_.push_back(std::move(category));
    }
  }
  // A parse error ends the loops above early, because readNextStartElement then returns false, and
  // it is reported here with the line where reading stopped.
  if (xml.hasError()) {
    throw std::runtime_error(QString("%1, línea %2: %3")
                                 .arg(fileName)
                                 .arg(xml.lineNumber())
                                 .arg(xml.errorString())
                                 .toStdString());
  }
  return document;
}

}  // namespace ovisto::components
