// The pieces of the picture windows that need no camera: the line models,
// the painted columns and the image viewer.
#include <QBuffer>
#include <QDateTime>
#include <QFontMetrics>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QtTest>
#include <memory>
#include <vector>

#include "camera/transferprogress.h"
#include "pictures/creationtime.h"
#include "pictures/imgdialog.h"
#include "pictures/piclistmodel.h"
#include "pictures/piclistmodeldelegate.h"
#include "pictures/piclistv1model.h"
#include "pictures/piclistv1modeldelegate.h"
#include "support/filedialoganswerer.h"
#include "support/qtestmain.h"
#include "support/qtlogcapture.h"
#include "support/visibletext.h"

namespace {

using Spans = QList<QPair<int, int>>;  // left edge and width of each cell

// Six texts in column order, the width that PicListModel accepts. The id sits in column 0 and the
// size in column 4, where picId and picSize are expected to find them.
QStringList originLine(const QString &id, const QString &size = "1000") {
  return {id, "2", "45", "1700000000", size, "0123456789abcdef0123456789abcdef"};
}

// The action id in column 1 makes this line seven texts wide and moves what follows it one column
// to the right, so the size is in column 5 here.
QStringList v1Line(const QString &id, const QString &actionId, const QString &size = "1000") {
  return {id, actionId, "2", "45", "1700000000", size, "0123456789abcdef0123456789abcdef"};
}

// A family name other than "origin" gives the V1 delegate. The tests work through the base class,
// so one body can check both families.
std::unique_ptr<PicColumnsDelegate> delegateOf(const QString &family) {
  if (family == "origin") return std::make_unique<PicListModelDelegate>();
  return std::make_unique<PicListV1ModelDelegate>();
}

// Encodes a one-colour image in memory. JPEG is lossy, so a test that reads colours back has to
// compare with a tolerance. The buffer must be open for writing before the image is saved into it.
QByteArray jpegOf(int width, int height, const QColor &color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

// Gives the first QLabel found below the dialog, or null if there is none. A second label added to
// the dialog ahead of the picture's would be picked up instead.
QLabel *labelOf(ImgDialog &dialog) { return dialog.findChild<QLabel *>(); }

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without that ending, which then runs once for each
// row, so the two names must be changed together.
class PicViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void modelsGiveTheCellTextsByRole_data();
  void modelsGiveTheCellTextsByRole();
  void modelsAnnounceTheirChangesAndIgnoreBadRows();
  void badIndexesGiveNothingAndOnlyTheOriginModelLogsThem();
  void idAndSizeAreReadBackFromTheTexts();
  void v1ActionIdRoundTripsEveryDate_data();
  void v1ActionIdRoundTripsEveryDate();

  void cellsKeepTheProportionsOfTheRowWidth_data();
  void cellsKeepTheProportionsOfTheRowWidth();
  void linesAre24PixelsHigh();
  void selectionIsFilledWithTheCurrentHighlight();
  void textsStayInsideTheirCells_data();
  void textsStayInsideTheirCells();
  void creationTimeIsADateOnlyWhereTheCameraCanHaveMeantOne_data();
  void creationTimeIsADateOnlyWhereTheCameraCanHaveMeantOne();
  void creationTimeTakesTheLongestFormItsWidthHolds();

  void viewerShowsThePictureOrTheMissingText_data();
  void viewerShowsThePictureOrTheMissingText();
  void viewerShowsTheBytesItIsGiven();
  void viewerIsAPlainDialogThatLogsItsEnd();
  void viewerIsTitledZoomsAndSavesTheBytes();
};

// The two families differ in the width of a line and in the words before the tool tip, so both are
// columns of the table.
void PicViewsTest::modelsGiveTheCellTextsByRole_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<QStringList>("line");
  QTest::addColumn<QString>("toolTipPrefix");
  QTest::newRow("origin") << "origin" << originLine("7") << "项目:";
  QTest::newRow("V1") << "V1" << v1Line("513", "17-3") << "当前图片信息:";
}

