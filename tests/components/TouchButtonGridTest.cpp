/*
 * Exercises TSetTouchBtn, a paged grid of touch buttons placed on a parent widget. The fixture
 * gives each test a 400 by 300 parent and records ShowMessage calls. Items are added with Fill,
 * Arrange lays them out and inserts Next and Prev entries as page breaks, and ShowPage makes one
 * page visible. The tests cover page layout and counts, button geometry, navigation icons, page
 * turning, selection with sub-grids, clearing from a click handler, the picture cache and a saved
 * screenshot.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "components/SharedServices.h"
#include "components/TouchButtonGrid.h"
#include "tests/support/TempFolder.h"

namespace ovisto::components {
namespace {

// Letters of the entries in grid order: I item, N Next, P Prev.
std::string Layout(const TSetTouchBtn& grid) {
  std::string letters;
  for (int i = 0; i < grid.Count(); ++i) {
    const TTouchBtn& entry = *grid.GetItem(i);
    // Any caption other than the two navigation texts counts as an item.
    letters += entry.Caption == "Next" ? 'N' : entry.Caption == "Prev" ? 'P' : 'I';
  }
  return letters;
}

std::vector<int> VisibleIndexes(const TSetTouchBtn& grid) {
  std::vector<int> visible;
  for (int i = 0; i < grid.Count(); ++i) {
    // isVisibleTo is checked against the grid's parent, so the check works without showing any
    // window.
    if (grid.GetItem(i)->Button->isVisibleTo(grid.Parent)) visible.push_back(i);
  }
  return visible;
}

void FlushDeletes() {
  // Buttons are released with deferred deletion; without a running event loop they are only
  // destroyed when these posted events are delivered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString CacheFolder() {
  // Scaled pictures are cached under the product data folder, not next to the source picture.
  return QString::fromStdString(ProductDataFolder()) + "/pics_cache";
}

void SavePng(const QString& file, int width, int height, int colorType = COLOR_RGBALPHA) {
  TPngImage png = TPngImage::CreateBlank(colorType, 8, width, height);
  // A palette image gets a one-colour palette and no samples; the loops below skip it.
  if (colorType == COLOR_PALETTE) png.SetPalette({{10, 20, 30}});
  for (int y = 0; y < height && colorType != COLOR_PALETTE; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red rises across and green down, so a scaled copy is not a single flat colour.
      png.SetSample(x, y, TPngImage::kRed, static_cast<std::uint8_t>(x * 255 / width));
      png.SetSample(x, y, TPngImage::kGreen, static_cast<std::uint8_t>(y * 255 / height));
      png.SetSample(x, y, TPngImage::kBlue, 160);
      if (colorType == COLOR_RGBALPHA) png.SetSample(x, y, TPngImage::kAlpha, 255);
    }
  }
  png.SaveToFile(file.toStdString());
}

class TouchGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = std::make_unique<QWidget>();
    parent_->setObjectName("panel");
    parent_->resize(400, 300);
    grid_.Parent = parent_.get();
    // Each message is stored as caption|text so a test can compare both parts in one string.
    grid_.ShowMessage = [this](QMessageBox::Icon, const QString& caption, const QString& text) {
      messages_.push_back((caption + "|" + text).toStdString());
    };
  }
  void TearDown() override {
    // Clearing and flushing here frees every button while parent_ still exists.
    grid_.Clear();
    FlushDeletes();
  }
  void Fill(int cols, int rows, int items) {
    grid_.Cols = cols;
    grid_.Rows = rows;
    // Distinct captions make a failing layout show which item moved.
    for (int i = 0; i < items; ++i) grid_.Add()->Caption = QString("Elemento %1").arg(i);
  }

  std::unique_ptr<QWidget> parent_;
  TSetTouchBtn grid_;
  std::vector<std::string> messages_;
};

TEST_F(TouchGridTest, PagesEndWithNextAndStartWithPrev) {
  // A page of cols*rows slots ends with Next unless it is the last, and starts with Prev unless it
  // is the first. For example, 2x2 with 7 items gives 3 items + Next, then Prev + 2 + Next, then
  // Prev + 2: three pages. With 6 items the last page has room for Prev + 3, so only two pages. No
  // items still counts as one page.
  const struct {
    int cols, rows, items;
    const char* layout;
    int pageCount;
  } cases[] = {
      {2, 2, 7, "IIINPIINPII", 3},
      {2, 2, 6, "IIINPIII", 2},
      {2, 2, 4, "IIII", 1},
      {3, 1, 4, "IINPII", 2},
      {2, 1, 2, "II", 1},
      {1, 1, 1, "I", 1},
      {2, 2, 0, "", 1},
      {0, 0, 0, "", 1},
      {3, 1, 7, "IINPINPINPINPII", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " with " +
                 std::to_string(c.items));
    grid_.Clear();
    Fill(c.cols, c.rows, c.items);
    grid_.Arrange();
    EXPECT_EQ(Layout(grid_), c.layout);
    EXPECT_EQ(grid_.PageCount(), c.pageCount);
    // ItemCount leaves out the navigation entries, while Count includes them.
    EXPECT_EQ(grid_.ItemCount(), c.items);
    grid_.Arrange();  // a second layout removes the old navigation buttons first
    EXPECT_EQ(Layout(grid_), c.layout);
  }
}

// A page with fewer than three slots cannot hold Prev, an item and Next. Arrange throws only when
// the items do not fit on one page, so 2x1 with 2 items is accepted while 2x1 with 3 is refused.
TEST_F(TouchGridTest, RefusesPagesTooSmallForNavigationOnlyWhenTheItemsOverflow) {
  const struct { int cols, rows, items; } refused[] = {{2, 1, 3}, {1, 1, 2}, {1, 2, 5}, {0, 3, 1}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " with " +
                 std::to_string(c.items));
    grid_.Clear();
    Fill(c.cols, c.rows, c.items);
    EXPECT_THROW(grid_.Arrange(), std::invalid_argument);
    // The failed Arrange leaves no navigation entries behind.
    EXPECT_EQ(Layout(grid_), std::string(static_cast<std::size_t>(c.items), 'I'));
  }
}

TEST_F(TouchGridTest, PlacesButtonsCentredWithOnePixelBetween) {
  grid_.Margin = 3;
  Fill(4, 3, 6);
  grid_.Arrange();
  EXPECT_EQ(grid_.ButtonWidth(), 97);   // trunc((400 - 6) / 4 - 1)
  EXPECT_EQ(grid_.ButtonHeight(), 97);  // trunc((300 - 6) / 3 - 1)
  // Four 97-pixel columns with one-pixel gaps span 391 px, so (400 - 391) / 2 = 4.5 truncates to a
  // left edge of 4. Three rows span 293 px, and (300 - 293) / 2 = 3.5 gives a top of 3. Item 5 is
  // column 1, row 1, one 98-pixel step further in each direction.
  EXPECT_EQ(grid_.GetItem(0)->Button->geometry(), QRect(4, 3, 97, 97));
  EXPECT_EQ(grid_.GetItem(5)->Button->geometry(), QRect(4 + 98, 3 + 98, 97, 97));
}

TEST_F(TouchGridTest, NavigationIconsFollowTheButtonSize) {
  TImageList small;
  small.Images = {QImage(16, 16, QImage::Format_ARGB32), QImage(16, 16, QImage::Format_ARGB32)};
  small.Images[0].fill(Qt::red);
  small.Images[1].fill(Qt::green);
  TImageList large = small;
  large.Images[0].fill(Qt::blue);
  large.Images[1].fill(Qt::yellow);
  grid_.SmallNavImages = &small;
  grid_.LargeNavImages = &large;
  // At 306 wide with three columns, buttons are 101 wide. Heights 102 and 101 make them 101 or 100
  // high, and the large list is used for the first and the small one for the second. In each list,
  // image 0 goes to Prev and image 1 to Next.
  const struct {
    int parentHeight;
    QColor prev, next;
  } cases[] = {{102, Qt::blue, Qt::yellow}, {101, Qt::red, Qt::green}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parentHeight);
    grid_.Clear();
    parent_->resize(306, c.parentHeight);  // buttons 101 wide, 101 or 100 high
    Fill(3, 1, 4);
    grid_.Arrange();
    ASSERT_EQ(Layout(grid_), "IINPII");
    EXPECT_EQ(grid_.GetItem(2)->Button->Glyph().pixelColor(0, 0), c.next);
    EXPECT_EQ(grid_.GetItem(3)->Button->Glyph().pixelColor(0, 0), c.prev);
  }
  grid_.Clear();
  // Without image lists, the navigation buttons show text arrows instead of glyphs.
  grid_.SmallNavImages = grid_.LargeNavImages = nullptr;
  Fill(3, 1, 4);
  grid_.Arrange();
  EXPECT_EQ(grid_.GetItem(2)->Button->text(), ">");
  EXPECT_EQ(grid_.GetItem(3)->Button->text(), "<");
}

// Next and Prev are entries of the grid like the items. Clicking them changes CurrentPage and the
// visible buttons, and fires OnPageChange once per turn.
TEST_F(TouchGridTest, NextAndPrevTurnThePage) {
  Fill(2, 2, 6);
  int pageChanges = 0;
  grid_.OnPageChange = [&](QObject*) { ++pageChanges; };
  grid_.Arrange();
  grid_.ShowPage(0);
  EXPECT_EQ(VisibleIndexes(grid_), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(grid_.ItemIndex(), 0);

  grid_.GetItem(3)->Button->click();  // Next
  EXPECT_EQ(grid_.CurrentPage(), 1);
  // Page 1 is Prev at index 4 followed by the last three items.
  EXPECT_EQ(VisibleIndexes(grid_), (std::vector<int>{4, 5, 6, 7}));
  grid_.GetItem(4)->Button->click();  // Prev
  EXPECT_EQ(grid_.CurrentPage(), 0);
  EXPECT_EQ(VisibleIndexes(grid_), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(pageChanges, 2);
}

// Each of two categories gets a one-button sub-grid on a separate widget. Clicking a category
// selects it, paints it SelectedColor, shows its sub-grid and hides the one shown before.
TEST_F(TouchGridTest, AClickSelectsAndSwapsTheSubGrids) {
  QWidget reports;
  reports.resize(200, 100);
  Fill(3, 1, 2);
  std::vector<QObject*> clicks;
  for (int i = 0; i < 2; ++i) {
    TTouchBtn& category = *grid_.GetItem(i);
    category.SelectedColor = Qt::white;
    category.SetOnClick([&](QObject* sender) { clicks.push_back(sender); });
    category.SubGrid = std::make_unique<TSetTouchBtn>(&category);
    category.SubGrid->Parent = &reports;
    category.SubGrid->Cols = 2;
    category.SubGrid->Rows = 1;
    category.SubGrid->Add();
    category.SubGrid->Arrange();
  }
  grid_.Arrange();
  grid_.ShowPage(0);
  TTouchBtn& first = *grid_.GetItem(0);
  TTouchBtn& second = *grid_.GetItem(1);
  first.SubGrid->ShowPage(0);

  second.Button->click();
  EXPECT_EQ(grid_.Selected(), &second);
  EXPECT_EQ(second.Button->Color(), QColor(Qt::white));
  EXPECT_EQ(first.Button->Color(), kDefaultTouchColor);
  EXPECT_FALSE(first.SubGrid->GetItem(0)->Button->isVisibleTo(&reports));
  EXPECT_TRUE(second.SubGrid->GetItem(0)->Button->isVisibleTo(&reports));

  second.Button->click();  // again: normal colour, still selected, handler called
  EXPECT_EQ(grid_.Selected(), &second);
  EXPECT_EQ(second.Button->Color(), kDefaultTouchColor);
  EXPECT_EQ(clicks, (std::vector<QObject*>{second.Button.data(), second.Button.data()}));
  // Clearing here frees the sub-grids before their parent, the local reports widget, is destroyed
  // at the end of the test body.
  grid_.Clear();
}

// The grid is emptied at once, even from the clicked button's own handler. The button itself is
// only destroyed when the deferred deletes are delivered, after which none are left on the parent.
TEST_F(TouchGridTest, ClearFreesEveryButtonEvenFromItsOwnClick) {
  parent_->setObjectName(QString());  // a parent without a name
  Fill(2, 2, 6);
  grid_.Arrange();
  QPointer<TBitBtnWithColor> button = grid_.GetItem(0)->Button;
  grid_.GetItem(0)->SetOnClick([this](QObject*) { grid_.Clear(); });
  button->click();
  EXPECT_EQ(grid_.Count(), 0);
  EXPECT_EQ(grid_.ItemIndex(), -1);
  FlushDeletes();
  EXPECT_TRUE(button.isNull());
  EXPECT_TRUE(parent_->findChildren<TBitBtnWithColor*>().isEmpty());
}

TEST_F(TouchGridTest, PicturesAreScaledOnceIntoTheCacheAndAgainWhenTheSourceIsNewer) {
  ovisto::testing::TempFolder pictures;
  // The double extension shows that the cached name keeps only the part before the first dot.
  const QString source = QString::fromStdString(pictures / "logo.png.png");
  SavePng(source, 60, 30);
  grid_.ShowCaptions = true;
  Fill(2, 2, 1);
  TTouchBtn& entry = *grid_.GetItem(0);
  entry.SetPicture(source);
  grid_.Arrange();
  // With captions on, a 2x2 grid on 400x300 gives buttons 149 high and 199 wide, and those sizes
  // appear in the cached name in that order.
  const QString cached = CacheFolder() + "/logo_cached149_199.png";
  EXPECT_EQ(entry.CachedPictureFile, cached);
  ASSERT_TRUE(QFileInfo(cached).isFile());
  const TPngImage scaled = TPngImage::LoadFromFile(cached.toStdString());
  // Fitted into 197 x (149 - room for the caption), keeping 2:1 (98.5 rounds up).
  EXPECT_EQ(QSize(scaled.Width(), scaled.Height()), QSize(197, 99));
  EXPECT_FALSE(entry.Button->Glyph().isNull());
  EXPECT_EQ(entry.Button->Layout(), TButtonLayout::blGlyphTop);
  EXPECT_TRUE(messages_.empty());

  const QDateTime firstWrite = QFileInfo(cached).lastModified();
  // A short pause, so that any rewrite would get a later modification time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  entry.UpdateButton();  // a cache hit: not written again
  EXPECT_EQ(QFileInfo(cached).lastModified(), firstWrite);

  // The source is now newer than its cached copy, so UpdateButton scales it again, and the square
  // source gives a square result.
  SavePng(source, 60, 60);  // the picture changes after its copy was cached
  entry.UpdateButton();
  const TPngImage remade = TPngImage::LoadFromFile(cached.toStdString());
  EXPECT_EQ(remade.Width(), remade.Height());
}

TEST_F(TouchGridTest, PictureProblemsAreReportedAndLeaveTheCaption) {
  ovisto::testing::TempFolder pictures;
  const QString palette = QString::fromStdString(pictures / "palette.png");
  SavePng(palette, 8, 8, COLOR_PALETTE);
  Fill(2, 2, 2);
  grid_.GetItem(0)->SetPicture(palette);
  grid_.GetItem(1)->SetPicture(QString::fromStdString(pictures / "missing.png"));
  grid_.Arrange();
  // Only the palette picture is reported, with an empty caption. The missing file produces no
  // message.
  EXPECT_EQ(messages_, (std::vector<std::string>{std::string("|") + kOnlyRgbMessage}));
  EXPECT_TRUE(grid_.GetItem(0)->Button->Glyph().isNull());
  EXPECT_EQ(grid_.GetItem(1)->Button->text(), "Elemento 1");  // a missing picture is no error
}

// A JPEG is resampled by the general path and cached with a .jpg name, at the same 197 x 99 size
// as the PNG case.
TEST_F(TouchGridTest, OtherPicturesAreResampledAndCachedInTheirOwnFormat) {
  ovisto::testing::TempFolder pictures;
  const QString source = QString::fromStdString(pictures / "foto.jpg");
  QImage photo(80, 40, QImage::Format_RGB32);
  photo.fill(QColor(30, 120, 200));
  ASSERT_TRUE(photo.save(source, "JPG"));
  Fill(2, 2, 1);
  grid_.GetItem(0)->SetPicture(source);
  grid_.Arrange();
  const QImage cached(CacheFolder() + "/foto_cached149_199.jpg");
  ASSERT_FALSE(cached.isNull());
  EXPECT_EQ(cached.size(), QSize(197, 99));
  EXPECT_TRUE(messages_.empty());
}

// Renders one page of a 3x2 grid with eight items into a PNG under OVISTO_SCREENSHOT_DIR. Page 0
// holds five items and Next; Prev and the last three items follow on page 1.
TEST_F(TouchGridTest, ScreenshotOfAPage) {
  ovisto::testing::TempFolder pictures;
  const QString logo = QString::fromStdString(pictures / "logo.png");
  SavePng(logo, 64, 64);
  parent_->resize(480, 300);
  parent_->setStyleSheet("background: #303030");
  grid_.Margin = 3;
  grid_.ShowCaptions = true;
  Fill(3, 2, 8);
  const QColor colours[] = {QColor(0xDA, 0xC1, 0x12), QColor(0x6A, 0xB0, 0xE0),
                            QColor(0x8F, 0xD1, 0x7C)};
  for (int i = 0; i < 8; ++i) {
    TTouchBtn& entry = *grid_.GetItem(i);
    entry.Color = colours[i % 3];
    entry.Font.setPointSize(11);
    if (i % 2 == 0) entry.SetPicture(logo);
  }
  grid_.Arrange();
  grid_.ShowPage(0);
  parent_->show();
  QDir().mkpath(OVISTO_SCREENSHOT_DIR);
  const QString file = QString(OVISTO_SCREENSHOT_DIR) + "/touch_grid_page.png";
  ASSERT_TRUE(parent_->grab().save(file));
  EXPECT_EQ(QImage(file).size(), QSize(480, 300));
  EXPECT_EQ(Layout(grid_), "IIIIINPIII");
}

}  // namespace
}  // namespace ovisto::components
