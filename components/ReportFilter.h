#pragma once

// TReportFilter holds the settings of a report-parameter panel: the panel to build on, the
// fonts and margins of its labels and edits, and the event that supplies a parameter's value.
// It builds nothing itself: it keeps the settings for the host. The report engine that the
// panel's parameters would come from does not exist on this platform, so the filter holds no
// reference to one. GUI thread only.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace ovisto::components {

class TReportFilter : public QObject {
 public:
  using TOnSearchParamValue = std::function<QVariant(QObject* sender, const QString& paramName)>;

  explicit TReportFilter(QObject* owner = nullptr) : QObject(owner) {}

  TOnSearchParamValue OnSearchParamValue;
  QPointer<QWidget> OwnerPanel;
  std::int32_t TopMargin = 30;
  std::int32_t LeftMargin = 15;
  std::int32_t LabelWidth = 150;
  std::int32_t EditMargin = 10;

  // The setters copy the given font into the filter's own.
  const QFont& LabelFont() const { return labelFont_; }
  void SetLabelFont(const QFont& font) { labelFont_ = font; }
  const QFont& EditFont() const { return editFont_; }
  void SetEditFont(const QFont& font) { editFont_ = font; }

 private:
  QFont labelFont_;
  QFont editFont_;
};

}  // namespace ovisto::components
