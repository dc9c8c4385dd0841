#pragma once

// A grid of large coloured touch buttons laid out on a parent widget in pages of Cols x Rows.
// When the buttons do not fit one page the grid inserts a "Next" button as the last button
// of every page but the last and a "Prev" button as the first of every page but the first.
// A button may own a sub-grid that its click shows (the report catalogue: category buttons
// with a grid of report buttons each).
//
// Pictures are scaled to the button once and kept in "<product data>/pics_cache", named after
// the picture and the button size; a cached copy older than its picture is made again.
//
// Ownership: the grid owns its TTouchBtn entries; each entry owns its button widget (a child
// of the grid's Parent, deleted through deleteLater so that a button may clear its own grid
// from its click handler), its glyph and its sub-grid. GUI thread only. No operation runs the
// event loop, so nothing else runs inside Arrange, ShowPage, HidePage, Clear or a click.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "components/ColorButton.h"
#include "components/GraphicsHelpers.h"

namespace ovisto::components {

class TSetTouchBtn;

using TNotifyEvent = std::function<void(QObject* sender)>;

// Shows a message to the user: icon, caption, text. Grids show their picture problems
// through it; the default queues a message box for the event loop.
using TMessageSink =
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>;
TMessageSink DefaultMessageSink();

// Colour of a button whose Color is not set (red 0xDA, green 0xC1, blue 0x12).
inline const QColor kDefaultTouchColor = QColor(0xDA, 0xC1, 0x12);
// The platform's button face colour.
inline const QColor kBtnFaceColor = QColor(0xF0, 0xF0, 0xF0);

class TTouchBtn {
 public:
  explicit TTouchBtn(TSetTouchBtn* owner);
  ~TTouchBtn();
  TTouchBtn(const TTouchBtn&) = delete;
  TTouchBtn& operator=(const TTouchBtn&) = delete;

  QString Id;
  QString Caption;                    // "Next" / "Prev" on navigation buttons
  QPointer<TBitBtnWithColor> Button;  // owned; null once its parent widget is gone
  QColor Color;                       // invalid: kDefaultTouchColor
  QColor SelectedColor;               // invalid: keep Color while selected
  QFont Font;
  QString Hint;  // empty: the caption; ">" / "<" on navigation buttons
  TButtonLayout GlyphLayout = TButtonLayout::blGlyphLeft;
  std::unique_ptr<TSetTouchBtn> SubGrid;
  QString PictureFile;
  QString CachedPictureFile;
  TNotifyEvent OnClick;  // called with the button widget as sender
  QImage Glyph;          // a ready glyph replaces the picture when set
  TSetTouchBtn* Owner = nullptr;

  bool IsNavButton() const;

  // Sets PictureFile and names its cached copy for the button's current size:
  // "<folder>/<name without every occurrence of its extension>_cached<H>_<W><extension>".
  void SetPicture(const QString& file);
  void SetOnClick(TNotifyEvent handler) { OnClick = std::move(handler); }
  // Colour, hint, font and picture onto the button widget.
  void UpdateButton();
  // Writes the bitmap to CachedPictureFile when its extension is JPG, JPE, JPEG, BMP or DIB.
  void SaveCachedPicture(const QImage& bitmap);
  void ButtonClick(QObject* sender);
  void NavClick(QObject* sender);

 private:
  bool CacheIsFresh() const;
};

class TSetTouchBtn {
 public:
  TSetTouchBtn();
  // A sub-grid of `ownerItem`; it shows its messages through the owner grid's sink.
  explicit TSetTouchBtn(TTouchBtn* ownerItem);
  ~TSetTouchBtn();
  TSetTouchBtn(const TSetTouchBtn&) = delete;
  TSetTouchBtn& operator=(const TSetTouchBtn&) = delete;

  // Settings, set by the user before Arrange.
  QPointer<QWidget> Parent;  // not owned; buttons of a destroyed parent go with it
  int Cols = 0;
  int Rows = 0;
  std::uint16_t Margin = 0;
  double Scale = 1.0;
  bool ShowCaptions = false;
  QColor NavColor = kBtnFaceColor;
  const TImageList* SmallNavImages = nullptr;  // Prev = image 0, Next = image 1; not owned
  const TImageList* LargeNavImages = nullptr;  // for buttons over 100 x 100 pixels
  bool HideSubGrids = false;
  TNotifyEvent OnPageChange;
  int StartIndex = -1;  // kept for the grid's user; the grid never changes it
  TBitBtnWithColor::DragOverHandler OnNavDragOver;
  TBitBtnWithColor::DragDropHandler OnNavDragDrop;
  TTouchBtn* OwnerItem = nullptr;
  TMessageSink ShowMessage = DefaultMessageSink();

  int Count() const { return static_cast<int>(items_.size()); }
  int ItemIndex() const { return itemIndex_; }
  int CurrentPage() const { return currentPage_; }
  TTouchBtn* Selected() const { return selected_; }
  int PageCount() const { return pageCount_; }
  std::uint16_t ButtonWidth() const { return buttonWidth_; }
  std::uint16_t ButtonHeight() const { return buttonHeight_; }

  TTouchBtn* Add() { return Insert(Count()); }
  // A new entry with an invisible button widget on Parent, at `index` (0..Count).
  TTouchBtn* Insert(int index);
  // Throws std::out_of_range outside 0..Count-1.
  TTouchBtn* GetItem(int index) const;
  int PageSize() const { return Cols * Rows; }
  // Buttons that are not navigation buttons.
  int ItemCount() const { return Count() - (PageCount() * 2 - 2); }

  // Removes old navigation buttons, inserts new ones, places every button and refreshes the
  // item buttons, then counts the pages. A page of fewer than 3 buttons cannot hold Prev, an
  // item and Next: when the items do not fit one such page, std::invalid_argument is thrown
  // and no navigation button is inserted. Needs Parent when there are buttons.
  void Arrange();
  void ShowPage(std::uint16_t page);
  void HidePage(std::uint16_t page);
  // Frees every entry; count, page and selection back to their start values.
  void Clear();
  void SetItemIndex(int index);
  void SetSelected(TTouchBtn* item);

 private:
  void InsertNavButtons();
  void SetUpNavButton(TTouchBtn& entry, bool next);
  void LayOut();
  void SetPageVisible(std::uint16_t page, bool visible);

  std::vector<std::unique_ptr<TTouchBtn>> items_;
  std::uint16_t buttonWidth_ = 0;
  std::uint16_t buttonHeight_ = 0;
  int itemIndex_ = -1;
  int currentPage_ = 0;
  TTouchBtn* selected_ = nullptr;
  int pageCount_ = 1;
};

}  // namespace ovisto::components
