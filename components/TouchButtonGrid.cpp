/*
 * Lays out touch buttons over a parent widget in pages of Rows × Cols cells. TSetTouchBtn owns its
 * TTouchBtn entries, and each entry drives one TBitBtnWithColor. Insert creates an entry with a
 * hidden button. Arrange drops the old navigation entries, inserts Next/Prev pairs at page
 * boundaries, sets each button's geometry and picture through LayOut, and counts the pages.
 * ShowPage and HidePage switch the visibility of one page's slice of the list. Clicks reach
 * ButtonClick or NavClick, which update colours, sub-grid pages and the selection before calling
 * the user's handler. Pictures are scaled to fit their button and cached on disk under
 * "pics_cache".
 */
#include "components/TouchButtonGrid.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "components/MitchellResample.h"
#include "components/SharedServices.h"

namespace ovisto::components {

namespace {

constexpr const char* kNext = "Next";
constexpr const char* kPrev = "Prev";

QColor NormalColor(const TTouchBtn& entry) {
  return entry.Color.isValid() ? entry.Color : kDefaultTouchColor;
}

// a x b / c with a 64-bit product, rounded to the nearest, halves away from zero; -1 for c = 0.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(static_cast<long long>(c)) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

QImage ToQImage(const TPngImage& png) {
  if (png.ColorType() != COLOR_RGB && png.ColorType() != COLOR_RGBALPHA) {
    throw EPngError(kOnlyRgbMessage);
  }
  const bool alpha = png.ColorType() == COLOR_RGBALPHA;
  QImage image(png.Width(), png.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < png.Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < png.Width(); ++x) {
      line[x] = qRgba(png.Sample(x, y, TPngImage::kRed), png.Sample(x, y, TPngImage::kGreen),
                      png.Sample(x, y, TPngImage::kBlue),
                      alpha ? png.Sample(x, y, TPngImage::kAlpha) : 255);
    }
  }
  return image;
}

// Redrawing of the parent suspended for the lifetime of the object.
class UpdatesSuspended {
 public:
  explicit UpdatesSuspended(QWidget* widget) : widget_(widget) {
    if (widget_ != nullptr) {
      wasEnabled_ = widget_->updatesEnabled();
      widget_->setUpdatesEnabled(false);
    }
  }
  ~UpdatesSuspended() {
    if (widget_ != nullptr) {
      widget_->setUpdatesEnabled(wasEnabled_);
      widget_->update();
    }
  }
  UpdatesSuspended(const UpdatesSuspended&) = delete;
  UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

 private:
  QWidget* widget_;
  bool wasEnabled_ = true;
};

}  // namespace

TMessageSink DefaultMessageSink() {
  // The icon, caption and text are captured by value, so they outlive the call that reported them.
  return [](QMessageBox::Icon icon, const QString& caption, const QString& text) {
    // Shown from the event loop, never inside the grid operation that reports it.
    QTimer::singleShot(0, [icon, caption, text] {
      QMessageBox box(icon, caption.isEmpty() ? QCoreApplication::applicationName() : caption,
                      text);
      box.exec();
    });
  };
}

// ---------------------------------------------------------------------------------------------
// TTouchBtn

TTouchBtn::TTouchBtn(TSetTouchBtn* owner) : Owner(owner) {}

TTouchBtn::~TTouchBtn() {
  if (Button != nullptr) {
    // Disconnecting first stops a queued click from calling ButtonClick on this entry after it is
    // freed; deleteLater lets the entry be destroyed from inside its own button's click handler.
    QObject::disconnect(Button, nullptr, nullptr, nullptr);
    Button->SetGlyph(QImage());
    Button->hide();
    Button->deleteLater();
    Button = nullptr;
  }
  if (SubGrid) SubGrid->Clear();
}

bool TTouchBtn::IsNavButton() const {
  // An entry counts as navigation only when its caption and its hint both match, so a user entry
  // captioned "Next" with another hint stays an ordinary button.
  return (Hint == ">" && Caption == kNext) || (Hint == "<" && Caption == kPrev);
}

