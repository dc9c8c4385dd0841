#pragma once

// The report categories file ("categorias.xml"): a root "RptCategories" holding "Category"
// elements, each with the child elements "ID" (the key a report names in its "Subject"),
// "Description" (button caption), "Order" (sort key), "Icon" (picture file name) and "Color".
// Other elements and all attributes are ignored; names are case-sensitive.
//
// LoadRptCategories reads the whole file into memory; the document is shared by the
// references handed out (std::shared_ptr) and is never written back. One thread at a time.

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ovisto::components {

class IXMLCategoryType {
 public:
  virtual ~IXMLCategoryType() = default;
  // The text of the child element of that name; empty when it is missing.
  virtual QString Get_ID() const = 0;
  virtual QString Get_Description() const = 0;
  // 0 when missing or empty; another text that is no integer raises rtl::EConvertError.
  virtual std::int32_t Get_Order() const = 0;
  virtual QString Get_Icon() const = 0;
  virtual QString Get_Color() const = 0;
  virtual void Set_ID(const QString& value) = 0;
  virtual void Set_Description(const QString& value) = 0;
  virtual void Set_Order(std::int32_t value) = 0;
  virtual void Set_Icon(const QString& value) = 0;
  virtual void Set_Color(const QString& value) = 0;
};

class IXMLRptCategoriesType {
 public:
  virtual ~IXMLRptCategoriesType() = default;
  virtual int Count() const = 0;
  // Throws std::out_of_range outside 0..Count-1.
  virtual std::shared_ptr<IXMLCategoryType> Get_Category(int index) const = 0;
  virtual std::shared_ptr<IXMLCategoryType> Add() = 0;
  virtual std::shared_ptr<IXMLCategoryType> Insert(int index) = 0;
};

class TXMLCategoryType : public IXMLCategoryType {
 public:
  QString Get_ID() const override { return Child("ID"); }
  QString Get_Description() const override { return Child("Description"); }
  std::int32_t Get_Order() const override;
  QString Get_Icon() const override { return Child("Icon"); }
  QString Get_Color() const override { return Child("Color"); }
  void Set_ID(const QString& value) override { children_["ID"] = value; }
  void Set_Description(const QString& value) override { children_["Description"] = value; }
  void Set_Order(std::int32_t value) override { children_["Order"] = QString::number(value); }
  void Set_Icon(const QString& value) override { children_["Icon"] = value; }
  void Set_Color(const QString& value) override { children_["Color"] = value; }

  // Used while reading: the first element of a name wins.
  void SetChildOnce(const QString& name, const QString& value) {
    children_.try_emplace(name, value);
  }

 private:
  QString Child(const QString& name) const;
  std::map<QString, QString> children_;
};

class TXMLRptCategoriesType : public IXMLRptCategoriesType {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  std::shared_ptr<IXMLCategoryType> Get_Category(int index) const override;
  std::shared_ptr<IXMLCategoryType> Add() override { return Insert(Count()); }
  std::shared_ptr<IXMLCategoryType> Insert(int index) override;

 private:
  friend std::shared_ptr<IXMLRptCategoriesType> LoadRptCategories(const QString& fileName);
  std::vector<std::shared_ptr<TXMLCategoryType>> items_;
};

// Reads the file. A file that cannot be read, is not well-formed XML or whose root element is
// not "RptCategories" raises std::runtime_error naming the file.
std::shared_ptr<IXMLRptCategoriesType> LoadRptCategories(const QString& fileName);

}  // namespace ovisto::components