// Fills one line and reads it back cell by cell through the roles a view asks for. The model is
// held by its base class, so the same checks run on both families.
void PicViewsTest::modelsGiveTheCellTextsByRole() {
  QFETCH(QString, family);
  QFETCH(QStringList, line);
  QFETCH(QString, toolTipPrefix);
  std::unique_ptr<PicRowsModel> model;
  if (family == "origin")
    model = std::make_unique<PicListModel>();
  else
    model = std::make_unique<PicListV1Model>();

  // The width of the fixture and that of the model have to agree first, because appendPic refuses
  // a line of another width.
  QCOMPARE(model->columnCount(), int(line.size()));
  QVERIFY(model->appendPic(line));
  QCOMPARE(model->rowCount(), 1);
  for (int column = 0; column < line.size(); ++column) {
    const QModelIndex cell = model->index(0, column);
    QVERIFY(cell.isValid());
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), line[column]);
    QCOMPARE(cell.data(Qt::EditRole).toString(), line[column]);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), toolTipPrefix + line[column]);
    // Roles without a text of their own give an invalid QVariant, not an empty string.
    QVERIFY(!cell.data(Qt::DecorationRole).isValid());
    QVERIFY(!cell.data(Qt::ForegroundRole).isValid());
  }
  // The line's tool tip, as the view shows it, names the picture by its id.
  QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), toolTipPrefix + line[0]);
  // A list model: no children.
  QCOMPARE(model->rowCount(model->index(0, 0)), 0);
}

// Checks the signals together with the contents, since a view follows the model through these
// signals alone. A refused line or a bad row must leave both unchanged.
void PicViewsTest::modelsAnnounceTheirChangesAndIgnoreBadRows() {
  PicListModel model;
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  for (const char *id : {"1", "2", "3"}) QVERIFY(model.appendPic(originLine(id)));
  QCOMPARE(inserted.size(), 3);
  // The arguments of rowsInserted are the parent, the first row and the last row. For the third
  // line both rows are 2.
  QCOMPARE(inserted.last().at(1).toInt(), 2);  // one line, at the end
  QCOMPARE(inserted.last().at(2).toInt(), 2);

  // A line of the other family's width would leave cells the view asks for.
  QVERIFY(!model.appendPic(v1Line("4", "1-1")));
  // An empty line is refused in the same way, and the counts below show that neither refusal
  // announced a row.
  QVERIFY(!model.appendPic({}));
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(inserted.size(), 3);

  // Removing the middle line of three moves "3" up from row 2 to row 1.
  model.removePic(1);
  QCOMPARE(removed.size(), 1);
  QCOMPARE(removed.last().at(1).toInt(), 1);
  QCOMPARE(model.index(1, 0).data().toString(), QString("3"));
  // Two lines are left, so the valid rows are 0 and 1: -1 lies before them, 2 is the first row
  // past the end and 99 is far beyond it.
  for (int row : {-1, 2, 99}) model.removePic(row);
  QCOMPARE(removed.size(), 1);
  QCOMPARE(model.rowCount(), 2);

  // Clearing a model that still holds two lines is announced as one reset.
  model.clearAll();
  QCOMPARE(reset.size(), 1);
  QCOMPARE(model.rowCount(), 0);
}

