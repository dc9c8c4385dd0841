/*
 * Handles the attach, detach and change messages between version-information sources and their
 * labels, and picks the text a label shows. A label joins a source by sending attach to the
 * source's Dispatch. The source's DoChanged sends a change message back to each attached label,
 * which then reads its text again. Whichever side is destroyed first unhooks the other.
 */
#include "components/VersionInfoLabels.h"

#include <algorithm>

namespace ovisto::components {

TVersionInfoSource::~TVersionInfoSource() {
  // A copy is walked so that a change to attached_ during a label's call cannot invalidate the
  // loop.
  const std::vector<TCustomVersionInfoLabel*> labels = attached_;
  for (TCustomVersionInfoLabel* label : labels) label->Notification(this, TOperation::opRemove);
}

void TVersionInfoSource::Dispatch(const TCMVersionInfoUi& message) {
  // A null sender is ignored, so attached_ never holds null.
  if (message.Sender == nullptr) return;
  const auto found = std::find(attached_.begin(), attached_.end(), message.Sender);
  // Attach only adds an absent label, so each label is listed once. Detaching an unknown label
  // does nothing.
  if (message.Msg == CM_VERSIONINFOUIATTACH && found == attached_.end()) {
    attached_.push_back(message.Sender);
  } else if (message.Msg == CM_VERSIONINFOUIDETACH && found != attached_.end()) {
    attached_.erase(found);
  }
}

void TVersionInfoSource::DoChanged() {
  const std::vector<TCustomVersionInfoLabel*> labels = attached_;
  for (TCustomVersionInfoLabel* label : labels) label->Dispatch({CM_VERSIONINFOCHANGE, nullptr});
}

TCustomVersionInfoLabel::TCustomVersionInfoLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // With no source and not designing, the label starts empty.
  UpdateLabelContent();
}

TCustomVersionInfoLabel::~TCustomVersionInfoLabel() {
  // Detaching keeps the source from later calling a destroyed label.
  if (versionInfo_ != nullptr) versionInfo_->Dispatch({CM_VERSIONINFOUIDETACH, this});
}

void TCustomVersionInfoLabel::SetVersionInfo(TVersionInfoSource* versionInfo) {
  if (versionInfo == versionInfo_) return;
  // The old source is detached before the new one is attached, so only the new source notifies
  // this label.
  if (versionInfo_ != nullptr) versionInfo_->Dispatch({CM_VERSIONINFOUIDETACH, this});
  versionInfo_ = versionInfo;
  if (versionInfo_ != nullptr) versionInfo_->Dispatch({CM_VERSIONINFOUIATTACH, this});
  UpdateLabelContent();
}

void TCustomVersionInfoLabel::SetDesigning(bool designing) {
  designing_ = designing;
  UpdateLabelContent();
}

void TCustomVersionInfoLabel::UpdateLabelContent() {
  setText(GetLabelText());
}

void TCustomVersionInfoLabel::Dispatch(const TCMVersionInfoUi& message) {
  if (message.Msg == CM_VERSIONINFOCHANGE) CMVersionInfoChange();
}

void TCustomVersionInfoLabel::Notification(TVersionInfoSource* component, TOperation operation) {
  // Only the label's current source clears it; a notice from any other source is ignored.
  if (operation == TOperation::opRemove && component != nullptr && component == versionInfo_) {
    versionInfo_ = nullptr;
    UpdateLabelContent();
  }
}

QString TCustomVersionInfoLabel::GetLabelText() const {
  if (versionInfo_ == nullptr) {
    return designing_ ? QStringLiteral("(Assign VersionInfo property)") : QString();
  }
  const QString text = GetVersionLabelText();
  // An empty value shows the hint only while designing.
  if (text.isEmpty() && designing_) return QStringLiteral("(No VersionInfo data)");
  return text;
}

void TVersionInfoGenericLabel::SetStringEntry(const QString& name) {
  stringEntry_ = name;
  UpdateLabelContent();
}

QString TVersionInfoGenericLabel::GetVersionLabelText() const {
  if (stringEntry_.isEmpty()) return QStringLiteral("(Undefined generic entry)");
  // VersionInfo() is non-null here, because GetLabelText calls this only when a source is set.
  return VersionInfo()->QueryStringValue(stringEntry_);
}

}  // namespace ovisto::components
