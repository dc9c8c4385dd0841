#pragma once

// TBitBtnWithColor: a push button painted in its own colour, with a glyph placed left, right,
// above or below a word-wrapped caption, and optionally an image list whose "hot" image shows
// while the pointer is over the button. No focus frame is drawn. GUI thread only.

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <functional>

namespace ovisto::components {

struct TImageList;

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtnWithColor : public QPushButton {
 public:
  // Drag events a grid hands to its navigation buttons; a drag-over handler accepts the
  // event to allow the drop.
  using DragOverHandler = std::function<void(QObject* sender, QDragMoveEvent* event)>;
  using DragDropHandler = std::function<void(QObject* sender, QDropEvent* event)>;

  explicit TBitBtnWithColor(QWidget* parent = nullptr);

  // An invalid colour paints the palette's button colour.
  void SetColor(const QColor& color);
  QColor Color() const { return color_; }

  void SetGlyph(const QImage& glyph);
  const QImage& Glyph() const { return glyph_; }
  void SetLayout(TButtonLayout layout);
  TButtonLayout Layout() const { return layout_; }

  // Images drawn at the left edge, `margin` pixels in, while the pointer is over the button
  // (image `hotIndex`). The list must outlive the button; null removes it.
  void SetImages(const TImageList* images, int hotIndex, int margin);

  void SetDragHandlers(DragOverHandler onDragOver, DragDropHandler onDragDrop);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QColor color_;
  QImage glyph_;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
  const TImageList* images_ = nullptr;
  int hotIndex_ = -1;
  int imageMargin_ = 0;
  DragOverHandler onDragOver_;
  DragDropHandler onDragDrop_;
};

}  // namespace ovisto::components