// Asks both models for data with an index gone stale and with an invalid one. The answer is an
// invalid QVariant in each case; what differs is the log.
void PicViewsTest::badIndexesGiveNothingAndOnlyTheOriginModelLogsThem() {
  testsupport::QtLogCapture log;
  PicListModel origin;
  PicListV1Model v1;
  origin.appendPic(originLine("7"));
  origin.appendPic(originLine("8"));
  v1.appendPic(v1Line("7", "1-1"));
  v1.appendPic(v1Line("8", "1-2"));

  // An index kept across a removal points past the lines.
  const QModelIndex staleOrigin = origin.index(1, 0);
  // A plain QModelIndex is not updated when rows go, unlike a QPersistentModelIndex, so it still
  // says row 1 when one line is left.
  const QModelIndex staleV1 = v1.index(1, 0);
  origin.removePic(1);
  v1.removePic(1);

  QVERIFY(!origin.data(staleOrigin, Qt::DisplayRole).isValid());
  QVERIFY(!origin.data(QModelIndex(), Qt::ToolTipRole).isValid());
  // One log line for each of the two bad reads above. The text is compared as a whole, so its
  // spelling here must match what the model logs.
  QCOMPARE(log.lines().count("invilidddd"), 2);

  // Drops the lines of the origin model, so that what is found below can come from the V1 model
  // alone.
  log.clear();
  QVERIFY(!v1.data(staleV1, Qt::DisplayRole).isValid());
  QVERIFY(!v1.data(QModelIndex(), Qt::ToolTipRole).isValid());
  QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('|')));

  // Past the columns there is no index at all.
  QVERIFY(!origin.index(0, 6).isValid());
  QVERIFY(!v1.index(0, 7).isValid());
}

// The models keep texts, and the numbers are parsed from them on request. This pins the parsing
// and the values that stand for a row that does not exist.
void PicViewsTest::idAndSizeAreReadBackFromTheTexts() {
  PicListModel origin;
  origin.appendPic(originLine("200", "4000000000"));
  QCOMPARE(origin.picId(0), 200);
  // 4000000000 is above 2147483647, the largest signed 32-bit number, so the size has to be read
  // as unsigned.
  QCOMPARE(origin.picSize(0), 4000000000u);
  // A row past the end or before the start gives the largest 32-bit value as its size, because 0
  // could be a real size. The id of such a row is -1.
  QCOMPARE(origin.picSize(1), 0xFFFFFFFFu);
  QCOMPARE(origin.picSize(-1), 0xFFFFFFFFu);
  QCOMPARE(origin.picId(1), -1);

  PicListV1Model v1;
  v1.appendPic(v1Line("513", "17-3", "123456"));
  QCOMPARE(v1.picId(0), 513);
  QCOMPARE(v1.picSize(0), 123456u);
  // "17-3" is taken apart into the date 17 and the group 3.
  QCOMPARE(v1.picDate(0), 17u);
  QCOMPARE(v1.picGid(0), uint8_t{3});
  QCOMPARE(v1.picSize(1), 0xFFFFFFFFu);
  // A missing row gives date 0 and group 0, the same as a line with "0-0", so a caller cannot tell
  // the two apart by these values.
  QCOMPARE(v1.picDate(1), 0u);
  QCOMPARE(v1.picGid(1), uint8_t{0});

  // The group is cut to 8 bits.
  v1.appendPic(v1Line("1", "5-300"));
  // 300 - 256 = 44. Row 1 exists now; the same call gave 0 before the line was added.
  QCOMPARE(v1.picGid(1), uint8_t{44});
}

// The rows sit on both sides of 2^31, where the date shown as a signed 32-bit number turns
// negative and the text begins with a "-" of its own.
void PicViewsTest::v1ActionIdRoundTripsEveryDate_data() {
  QTest::addColumn<uint>("date");
  QTest::addColumn<uint>("gid");
  QTest::addColumn<QString>("shown");
  QTest::newRow("17-3") << 17u << 3u << "17-3";
  QTest::newRow("zero") << 0u << 0u << "0-0";
  QTest::newRow("2^31-1") << 2147483647u << 255u << "2147483647-255";
  QTest::newRow("2^31") << 2147483648u << 1u << "-2147483648-1";
  // 3000000000 - 4294967296 = -1294967296.
  QTest::newRow("3000000000") << 3000000000u << 250u << "-1294967296-250";
  // The first "-" of "-1-0" is the sign and the second one the separator. Splitting at the first
  // would lose the date.
  QTest::newRow("2^32-1") << 4294967295u << 0u << "-1-0";
}