void TTouchBtn::SetPicture(const QString& file) {
  PictureFile = file;
  const std::string productFolder = ProductDataFolder();
  if (productFolder.empty()) {
    CachedPictureFile.clear();
    return;
  }
  const QString folder = QString::fromStdString(productFolder) + "/pics_cache/";
  const QFileInfo info(file);
  // Example: "/x/logo.png" gives ".png". A name ending in '.' gives "." and a name with no dot
  // gives no extension.
  const QString extension =
      info.suffix().isEmpty() && !file.endsWith('.') ? QString() : "." + info.suffix();
  QString name = info.fileName();
  if (!extension.isEmpty()) name.remove(extension, Qt::CaseSensitive);
  const int height = Button != nullptr ? Button->height() : 0;
  const int width = Button != nullptr ? Button->width() : 0;
  // Example: folder ".../pics_cache/", "logo.png" and a button 80 high and 120 wide give
  // ".../pics_cache/logo_cached80_120.png". A new button size therefore gives a new cache name.
  CachedPictureFile =
      QString::asprintf("%s%s%s%i_%i%s", qUtf8Printable(folder), qUtf8Printable(name), "_cached",
                        height, width, qUtf8Printable(extension));
}

bool TTouchBtn::CacheIsFresh() const {
  const QFileInfo cached(CachedPictureFile);
  if (CachedPictureFile.isEmpty() || !cached.isFile()) return false;
  const QFileInfo source(PictureFile);
  // The cache is fresh when it exists and its source is either gone or not newer than it.
  return !source.isFile() || source.lastModified() <= cached.lastModified();
}

