#pragma once

// Labels that show one string value of a program's version information and refresh
// themselves when their source changes (another file, enabled, disabled).
//
// A label and its source speak by message: the label sends CM_VERSIONINFOUIATTACH or
// CM_VERSIONINFOUIDETACH to the source's Dispatch, the source sends CM_VERSIONINFOCHANGE to
// every attached label's Dispatch, in the order they attached. A label detaches itself when
// it is destroyed; a source that is destroyed first tells its labels (Notification), which
// then show no value. GUI thread only.

#include <QLabel>
#include <QString>
#include <cstdint>
#include <vector>

namespace ovisto::components {

class TCustomVersionInfoLabel;
class TVersionInfoSource;

inline constexpr std::uint32_t CM_VERSIONINFOCHANGE = 0xF000;
inline constexpr std::uint32_t CM_VERSIONINFOUIATTACH = 0xF001;
inline constexpr std::uint32_t CM_VERSIONINFOUIDETACH = 0xF002;

// A message between a label and a source: its number, then the sender (the label for attach
// and detach, null for a change).
struct TCMVersionInfoUi {
  std::uint32_t Msg = 0;
  TCustomVersionInfoLabel* Sender = nullptr;
};

enum class TOperation { opInsert, opRemove };

// What a label reads its value from.
class TVersionInfoSource {
 public:
  TVersionInfoSource() = default;
  virtual ~TVersionInfoSource();
  TVersionInfoSource(const TVersionInfoSource&) = delete;
  TVersionInfoSource& operator=(const TVersionInfoSource&) = delete;

  // The named string value; empty when disabled, without data or when the value is missing.
  virtual QString QueryStringValue(const QString& name) const = 0;

  // Attach (once, never null) and detach; other messages are ignored.
  virtual void Dispatch(const TCMVersionInfoUi& message);
  // CM_VERSIONINFOCHANGE to every attached label.
  void DoChanged();
  const std::vector<TCustomVersionInfoLabel*>& AttachedLabels() const { return attached_; }

 private:
  std::vector<TCustomVersionInfoLabel*> attached_;
};

class TCustomVersionInfoLabel : public QLabel {
 public:
  explicit TCustomVersionInfoLabel(QWidget* parent = nullptr);
  ~TCustomVersionInfoLabel() override;

  TVersionInfoSource* VersionInfo() const { return versionInfo_; }
  // Detaches from the current source, attaches to the new one, refreshes; nothing when it is
  // the current one.
  void SetVersionInfo(TVersionInfoSource* versionInfo);

  // While designing, missing data shows as a bracketed hint instead of nothing.
  void SetDesigning(bool designing);
  bool Designing() const { return designing_; }

  // Kept, never shown: the text always comes from the version information.
  void SetCaption(const QString& caption) { caption_ = caption; }
  const QString& Caption() const { return caption_; }

  // Shows GetLabelText() again (plain text: an ampersand stays an ampersand).
  void UpdateLabelContent();
  void Dispatch(const TCMVersionInfoUi& message);
  void Notification(TVersionInfoSource* component, TOperation operation);
  QString GetLabelText() const;

 protected:
  virtual QString GetVersionLabelText() const = 0;

 private:
  void CMVersionInfoChange() { UpdateLabelContent(); }

  TVersionInfoSource* versionInfo_ = nullptr;
  bool designing_ = false;
  QString caption_;
};

// A label of one fixed string value.
template <const char* ValueName>
class TVersionInfoValueLabel : public TCustomVersionInfoLabel {
 public:
  using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

 protected:
  QString GetVersionLabelText() const override {
    return VersionInfo()->QueryStringValue(QLatin1String(ValueName));
  }
};

inline constexpr char kCommentsValue[] = "Comments";
inline constexpr char kCompanyNameValue[] = "CompanyName";
inline constexpr char kFileDescriptionValue[] = "FileDescription";
inline constexpr char kFileVersionValue[] = "FileVersion";
inline constexpr char kInternalNameValue[] = "InternalName";
inline constexpr char kLegalCopyrightValue[] = "LegalCopyright";
inline constexpr char kLegalTrademarksValue[] = "LegalTrademarks";
inline constexpr char kOriginalFileNameValue[] = "OriginalFileName";
inline constexpr char kProductNameValue[] = "ProductName";
inline constexpr char kProductVersionValue[] = "ProductVersion";

using TVersionInfoCommentsLabel = TVersionInfoValueLabel<kCommentsValue>;
using TVersionInfoCompanyNameLabel = TVersionInfoValueLabel<kCompanyNameValue>;
using TVersionInfoFileDescriptionLabel = TVersionInfoValueLabel<kFileDescriptionValue>;
using TVersionInfoFileVersionLabel = TVersionInfoValueLabel<kFileVersionValue>;
using TVersionInfoInternalNameLabel = TVersionInfoValueLabel<kInternalNameValue>;
using TVersionInfoLegalCopyrightLabel = TVersionInfoValueLabel<kLegalCopyrightValue>;
using TVersionInfoLegalTrademarksLabel = TVersionInfoValueLabel<kLegalTrademarksValue>;
using TVersionInfoOriginalFileNameLabel = TVersionInfoValueLabel<kOriginalFileNameValue>;
using TVersionInfoProductNameLabel = TVersionInfoValueLabel<kProductNameValue>;
using TVersionInfoProductVersionLabel = TVersionInfoValueLabel<kProductVersionValue>;

// A label of any named string value.
class TVersionInfoGenericLabel : public TCustomVersionInfoLabel {
 public:
  using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

  const QString& StringEntry() const { return stringEntry_; }
  void SetStringEntry(const QString& name);

 protected:
  // "(Undefined generic entry)" while StringEntry is empty.
  QString GetVersionLabelText() const override;

 private:
  QString stringEntry_;
};

}  // namespace ovisto::components