// Goes both ways: date and group to text through actionId, then that text through a line of the
// model and back to the two numbers.
void PicViewsTest::v1ActionIdRoundTripsEveryDate() {
  QFETCH(uint, date);
  QFETCH(uint, gid);
  QFETCH(QString, shown);
  // Shown as a signed number; read back before the last "-", so the delete
  // names the picture with the date the camera listed.
  QCOMPARE(PicListV1Model::actionId(date, uint8_t(gid)), shown);
  PicListV1Model model;
  model.appendPic(v1Line("1", shown));
  QCOMPARE(model.picDate(0), uint32_t(date));
  QCOMPARE(model.picGid(0), uint8_t(gid));
}

void PicViewsTest::cellsKeepTheProportionsOfTheRowWidth_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<int>("width");
  QTest::addColumn<Spans>("cells");
  // Columns of w/10 (w/5 for the origin size), integer parts, the last the
  // rest; each cell 2 pixels inside its column on both sides.
  QTest::newRow("origin 800") << "origin" << 800
                              << Spans{{2, 76}, {82, 76}, {162, 76}, {242, 76}, {322, 156}, {482, 316}};
  // Columns of 100 and one of 200 for the size: the size column begins at 400 and its cell at 402,
  // 200 - 4 = 196 wide. The last begins at 600 and keeps 1000 - 600 - 4 = 396.
  QTest::newRow("origin 1000") << "origin" << 1000
                               << Spans{{2, 96}, {102, 96}, {202, 96}, {302, 96}, {402, 196}, {602, 396}};
  // 333 / 10 = 33 and 333 / 5 = 66 in integers. The last column begins at 4 * 33 + 66 = 198, so
  // its cell begins at 200 and is 333 - 198 - 4 = 131 wide.
  QTest::newRow("origin 333") << "origin" << 333
                              << Spans{{2, 29}, {35, 29}, {68, 29}, {101, 29}, {134, 62}, {200, 131}};
  QTest::newRow("V1 800") << "V1" << 800
                          << Spans{{2, 76}, {82, 76}, {162, 76}, {242, 76}, {322, 76}, {402, 76}, {482, 316}};
  // Six columns of 33 also end at 198, so the last cell is the same as that of the origin family
  // at this width.
  QTest::newRow("V1 333") << "V1" << 333
                          << Spans{{2, 29}, {35, 29}, {68, 29}, {101, 29}, {134, 29}, {167, 29}, {200, 131}};
  // 1009 / 10 = 100 drops 9 pixels, and the last column takes them: 1009 - 600 - 4 = 405.
  QTest::newRow("V1 1009") << "V1" << 1009
                           << Spans{{2, 96}, {102, 96}, {202, 96}, {302, 96}, {402, 96}, {502, 96}, {602, 405}};
}

// The table gives left edges relative to the row. Here they are moved to a row that does not begin
// at 0,0, so cells computed from the origin of the view would fail.
void PicViewsTest::cellsKeepTheProportionsOfTheRowWidth() {
  QFETCH(QString, family);
  QFETCH(int, width);
  QFETCH(Spans, cells);
  const std::unique_ptr<PicColumnsDelegate> delegate = delegateOf(family);
  // The row lies where the view puts it: the cells follow it.
  const QRect row(10, 48, width, 24);
  const std::vector<QRect> got = delegate->cellRects(row);
  // The counts must agree before the loop, which uses the index of one list in the other. A failed
  // QCOMPARE leaves the function.
  QCOMPARE(int(got.size()), int(cells.size()));
  for (size_t k = 0; k < got.size(); ++k) {
    const QRect expected(row.left() + cells[int(k)].first, row.top(), cells[int(k)].second, row.height());
    QVERIFY2(got[k] == expected, qPrintable(QString("cell %1: %2,%3 %4 wide, expected %5,%6 %7 wide")
                                                .arg(k)
                                                .arg(got[k].left())
                                                .arg(got[k].top())
                                                .arg(got[k].width())
                                                .arg(expected.left())
                                                .arg(expected.top())
                                                .arg(expected.width())));
  }
}

// The width of the option passes through while its height of 5 is ignored. The index is invalid,
// so the hint cannot depend on a line's texts.
void PicViewsTest::linesAre24PixelsHigh() {
  for (const char *family : {"origin", "V1"}) {
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 640, 5);
    QCOMPARE(delegateOf(family)->sizeHint(option, QModelIndex()), QSize(640, 24));
  }
}