void TTouchBtn::UpdateButton() {
  if (Button == nullptr) return;
  TBitBtnWithColor& button = *Button;
  button.SetColor(NormalColor(*this));
  button.setToolTip(Hint.isEmpty() ? Caption : Hint);
  button.setFont(Font);

  // Recomputes the cache name from the button's current size before the cache is consulted.
  SetPicture(PictureFile);
  QString picture;
  bool fromCache = false;
  if (CacheIsFresh()) {
    picture = CachedPictureFile;
    fromCache = true;
  } else if (!PictureFile.isEmpty() && QFileInfo(PictureFile).isFile()) {
    picture = PictureFile;
  }

  // A glyph set directly on the entry takes precedence over any picture file.
  if (!Glyph.isNull()) {
    button.SetGlyph(Glyph);
    button.SetLayout(GlyphLayout);
    return;
  }
  if (picture.isEmpty()) {
    button.setText(Caption);
    return;
  }
  try {
    if (Owner->ShowCaptions) button.setText(Caption);
    const bool isPng = QFileInfo(picture).suffix().compare("png", Qt::CaseInsensitive) == 0;
    TPngImage png;
    QImage other;
    QSize pictureSize;
    if (isPng) {
      png = TPngImage::LoadFromFile(picture.toStdString());
      pictureSize = QSize(png.Width(), png.Height());
    } else {
      QImageReader reader(picture);
      other = reader.read();
      if (other.isNull()) throw std::runtime_error(reader.errorString().toStdString());
      pictureSize = other.size();
    }

    // Room is kept below the picture for the caption: three times the font's pixel size, and none
    // when the text is blank.
    const int captionSpace =
        button.text().trimmed().isEmpty() ? 0 : 3 * std::abs(QFontInfo(button.font()).pixelSize());
    button.SetLayout(TButtonLayout::blGlyphTop);
    const int areaWidth = button.width() - 2;
    const int areaHeight = button.height() - captionSpace;
    if (areaWidth < 1 || areaHeight < 1) {
      throw std::runtime_error("El botón es demasiado pequeño para su imagen");
    }
    const int pw = pictureSize.width();
    const int ph = pictureSize.height();
    int w = areaWidth;
    int h = areaHeight;
    // Fits the picture's aspect ratio into the area. Example: a 100×60 area and a 200×100 picture
    // give 2 < 1 as false, so h = MulDiv(100, 100, 200) = 50, and the glyph is 100×50.
    if (pw / ph < w / h) {
      w = MulDiv(h, pw, ph);
    } else {
      h = MulDiv(w, ph, pw);
    }
    // Scales both sides down by the same ratio when the first fit is still wider than the area;
    // the next block does the same for height.
    if (w > areaWidth) {
      const float r = static_cast<float>(w) / static_cast<float>(areaWidth);
      w = static_cast<int>(w / r);
      h = static_cast<int>(h / r);
    }
    if (areaHeight < h) {
      const float r = static_cast<float>(h) / static_cast<float>(areaHeight);
      h = static_cast<int>(h / r);
      w = static_cast<int>(w / r);
    }

    QImage glyph(button.width(), areaHeight, QImage::Format_ARGB32_Premultiplied);
    if (isPng) {
      if (!fromCache) {
        // The PNG is resized in place and written as the cache; a PNG from the cache already has
        // its size.
        SmoothResizePng(png, w, h);
        if (!CachedPictureFile.isEmpty()) {
          QDir().mkpath(QFileInfo(CachedPictureFile).absolutePath());
          png.SaveToFile(CachedPictureFile.toStdString());
        }
      }
      glyph.fill(Qt::transparent);
      QPainter painter(&glyph);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRect((button.width() - w) / 2, (areaHeight - h) / 2, w, h), ToQImage(png));
    } else {
      QImage work;
      if (!fromCache) {
        // Both sides are at least 1, so a very thin area never asks for a zero-sized image.
        work = MitchellStretch(other, std::max(w, 1), std::max(h, 1));
        SaveCachedPicture(work);
      } else {
        work = other.convertToFormat(QImage::Format_ARGB32);
      }
      // The glyph's background takes the colour of the scaled picture's top-left pixel, and the
      // picture is drawn centred at its own size.
      glyph.fill(work.pixel(0, 0));
      QPainter painter(&glyph);
      painter.drawImage(QPoint((button.width() - w) / 2, (areaHeight - h) / 2), work);
    }
    button.SetGlyph(glyph);
  } catch (const std::exception& error) {
    // Load and scale errors are reported through the grid's message sink instead of leaving
    // UpdateButton.
    Owner->ShowMessage(QMessageBox::NoIcon, QString(), QString::fromUtf8(error.what()));
  }
}

void TTouchBtn::SaveCachedPicture(const QImage& bitmap) {
  if (CachedPictureFile.isEmpty()) return;
  const QString extension = QFileInfo(CachedPictureFile).suffix().toUpper();
  QByteArray format;
  if (extension == "JPG" || extension == "JPE" || extension == "JPEG") {
    format = "JPG";
  } else if (extension == "BMP" || extension == "DIB") {
    format = "BMP";
  } else {
    return;  // no writer for the format (GIF included): scaled again at every display
  }
  QDir().mkpath(QFileInfo(CachedPictureFile).absolutePath());
  QImageWriter writer(CachedPictureFile, format);
  // JPEG has no alpha channel, so the image is converted to RGB32 before it is written.
  if (!writer.write(format == "JPG" ? bitmap.convertToFormat(QImage::Format_RGB32) : bitmap)) {
    Owner->ShowMessage(QMessageBox::Critical, "Error guardando imagen",
                       "Error guardando caché " + CachedPictureFile + "\n" + writer.errorString());
  }
}

