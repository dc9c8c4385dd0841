/*
 * A QPushButton that paints itself. paintEvent fills the face with the set colour or the palette's
 * button colour, draws the glyph on the side the layout picks and moves the caption area away from
 * it, overlays the list's hot image while the pointer is over the button, then draws the caption.
 * Each setter stores its value and calls update() so the next paint shows it. Drag events go to
 * the two optional handlers, which are set together.
 */
#include "components/ColorButton.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

#include "components/GraphicsHelpers.h"

namespace ovisto::components {

TBitBtnWithColor::TBitBtnWithColor(QWidget* parent) : QPushButton(parent) {
  // The button never takes keyboard focus.
  setFocusPolicy(Qt::NoFocus);
}

void TBitBtnWithColor::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void TBitBtnWithColor::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  update();
}

void TBitBtnWithColor::SetLayout(TButtonLayout layout) {
  layout_ = layout;
  update();
}

void TBitBtnWithColor::SetImages(const TImageList* images, int hotIndex, int margin) {
  images_ = images;
  hotIndex_ = hotIndex;
  imageMargin_ = margin;
  // WA_Hover makes Qt repaint on pointer enter and leave, which the hot image needs. It is off
  // when there is no list.
  setAttribute(Qt::WA_Hover, images != nullptr);
  update();
}

void TBitBtnWithColor::SetDragHandlers(DragOverHandler onDragOver, DragDropHandler onDragDrop) {
  onDragOver_ = std::move(onDragOver);
  onDragDrop_ = std::move(onDragDrop);
  // Drops are accepted only while at least one handler is set.
  setAcceptDrops(onDragOver_ != nullptr || onDragDrop_ != nullptr);
}

void TBitBtnWithColor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect();
  QColor face = color_.isValid() ? color_ : palette().color(QPalette::Button);
  // A pressed button is 15% darker, and its one-pixel border is darker still.
  if (isDown()) face = face.darker(115);
  painter.fillRect(area, face);
  painter.setPen(face.darker(150));
  painter.drawRect(area.adjusted(0, 0, -1, -1));

  // The caption starts 2 pixels in and then gives up the glyph's side. For example, a
  // 16-pixel-wide left glyph moves the text's left edge to 18.
  QRect textArea = area.adjusted(2, 2, -2, -2);
  if (!glyph_.isNull()) {
    const QSize size = glyph_.size();
    QPoint at;
    switch (layout_) {
      case TButtonLayout::blGlyphTop:
        at = QPoint((area.width() - size.width()) / 2, 0);
        textArea.setTop(size.height());
        break;
      case TButtonLayout::blGlyphBottom:
        at = QPoint((area.width() - size.width()) / 2, area.height() - size.height());
        textArea.setBottom(area.height() - size.height() - 1);
        break;
      case TButtonLayout::blGlyphLeft:
        at = QPoint(2, (area.height() - size.height()) / 2);
        textArea.setLeft(2 + size.width());
        break;
      case TButtonLayout::blGlyphRight:
        at = QPoint(area.width() - 2 - size.width(), (area.height() - size.height()) / 2);
        textArea.setRight(area.width() - 3 - size.width());
        break;
    }
    painter.drawImage(at, glyph_);
  }
  // The hot index is checked against the list's current count on every paint, so a shorter list
  // draws nothing.
  if (images_ != nullptr && underMouse() && hotIndex_ >= 0 && hotIndex_ < images_->Count()) {
    const QImage& hot = images_->Images[static_cast<std::size_t>(hotIndex_)];
    painter.drawImage(QPoint(imageMargin_, (area.height() - hot.height()) / 2), hot);
  }
  QString caption = text();
  // Carriage returns are dropped so that CR-LF captions break only on the line feed.
  caption.remove(QLatin1Char('\r'));
  // When the glyph leaves no room, textArea is invalid and the caption is not drawn.
  if (!caption.isEmpty() && textArea.isValid()) {
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, caption);
  }
}

void TBitBtnWithColor::dragEnterEvent(QDragEnterEvent* event) {
  // Entering uses the same handler, so the first position is accepted or refused like every later
  // move.
  dragMoveEvent(event);
}

void TBitBtnWithColor::dragMoveEvent(QDragMoveEvent* event) {
  if (onDragOver_) {
    onDragOver_(this, event);
  } else {
    // Ignoring the event refuses a drop at this position.
    event->ignore();
  }
}

void TBitBtnWithColor::dropEvent(QDropEvent* event) {
  if (onDragDrop_) onDragDrop_(this, event);
}

}  // namespace ovisto::components