// Paints a line of empty texts, so that the colour of a pixel can come from the background or the
// highlight alone. The texts are empty but still six, or the model would refuse the line.
void PicViewsTest::selectionIsFilledWithTheCurrentHighlight() {
  PicListModel model;
  model.appendPic({"", "", "", "", "", ""});
  PicListModelDelegate delegate;

  // Each call paints on a fresh white image. The row begins at y = 8 and leaves white above and
  // below it, where a fill that goes too far would show.
  auto paintLine = [&](QStyle::State state, QPalette::ColorGroup group) {
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 8, 300, 24);
    option.state = state;
    // The two groups get different colours, so a highlight taken from the wrong group shows as the
    // wrong colour.
    option.palette.setColor(QPalette::Active, QPalette::Highlight, Qt::red);
    option.palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::green);
    option.palette.setCurrentColorGroup(group);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
  };

  const QImage active = paintLine(QStyle::State_Selected, QPalette::Active);
  // The rectangle covers x 0 to 299 and y 8 to 31. These are its first and last corner and a point
  // in the middle.
  QCOMPARE(active.pixelColor(0, 8), QColor(Qt::red));
  QCOMPARE(active.pixelColor(299, 31), QColor(Qt::red));
  QCOMPARE(active.pixelColor(150, 20), QColor(Qt::red));
  // Only the line's rectangle.
  QCOMPARE(active.pixelColor(150, 7), QColor(Qt::white));
  QCOMPARE(active.pixelColor(150, 32), QColor(Qt::white));

  // The state is still selected and only the colour group changes. Without the selected state the
  // background stays as it was.
  QCOMPARE(paintLine(QStyle::State_Selected, QPalette::Inactive).pixelColor(150, 20), QColor(Qt::green));
  QCOMPARE(paintLine(QStyle::State_None, QPalette::Active).pixelColor(150, 20), QColor(Qt::white));
}

void PicViewsTest::textsStayInsideTheirCells_data() {
  QTest::addColumn<QString>("family");
  QTest::newRow("origin") << "origin";
  QTest::newRow("V1") << "V1";
}

// Paints texts far too wide for their cells and then looks for ink pixel column by pixel column:
// none between the cells, some near both ends of each cell.
void PicViewsTest::textsStayInsideTheirCells() {
  QFETCH(QString, family);
  const std::unique_ptr<PicColumnsDelegate> delegate = delegateOf(family);
  std::unique_ptr<PicRowsModel> model;
  if (family == "origin")
    model = std::make_unique<PicListModel>();
  else
    model = std::make_unique<PicListV1Model>();
  // At a width of 500 a tenth is 50 and its cell 46 pixels wide, which 80 letters W overrun by
  // far. The letter is wide and leaves little empty space at a cell's edges.
  const QString tooLong(80, QChar('W'));
  model->appendPic(QStringList(model->columnCount(), tooLong));

  QImage image(500, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The state stays at its default, not selected, since a highlight would count as ink everywhere.
  QStyleOptionViewItem option;
  option.rect = image.rect();
  {
    // The block ends the painter before the pixels are read below.
    QPainter painter(&image);
    delegate->paint(&painter, option, model->index(0, 0));
  }

  const std::vector<QRect> cells = delegate->cellRects(option.rect);
  // QRect::right() is left + width - 1, the last pixel inside, so both comparisons include the
  // edge.
  auto inCell = [&](int x) {
    for (const QRect &cell : cells)
      if (x >= cell.left() && x <= cell.right()) return true;
    return false;
  };
  // One pixel that is not pure white is enough, so the pale edge of a smoothed letter counts as
  // ink too.
  auto inked = [&](int x) {
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) != QColor(Qt::white)) return true;
    return false;
  };
  // With cells 2 pixels inside their columns there are 4 free pixels between neighbours: the first
  // cell covers x 2 to 47 and the second begins at 52, so 48 to 51 must stay white.
  for (int x = 0; x < image.width(); ++x)
    if (!inCell(x)) QVERIFY2(!inked(x), qPrintable(QString("ink at x=%1, between the cells").arg(x)));
  // Every column is painted, up to the end of its cell: the texts are clipped, not left out.
  for (const QRect &cell : cells) {
    // Looks a few pixels in, because a letter may leave some space before its first stroke.
    QVERIFY2(inked(cell.left() + 3), qPrintable(QString("no text in the cell at x=%1").arg(cell.left())));
    // Either of the last two pixel columns will do, as the clipped text may have a gap between
    // strokes at one of them.
    QVERIFY2(inked(cell.right() - 1) || inked(cell.right()),
             qPrintable(QString("text stops before the end of the cell at x=%1").arg(cell.left())));
  }
}