void TTouchBtn::ButtonClick(QObject* sender) {
  TSetTouchBtn& grid = *Owner;
  TTouchBtn* const selected = grid.Selected();
  // Runs on both the normal and the exception path, so the clicked entry becomes the selection and
  // takes SelectedColor even when switching sub-grids throws.
  const auto finish = [&] {
    if (this != grid.Selected()) {
      grid.SetSelected(this);
      if (SelectedColor.isValid() && Button != nullptr) Button->SetColor(SelectedColor);
    }
  };
  try {
    if (selected != nullptr && selected->Button != nullptr) {
      selected->Button->SetColor(NormalColor(*selected));
    }
    // Sub-grid pages change only when a different entry is clicked: the old selection's current
    // sub-page is hidden and the new sub-grid's first page is shown.
    if (SubGrid && this != selected) {
      if (selected != nullptr && selected->SubGrid) {
        selected->SubGrid->HidePage(static_cast<std::uint16_t>(selected->SubGrid->CurrentPage()));
      }
      SubGrid->ShowPage(0);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // The handler may clear this grid (and so free this entry): nothing of it is used after.
  const TNotifyEvent handler = OnClick;
  if (handler) handler(sender);
}

void TTouchBtn::NavClick(QObject* sender) {
  TSetTouchBtn& grid = *Owner;
  // The direction comes from the sender's tooltip; a sender that is not a TBitBtnWithColor skips
  // the paging but still fires OnPageChange.
  if (auto* button = dynamic_cast<TBitBtnWithColor*>(sender)) {
    const auto page = static_cast<std::uint16_t>(grid.CurrentPage());
    if (button->toolTip() == "<") {
      grid.HidePage(page);
      if (page > 0) grid.ShowPage(page - 1);
    } else if (button->toolTip() == ">") {
      grid.HidePage(page);
      grid.ShowPage(page + 1);
    }
  }
  const TNotifyEvent handler = grid.OnPageChange;
  if (handler) handler(sender);
}

// ---------------------------------------------------------------------------------------------
// TSetTouchBtn

TSetTouchBtn::TSetTouchBtn() = default;

TSetTouchBtn::TSetTouchBtn(TTouchBtn* ownerItem) : OwnerItem(ownerItem) {
  if (ownerItem != nullptr && ownerItem->Owner != nullptr) {
    // A sub-grid reports its messages through the same sink as the grid that owns its entry.
    ShowMessage = ownerItem->Owner->ShowMessage;
  }
}

TSetTouchBtn::~TSetTouchBtn() {
  Clear();
}

TTouchBtn* TSetTouchBtn::Insert(int index) {
  if (index < 0 || index > Count()) throw std::out_of_range("Índice de botón fuera de rango");
  auto entry = std::make_unique<TTouchBtn>(this);
  auto* button = new TBitBtnWithColor(Parent.data());
  button->setVisible(false);
  button->SetLayout(TButtonLayout::blGlyphRight);
  TTouchBtn* raw = entry.get();
  // The connection's context is the button, so it ends when the button is deleted; the raw entry
  // pointer stays valid because ~TTouchBtn disconnects the button first.
  QObject::connect(button, &QPushButton::clicked, button,
                   [raw, button] { raw->ButtonClick(button); });
  entry->Button = button;
  items_.insert(items_.begin() + index, std::move(entry));
  return raw;
}

TTouchBtn* TSetTouchBtn::GetItem(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("Índice de lista fuera de límites (" + std::to_string(index) + ")");
  }
  return items_[static_cast<std::size_t>(index)].get();
}

void TSetTouchBtn::SetUpNavButton(TTouchBtn& entry, bool next) {
  entry.Caption = next ? kNext : kPrev;
  entry.Hint = next ? ">" : "<";
  TBitBtnWithColor& button = *entry.Button;
  button.setVisible(false);
  button.SetColor(NavColor);
  button.setToolTip(entry.Hint);
  QFont font = button.font();
  font.setPointSize(18);
  font.setBold(true);
  button.setFont(font);
  // Removes the ButtonClick connection made by Insert, so this button calls only NavClick.
  QObject::disconnect(&button, &QPushButton::clicked, nullptr, nullptr);
  TTouchBtn* raw = &entry;
  QObject::connect(&button, &QPushButton::clicked, &button,
                   [raw, buttonPtr = &button] { raw->NavClick(buttonPtr); });
  button.SetDragHandlers(OnNavDragOver, OnNavDragDrop);
}

void TSetTouchBtn::InsertNavButtons() {
  const int pageSize = PageSize();
  for (int i = 0; i < Count(); ++i) {
    if (i == 0) continue;
    const bool firstPageEnd = i == pageSize - 1 && pageSize < Count();
    // Example: pageSize 6 and 20 entries. At i = 5 a Next/Prev pair is inserted at 5 and 6, which
    // makes page 0 five entries plus Next. At i = 11 the next pair makes page 1 Prev, four entries
    // and Next. The last page gets a Prev but no Next.
    const bool laterPageEnd = (i + 1) % pageSize == 0 && i + 1 < Count() && i > pageSize;
    if (firstPageEnd || laterPageEnd) {
      SetUpNavButton(*Insert(i), true);
      SetUpNavButton(*Insert(i + 1), false);
      ++i;
    }
  }
}

void TSetTouchBtn::LayOut() {
  const long double margin = static_cast<long double>(Margin) * Scale * 2;
  const long double width = std::trunc((Parent->width() - margin) / Cols - 1);
  const long double height = std::trunc((Parent->height() - margin) / Rows - 1);
  // Negative sizes clamp to 0 and large ones to the 16-bit maximum. Example: width 800, Margin 10,
  // Scale 1 and Cols 4 give trunc(780/4 − 1) = 194.
  buttonWidth_ = static_cast<std::uint16_t>(std::clamp<long double>(width, 0, UINT16_MAX));
  buttonHeight_ = static_cast<std::uint16_t>(std::clamp<long double>(height, 0, UINT16_MAX));
  // Centres the block of cells, which are one pixel apart. Example: (800 − (194·4 + 3)) / 2 = 10.
  const int left0 = (Parent->width() - (buttonWidth_ * Cols + Cols - 1)) / 2;
  const int top0 = (Parent->height() - (buttonHeight_ * Rows + Rows - 1)) / 2;
  const int pageSize = PageSize();
  for (int i = 0; i < Count(); ++i) {
    TTouchBtn& entry = *items_[static_cast<std::size_t>(i)];
    // The position within the page is used, so every page shares the same cells and only
    // visibility tells the pages apart.
    const int r = (i % pageSize) / Cols;
    const int c = (i % pageSize) % Cols;
    if (entry.Button == nullptr) continue;
    TBitBtnWithColor& button = *entry.Button;
    button.setGeometry(left0 + c * (buttonWidth_ + 1), top0 + r * (buttonHeight_ + 1), buttonWidth_,
                       buttonHeight_);
    const bool prev = entry.Caption == kPrev && button.toolTip() == "<";
    const bool next = entry.Caption == kNext && button.toolTip() == ">";
    if (prev || next) {
      // Glyphs come from the large image list only when both sides exceed 100 pixels; index 0 is
      // Prev and 1 is Next, and with no list the button shows an arrow as text.
      const bool large = button.width() > 100 && button.height() > 100;
      const TImageList* images = large ? LargeNavImages : SmallNavImages;
      const int index = prev ? 0 : 1;
      if (images == nullptr) {
        button.setText(prev ? "<" : ">");
      } else if (index < images->Count()) {
        button.SetGlyph(images->Images[static_cast<std::size_t>(index)]);
      }
    } else if (entry.Caption != kNext && entry.Hint != ">" && entry.Caption != kPrev &&
               entry.Hint != "<") {
      entry.UpdateButton();
    }
  }
}

void TSetTouchBtn::Arrange() {
  // Repainting of the parent stays off for the whole of Arrange and is restored with a repaint
  // when the scope ends, even after a throw.
  UpdatesSuspended suspended(Parent.data());
  const auto countPages = [this] {
    const int pageSize = PageSize();
    if (pageSize < 1) {
      pageCount_ = 1;
      return;
    }
    // Rounds up to whole pages, with one page at least. Example: 12 entries in pages of 6 give 2,
    // and 13 give 3.
    pageCount_ = std::max(1, Count() / pageSize + (Count() % pageSize != 0 ? 1 : 0));
  };
  try {
    // The old navigation entries are removed first, so arranging again does not stack a second set
    // of pairs.
    std::erase_if(items_,
                  [](const std::unique_ptr<TTouchBtn>& entry) { return entry->IsNavButton(); });
    if (selected_ != nullptr &&
        std::none_of(items_.begin(), items_.end(),
                     [this](const auto& entry) { return entry.get() == selected_; })) {
      SetItemIndex(-1);
    }
    // A page in the middle holds Prev, Next and at least one entry, so pages of fewer than three
    // cells are refused once the entries do not fit on a single page. Example: PageSize 2 with 5
    // entries throws, while PageSize 2 with 2 entries passes.
    if (PageSize() < 3 && Count() > std::max(PageSize(), 0)) {
      throw std::invalid_argument(
          "La rejilla necesita páginas de al menos 3 botones cuando los botones no caben en una "
          "página");
    }
    if (Count() > 0) {
      if (Parent == nullptr) throw std::logic_error("La rejilla no tiene control padre");
      InsertNavButtons();
      LayOut();
    }
  } catch (...) {
    // The page count is refreshed before the exception moves on, so it matches whatever Arrange
    // left behind.
    countPages();
    throw;
  }
  countPages();
}

void TSetTouchBtn::SetPageVisible(std::uint16_t page, bool visible) {
  const int pageSize = PageSize();
  const int first = page * pageSize;
  // The last page may be short; indices at or beyond Count are not visited.
  for (int i = first; i < first + pageSize && i < Count(); ++i) {
    if (items_[static_cast<std::size_t>(i)]->Button != nullptr) {
      items_[static_cast<std::size_t>(i)]->Button->setVisible(visible);
    }
  }
}

void TSetTouchBtn::ShowPage(std::uint16_t page) {
  {
    // The inner scope restores repainting before the page number and the selection change.
    UpdatesSuspended suspended(Parent.data());
    SetPageVisible(page, true);
  }
  currentPage_ = page;
  // Showing a page selects the first entry when nothing is selected yet.
  if (itemIndex_ == -1) SetItemIndex(Count() > 0 ? 0 : -1);
}

void TSetTouchBtn::HidePage(std::uint16_t page) {
  UpdatesSuspended suspended(Parent.data());
  SetPageVisible(page, false);
  if (HideSubGrids && selected_ != nullptr) {
    const int pageSize = PageSize();
    const int first = page * pageSize;
    for (int i = first; i < first + pageSize && i < Count(); ++i) {
      TTouchBtn& entry = *items_[static_cast<std::size_t>(i)];
      if (!entry.SubGrid) continue;
      // Each sub-grid on the page hides the page that the selected entry's sub-grid is on, or else
      // its own current page.
      const int subPage =
          selected_->SubGrid ? selected_->SubGrid->CurrentPage() : entry.SubGrid->CurrentPage();
      entry.SubGrid->HidePage(static_cast<std::uint16_t>(subPage));
    }
  }
}

void TSetTouchBtn::Clear() {
  {
    UpdatesSuspended suspended(Parent.data());
    // Destroying the entries runs ~TTouchBtn, which hides their buttons, queues them for deletion
    // and clears their sub-grids.
    items_.clear();
  }
  currentPage_ = 0;
  SetItemIndex(-1);
}

void TSetTouchBtn::SetItemIndex(int index) {
  if (index < 0) {
    itemIndex_ = -1;
    selected_ = nullptr;
    return;
  }
  // An index at or beyond Count clears the selection instead of failing.
  itemIndex_ = index < Count() ? index : -1;
  selected_ = itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)].get() : nullptr;
}

void TSetTouchBtn::SetSelected(TTouchBtn* item) {
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [item](const auto& entry) { return entry.get() == item; });
  // A pointer that is not in the list clears the selection.
  SetItemIndex(found == items_.end() ? -1 : static_cast<int>(found - items_.begin()));
}

}  // namespace ovisto::components