// The limits are tested one second apart on both sides: from the first second of 2000 up to, but
// without, the first second of 2100, in UTC. The upper limit does not fit a signed 32-bit number.
void PicViewsTest::creationTimeIsADateOnlyWhereTheCameraCanHaveMeantOne_data() {
  QTest::addColumn<uint>("seconds");
  QTest::addColumn<bool>("date");
  QTest::newRow("clock never set") << 0u << false;
  QTest::newRow("1999-12-31 23:59:59 UTC") << 946684799u << false;
  QTest::newRow("2000-01-01 00:00:00 UTC") << 946684800u << true;
  QTest::newRow("2023-11-14") << 1700000000u << true;
  QTest::newRow("2099-12-31 23:59:59 UTC") << 4102444799u << true;
  QTest::newRow("2100-01-01 00:00:00 UTC") << 4102444800u << false;
  QTest::newRow("erased, 0xFFFFFFFF") << 0xFFFFFFFFu << false;
}

// Compares the three functions with each other's rules: where isCreationTime says no, both texts
// fall back to the plain number.
void PicViewsTest::creationTimeIsADateOnlyWhereTheCameraCanHaveMeantOne() {
  QFETCH(uint, seconds);
  QFETCH(bool, date);
  const QFontMetrics metrics{QFont()};
  const QString number = QString::number(seconds);
  // The limits are in UTC but the text is in local time, so the first accepted second may show as
  // the last evening of 1999 in a zone west of Greenwich.
  const QString full = QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy-MM-dd HH:mm:ss");
  QCOMPARE(isCreationTime(seconds), date);
  // However wide the cell: the date and time, or the number alone.
  QCOMPARE(creationTimeText(seconds, metrics, 10000), date ? full : number);
  // With almost no room a date shrinks to hours and minutes, while a number is still given whole.
  QCOMPARE(creationTimeText(seconds, metrics, 1), date ? QDateTime::fromSecsSinceEpoch(seconds).toString("HH:mm") : number);
  QCOMPARE(creationTimeDetail(seconds), date ? full + " (" + number + ")" : number);
}

// The widths are measured with the same metrics that are passed in, so the test holds for whatever
// font the machine has.
void PicViewsTest::creationTimeTakesTheLongestFormItsWidthHolds() {
  const QFontMetrics metrics{QFont()};
  const QDateTime local = QDateTime::fromSecsSinceEpoch(1700000000);
  // Each form exactly as wide as the cell is taken; a pixel less, the next.
  const QStringList forms{local.toString("yyyy-MM-dd HH:mm:ss"), local.toString("yyyy-MM-dd HH:mm"),
                          local.toString("MM-dd HH:mm"), local.toString("HH:mm")};
  // The forms run from longest to shortest. A width equal to the text is enough, and one pixel
  // less gives way to the next form; the last has no next and is checked below the loop.
  for (int k = 0; k < forms.size(); ++k) {
    const int width = metrics.horizontalAdvance(forms[k]);
    QCOMPARE(creationTimeText(1700000000, metrics, width), forms[k]);
    if (k + 1 < forms.size()) QCOMPARE(creationTimeText(1700000000, metrics, width - 1), forms[k + 1]);
  }
  // Narrower than the shortest: the shortest, clipped by the cell.
  QCOMPARE(creationTimeText(1700000000, metrics, 0), forms.last());
}

// The pictures are fitted into 600 x 400 with their proportions kept. An invalid QSize marks what
// a row does not use: no image to make, or no picture expected.
void PicViewsTest::viewerShowsThePictureOrTheMissingText_data() {
  QTest::addColumn<QByteArray>("content");  // empty: an image of the size below
  QTest::addColumn<QSize>("imageSize");
  QTest::addColumn<QSize>("shown");  // empty: the text that it cannot be shown

  QTest::newRow("0 bytes") << QByteArray("", 0) << QSize() << QSize();
  QTest::newRow("not an image") << QByteArray(500, '\0') << QSize() << QSize();
  QTest::newRow("text") << QByteArray("no picture here") << QSize() << QSize();
  QTest::newRow("twice as wide") << QByteArray() << QSize(1280, 640) << QSize(600, 300);
  // The width is the limit: 360 * 600 / 640 = 337.5, cut to 337.
  QTest::newRow("640 x 360") << QByteArray() << QSize(640, 360) << QSize(600, 337);
  // The height is the limit: 400 / 600 of 300 is 200.
  QTest::newRow("tall") << QByteArray() << QSize(300, 600) << QSize(200, 400);
  // A factor of 10 in both directions, so fitting enlarges as well as shrinks.
  QTest::newRow("small is enlarged") << QByteArray() << QSize(60, 40) << QSize(600, 400);
}

// Reads the result from the label: the size of its pixmap when the bytes can be decoded, otherwise
// no pixmap and a text that names the file.
void PicViewsTest::viewerShowsThePictureOrTheMissingText() {
  QFETCH(QByteArray, content);
  QFETCH(QSize, imageSize);
  QFETCH(QSize, shown);
  // Rows that give an image size leave the content empty, and it is made here.
  if (imageSize.isValid()) content = jpegOf(imageSize.width(), imageSize.height(), Qt::darkCyan);

  ImgDialog dialog;
  dialog.setPicture("7.jpg", content);
  dialog.show();
  QLabel *label = labelOf(dialog);
  QVERIFY(label);
  if (shown.isValid()) {
    QCOMPARE(label->pixmap().size(), shown);
  } else {
    QVERIFY(label->pixmap().isNull());
    QVERIFY2(testsupport::shownInFull(label, "无法显示图片 7.jpg"), qPrintable(label->text()));
  }
}

void PicViewsTest::viewerShowsTheBytesItIsGiven() {
  // Two pictures of one size under one name: only a viewer that shows the
  // bytes it is given, not a copy it loaded before, tells them apart.
  auto shownColour = [](const QByteArray &bytes) {
    // The dialog ends with each call, so a picture that returned in the second one would have to
    // come from something that outlives the dialog.
    ImgDialog dialog;
    dialog.setPicture("7.jpg", bytes);
    // The pixmap is read without showing the dialog, so setPicture must have filled the label by
    // itself.
    const QImage shown = labelOf(dialog)->pixmap().toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
  };
  const QColor first = shownColour(jpegOf(640, 360, Qt::red));
  // JPEG does not bring back the exact red, so limits are used in place of an equal colour.
  QVERIFY2(first.red() > 200 && first.blue() < 50, qPrintable(first.name()));
  const QColor second = shownColour(jpegOf(640, 360, Qt::blue));
  QVERIFY2(second.blue() > 200 && second.red() < 50, qPrintable(second.name()));
}

// The dialog is made on the heap so that the test can end it at a chosen moment and look at the
// log before and after.
void PicViewsTest::viewerIsAPlainDialogThatLogsItsEnd() {
  testsupport::QtLogCapture log;
  QWidget parent;
  auto *dialog = new ImgDialog(&parent);
  // It is a window of its own although it has a parent; a plain child widget would lie inside the
  // parent.
  QVERIFY(dialog->isWindow());
  // The picture's room is 600 x 400, the viewer's buttons below it.
  dialog->show();
  QCOMPARE(dialog->findChild<QScrollArea *>("area_picture")->viewport()->size(), QSize(600, 400));
  // No picture has been set yet, and the title comes with setPicture.
  QVERIFY(dialog->windowTitle().isEmpty());
  QVERIFY(!dialog->isModal());
  // QLabel and QScrollArea are QFrames as well, so the search is held to direct children to get
  // the outer frame.
  auto *frame = dialog->findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
  QVERIFY(frame);
  QVERIFY(qobject_cast<QVBoxLayout *>(dialog->layout()));
  QVERIFY(qobject_cast<QVBoxLayout *>(frame->layout()));
  QVERIFY(frame->isAncestorOf(labelOf(*dialog)));
  QVERIFY(!log.has("imgDialog destroyed"));
  // Deleting a child also takes it off its parent's list, so the parent does not delete it again.
  // If a check above fails, the parent ends the dialog instead.
  delete dialog;
  QVERIFY(log.has("imgDialog destroyed"));
}

// A technician keeps what the viewer shows: its title names the file, its
// size and resolution; it shows the picture fitted or at 100 %; "另存为…"
// writes the very bytes received.
void PicViewsTest::viewerIsTitledZoomsAndSavesTheBytes() {
  // The bytes are kept for the whole test: the title is checked against their count and the saved
  // file against their content.
  const QByteArray jpeg = jpegOf(640, 480, Qt::darkCyan);
  ImgDialog dialog;
  dialog.setPicture("7.jpg", jpeg);
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QStringLiteral("7.jpg — %1 — 640×480")
                                     .arg(QString::fromStdString(camera::sizeText(uint64_t(jpeg.size())))));
  QLabel *label = labelOf(dialog);
  // 400 / 480 of 640 is 533.3, cut to 533, so the height is the limit.
  QCOMPARE(label->pixmap().size(), QSize(533, 400));
  for (const char *name : {"btn_fit", "btn_actual", "btn_saveas"})
    QVERIFY2(testsupport::shownInFull(dialog.findChild<QPushButton *>(name)), name);
  // At 100 % the pixmap has the picture's own size, which is larger than the 600 x 400 room.
  QTest::mouseClick(dialog.findChild<QPushButton *>("btn_actual"), Qt::LeftButton);
  QCOMPARE(label->pixmap().size(), QSize(640, 480));
  QTest::mouseClick(dialog.findChild<QPushButton *>("btn_fit"), Qt::LeftButton);
  QCOMPARE(label->pixmap().size(), QSize(533, 400));
  // Fitted again as the window grows.
  dialog.resize(dialog.width() + 200, dialog.height() + 150);
  // The room is read after the resize, and the fitted size is worked out from it instead of being
  // written down, since the buttons and margins take their share of the window.
  const QSize room = dialog.findChild<QScrollArea *>("area_picture")->viewport()->size();
  // Tried again until it matches or times out, because the new fit may arrive with a later event.
  QTRY_COMPARE(label->pixmap().size(), QSize(640, 480).scaled(room, Qt::KeepAspectRatio));
  // Makes sure that the picture really grew; a room that had kept its size would satisfy the
  // comparison above.
  QVERIFY(label->pixmap().width() > 533);

  testsupport::FileDialogAnswerer files;
  const QString path = QDir::current().absoluteFilePath("kept.jpg");
  // A file left by an earlier run would let the checks below pass without anything being saved.
  QFile::remove(path);
  // The answer has to be in place before the click, which opens the file dialog.
  files.choose(path);
  QTest::mouseClick(dialog.findChild<QPushButton *>("btn_saveas"), Qt::LeftButton);
  QFile saved(path);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // Compares byte for byte: a picture encoded again from the pixmap would fail here.
  QCOMPARE(saved.readAll(), jpeg);
  // The list holds one caption, so the file dialog was asked for exactly once.
  QCOMPARE(files.captions(), QStringList{QStringLiteral("图片另存为")});
}

// The test class is declared in a .cc file, so the moc output has to be included below for its
// signals and slots to be linked.
CAMERA_QTEST_MAIN(PicViewsTest)
#include "picviews_test.moc"
