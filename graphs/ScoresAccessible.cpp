/*
 * Gives screen readers the painted charts as a table of text whose cells lie where the chart shows
 * their values. The upper half turns the chart inputs into rows and columns and maps a row and
 * column to a rectangle; the lower half wraps both in Qt accessibility interfaces.
 * MakeScoresAccessible ties a paint box to its source, and Qt then gets a chart interface from the
 * factory, which makes the table, which makes its cells, on demand. Texts are rebuilt from the
 * source at each request, so they follow the data and the view shown. A cell travels as one
 * number, row * 64 + column.
 */
#include "graphs/ScoresAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <map>

#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/ItemChart.h"
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"

namespace vorn {

namespace {

// In block order, since ChartDescription indexes it together with the record's Scores.
const char* const ScoreColumns[ScoreBlockCount] = {"GBL", "PE", "SC", "NF", "PI"};

std::string Tenth(float value) {
  return FormatMean(value);
}

// Row labels in the score table and column headings in the item table.
const char* const NormRangeLabel = "Norm range (20th to 80th percentile)";
const char* const NormMeanLabel = "Norm mean";

// The same bounds as the drawn table uses, so the text has as many series as the drawing and the
// slots are not overrun.
int Loaded(const TComparisonStore& store) {
  return std::clamp(store.ImportCount, 0, ComparisonSlots);
}

std::string SummaryLabel(const TComparisonSummary& s) {
  return s.FileName + " - " + ReadTextFieldUtf8(s.TestDate);
}

// The subscale of the item at display position p, as the chart heads it.
const char* SubscaleOf(int p) {
  // Takes a display position, not an item index: 0 to 5, 6 to 8, 9 to 11, and 12 onwards.
  if (p < 6) return "Positive Effect";
  if (p < 9) return "Service and Cost";
  if (p < 12) return "Negative Features";
  return "Personal Image";
}

// Gives one label, five means and two settings, eight cells to match the columns of ScoresText.
// Missing answers are put in words, because the drawing's red or asterisk would not reach a
// listener.
std::vector<std::string> SeriesRow(const std::string& label, const TScoreBlock (&scores)[ScoreBlockCount],
                                   std::int32_t omitCost, std::int32_t hearsWell) {
  std::vector<std::string> row{label};
  for (const TScoreBlock& block : scores)
    row.push_back(FormatMean(block.Mean) + (block.Missing > 0 ? " (missing answers)" : ""));
  row.push_back(omitCost == 1 ? "Yes" : "No");
  row.push_back(hearsWell == 1 ? "Yes" : "No");
  return row;
}

}  // namespace

// The order of rows is a contract with ScoresCellPlace: the current record, the loaded summaries,
// the norm range, the norm mean. With two summaries the range is row 3 and the mean row 4.
TChartTable ScoresText(const TChartInputs& inputs) {
  TChartTable text;
  text.Caption = "Scores of the patient and the comparison files, with the norms";
  text.Columns = {"Series", "GBL", "PE", "SC", "NF", "PI", "Cost Omitted", "Hears Well On Phone"};
  const TClientRecord& record = inputs.Record;
  text.Rows.push_back(
      SeriesRow(CurrentRowLabel(record, inputs.CurrentFileName), record.Scores, record.OmitCostItem, record.HearsWell));
  for (int i = 0; i < Loaded(inputs.Store); ++i) {
    const TComparisonSummary& s = inputs.Store.Slots[i];
    text.Rows.push_back(SeriesRow(SummaryLabel(s), s.Scores, s.OmitCostItem, s.HearsWell));
  }
  std::vector<std::string> range{NormRangeLabel}, mean{NormMeanLabel};
  for (int column = 1; column <= ScoreBlockCount; ++column) {
    // ScoreNorm counts columns from 1. The norms follow the current record's cost setting, even
    // where a summary has another.
    const TScoreNorm norm = ScoreNorm(column, record.OmitCostItem);
    range.push_back(Tenth(norm.Lower) + " to " + Tenth(norm.Upper));
    mean.push_back(Tenth(norm.Mean));
  }
  // The norms have no settings, so their six cells are padded with two empty ones to reach the
  // eight columns.
  for (auto* row : {&range, &mean}) row->resize(text.Columns.size());
  text.Rows.push_back(range);
  text.Rows.push_back(mean);
  return text;
}

// One row per item in display order. ItemsCellPlace relies on the order of columns: item, current
// record, summaries, range, mean; with two summaries the range is column 4 and the mean column 5.
TChartTable ItemsText(const TChartInputs& inputs) {
  TChartTable text;
  text.Caption = "Item values of the patient and the comparison files, with each item's norm";
  const TClientRecord& record = inputs.Record;
  const TComparisonStore& store = inputs.Store;
  text.Columns = {"Item", CurrentRowLabel(record, inputs.CurrentFileName)};
  for (int i = 0; i < Loaded(store); ++i) text.Columns.push_back(SummaryLabel(store.Slots[i]));
  text.Columns.push_back(NormRangeLabel);
  text.Columns.push_back(NormMeanLabel);
  // As the chart: item 14's row stays empty when the cost item is omitted,
  // and its norm is left out when a summary was scored the other way.
  const bool costRowShown = record.OmitCostItem != 1;
  // With the cost item scored but the settings differing, the row keeps its values and only its
  // two norm cells read "not shown".
  const bool costNormShown = costRowShown && inputs.CostSettingMismatch == 0;
  for (int p = 0; p < ItemCount; ++p) {
    // Position p gives the item's index for scores and norms, while ItemDisplayRow gives its row
    // on the chart; the two must not be swapped.
    const int item = ItemDisplayOrder[p];
    const bool shown = p != CostItemDisplayPosition || costRowShown;
    std::vector<std::string> row{std::string(ItemChartRowText(ItemDisplayRow[p])) + " (" + SubscaleOf(p) + ")"};
    // An omitted row is "not scored" whatever the value holds. Otherwise a value of zero or less
    // counts as missing, since the scale starts at 1.
    const auto value = [shown](float v) { return !shown ? "not scored" : v > 0 ? FormatMean(v) : "missing"; };
    row.push_back(value(record.ItemScores[item]));
    for (int i = 0; i < Loaded(store); ++i) row.push_back(value(store.Slots[i].ItemScores[item]));
    const TItemNorm& norm = ItemNorms[item];
    const bool normShown = p != CostItemDisplayPosition || costNormShown;
    row.push_back(normShown ? Tenth(norm.Lower) + " to " + Tenth(norm.Upper) : "not shown");
    row.push_back(normShown ? Tenth(norm.Mean) : "not shown");
    text.Rows.push_back(row);
  }
  return text;
}

TChartTable ChartTable(const TChartInputs& inputs, int showItems) {
  return showItems != 0 ? ItemsText(inputs) : ScoresText(inputs);
}

namespace {

// A square of side 2 * half around (x, y).
TRect Around(int x, int y, int half) {
  return {x - half, y - half, x + half, y + half};
}

// Rows below the series count are found in the drawn table; the two norm rows are found on the
// score chart, where the norms are painted.
TRect ScoresCellPlace(const TSurface& screen, const TChartInputs& inputs, int row, int column) {
  const int series = 1 + Loaded(inputs.Store);
  if (row < series) return ScoreTableCell(screen, row, column);
  const TPlotBox plot = PlotBoxOf(screen, ScoreChartOnScreen.Plot);
  // The label and the two settings columns of a norm row have no spot of their own on the chart,
  // so the whole plot stands for them.
  if (column < 1 || column > ScoreBlockCount) return {plot.Left, plot.Top, plot.Right, plot.Bottom};
  // The norm of a column: its band, or its mean's disc.
  const int x = ScoreChartX(screen, column);
  // A quarter of the distance between columns: at 120 apart this is 30, giving a cell 60 wide
  // around the column's centre.
  const int half = (ScoreChartX(screen, 2) - ScoreChartX(screen, 1)) / 4;
  const TScoreNorm norm = ScoreNorm(column, inputs.Record.OmitCostItem);
  // The upper norm gives the top edge, because higher scores lie at smaller y.
  if (row == series)
    return {x - half, ScoreChartY(screen, Tenths(norm.Upper)), x + half, ScoreChartY(screen, Tenths(norm.Lower))};
  return Around(x, ScoreChartY(screen, Tenths(norm.Mean)), half);
}

TRect ItemsCellPlace(const TSurface& screen, const TChartInputs& inputs, int row, int column) {
  // The row is clamped, so one out of range gets the place of the first or last item.
  const int item = ItemDisplayOrder[std::clamp(row, 0, ItemCount - 1)];
  const int y = ItemChartRowY(screen, ItemDisplayRow[std::clamp(row, 0, ItemCount - 1)]);
  // Half the distance between two chart rows, whichever way they run. The minimum of 1 keeps a
  // cell from vanishing on a very small surface.
  const int half = std::max(1, std::abs(ItemChartRowY(screen, 1) - ItemChartRowY(screen, 0)) / 2);
  const TPlotBox plot = PlotBoxOf(screen, ItemChartOnScreen.Plot);
  const int series = 1 + Loaded(inputs.Store);
  const TItemNorm& norm = ItemNorms[item];
  if (column <= 0) return {Trunc(screen.W * ItemChartOnScreen.TextX), y - half, plot.Left, y + half};
  if (column <= series) {
    // Column 1 is the current record and column 2 is slot 0. The check against the series count
    // keeps the slot index below the loaded count.
    const float value = column == 1 ? inputs.Record.ItemScores[item] : inputs.Store.Slots[column - 2].ItemScores[item];
    return Around(ItemChartX(screen, Hundredths(value)), y, half);
  }
  if (column == series + 1)
    return {ItemChartX(screen, Hundredths(norm.Lower)), y - half, ItemChartX(screen, Hundredths(norm.Upper)), y + half};
  return Around(ItemChartX(screen, Hundredths(norm.Mean)), y, half);
}

}  // namespace

TRect ChartCellPlace(const TSurface& screen, const TChartInputs& inputs, int showItems, int row, int column) {
  // A negative row means the column headers; here -2 cancels the offset in ScoreTableCell and
  // gives the table's first header row.
  if (showItems == 0)
    return row < 0 ? ScoreTableCell(screen, -2, column) : ScoresCellPlace(screen, inputs, row, column);
  if (row >= 0) return ItemsCellPlace(screen, inputs, row, column);
  // A column's header: above the plot, over the column's first cell.
  const TRect first = ItemsCellPlace(screen, inputs, 0, column);
  const int top = PlotBoxOf(screen, ItemChartOnScreen.Plot).Top;
  return {first.Left, top - (first.Bottom - first.Top), first.Right, top};
}

// Describes the current record alone; the comparison summaries are left to the table. Items are
// listed by item number here, not in display order as in ItemsText.
std::string ChartDescription(const TChartInputs& inputs, int showItems) {
  const TClientRecord& record = inputs.Record;
  if (showItems != 0) {
    std::string values;
    for (int i = 0; i < ItemCount; ++i)
      values += (i ? ", " : "") + std::to_string(i + 1) + ": " + FormatMean(record.ItemScores[i]);
    return "Item chart: the value of each of the 15 items on the scale of 1 to 7, against the item's norm. "
           "Items " +
           values + ".";
  }
  std::string scores;
  // The first piece must be a std::string, because the next operand is a character pointer and two
  // pointers can't be added.
  for (int j = 0; j < ScoreBlockCount; ++j)
    scores += std::string(j ? ", " : "") + ScoreColumns[j] + " " + FormatMean(record.Scores[j].Mean);
  std::string answers;
  for (int i = 0; i < ItemCount; ++i) {
    // Anything outside A to G reads as "none", so a blank or stray byte in the record is not
    // spoken.
    const char a = record.Responses[i];
    answers += (i ? ", " : "") + std::to_string(i + 1) + ": " + (a >= 'A' && a <= 'G' ? std::string(1, a) : "none");
  }
  return "Score chart: the global score and the four subscale scores on the scale of 1 to 7, each against its "
         "norm range and norm mean (" +
         scores +
         "; the score table gives them all). "
         "Response pattern: the answer given to each item (" +
         answers + ").";
}

namespace {

// Declared ahead because the parts hold a pointer to it; their bodies that use the table stand
// after its definition.
class TScoresTable;

// Hidden with the chart: a reader that looks for what shows on screen finds
// no scores while another page shows.
QAccessible::State ReadOnlyState(QAccessibleInterface* chart) {
  QAccessible::State state;
  state.readOnly = true;
  state.invisible = chart->state().invisible;
  return state;
}

// What the table's cells, headers and caption have in common: no object of
// their own, no children, read-only.
class TTablePart : public QAccessibleInterface {
 public:
  explicit TTablePart(TScoresTable* table) : Table(table) {}
  bool isValid() const override;
  // Without an object Qt can't find a part through a QObject, so TScoresTable::Part registers it
  // and keeps its id.
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::State state() const override;

 protected:
  // Not owned. The table deletes its parts in its destructor, so this stays valid for as long as
  // the part exists.
  TScoresTable* Table;
};

// A column's header cell.
class THeaderCell : public TTablePart {
 public:
  THeaderCell(TScoresTable* table, int column) : TTablePart(table), Column(column) {}
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }

 private:
  int Column;
};

// The table's caption.
class TCaption : public TTablePart {
 public:
  using TTablePart::TTablePart;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::StaticText; }
};

// One cell of the table, at its place on the chart.
class TScoreCell : public TTablePart, public QAccessibleTableCellInterface {
 public:
  TScoreCell(TScoresTable* table, int row, int column) : TTablePart(table), Row(row), Column(column) {}

  bool isValid() const override;
  QString text(QAccessible::Text t) const override;
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast has to name the interface: with two base classes, a plain this turned into void*
    // would point at the wrong one.
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  // None are offered; the row's label is put into the cell's name by text() instead.
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return Column; }
  int rowIndex() const override { return Row; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  int Row, Column;
};

// The table of the view shown, a child of the paint box; its cells, headers
// and caption are made when first asked for and live as long as it does.
class TScoresTable : public QAccessibleInterface, public QAccessibleTableInterface {
 public:
  // Neither pointer is owned. The box is the chart interface that makes this table and deletes it,
  // and the source must outlive both.
  TScoresTable(QAccessibleInterface* box, const TScoresSource* source) : Box(box), Source(source) {}
  ~TScoresTable() override {
    // Deleting by id takes the part out of Qt's registry as well as freeing it, so no id is left
    // pointing at a dead part.
    for (QAccessible::Id id : std::as_const(Parts)) QAccessible::deleteAccessibleInterface(id);
  }

  // Built anew for each call, including those for the counts, so a change of view or data needs no
  // notice here. An index checked against one call may be out of range in a later one, which is
  // why CellText checks again.
  TChartTable Text() const { return ChartTable(Source->ScoresInputs(), Source->ShownView()); }
  QAccessibleInterface* Box;
  const TScoresSource* Source;

  bool isValid() const override { return Box->isValid(); }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return Box; }
  QAccessibleInterface* child(int index) const override {
    // Children are numbered along the rows: with 8 columns, index 19 is row 2, column 3. An empty
    // table must not reach the division, and cellAt turns away indexes beyond the cells.
    const int columns = columnCount();
    return columns ? cellAt(index / columns, index % columns) : nullptr;
  }
  int childCount() const override { return rowCount() * columnCount(); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The reverse of child(). Headers and the caption have no cell interface and give -1, in line
    // with childCount, which counts cells alone.
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QString::fromStdString(Text().Caption);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return Box->rect(); }
  QAccessible::Role role() const override { return QAccessible::Table; }
  QAccessible::State state() const override { return ReadOnlyState(Box); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
  }

  QAccessibleInterface* caption() const override {
    // Keys share one map: the caption has -1, headers run down from -2, and cells are zero or
    // above.
    return Part(-1, [this] { return new TCaption(const_cast<TScoresTable*>(this)); });
  }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (!HasCell(row, column)) return nullptr;
    // Row 3, column 5 has key 197. Keys are unique while a table has fewer than 64 columns;
    // CurrentCell and AnnounceCurrentCell use the same packing, so the factor must change in all
    // places together.
    return Part(row * 64 + column, [=, this] { return new TScoreCell(const_cast<TScoresTable*>(this), row, column); });
  }
  QAccessibleInterface* HeaderAt(int column) const {
    if (column < 0 || column >= columnCount()) return nullptr;
    return Part(-2 - column, [=, this] { return new THeaderCell(const_cast<TScoresTable*>(this), column); });
  }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QString columnDescription(int column) const override {
    TChartTable t = Text();
    return column >= 0 && column < static_cast<int>(t.Columns.size()) ? QString::fromStdString(t.Columns[column])
                                                                      : QString();
  }
  QString rowDescription(int row) const override { return CellText(row, 0); }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return static_cast<int>(Text().Columns.size()); }
  int rowCount() const override { return static_cast<int>(Text().Rows.size()); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  QString CellText(int row, int column) const {
    TChartTable t = Text();
    // A part can outlive the row it was made for, for instance after fewer summaries are loaded;
    // it then reads as empty.
    if (row < 0 || row >= static_cast<int>(t.Rows.size())) return {};
    const auto& cells = t.Rows[row];
    return column >= 0 && column < static_cast<int>(cells.size()) ? QString::fromStdString(cells[column]) : QString();
  }
  bool HasCell(int row, int column) const {
    return row >= 0 && column >= 0 && row < rowCount() && column < columnCount();
  }
  // A place on the chart in the screen's coordinates, as interfaces give theirs.
  QRect OnScreen(const TRect& place) const {
    // This QRect constructor takes the bottom right point as inside, whereas TRect's right and
    // bottom lie just outside, hence the - 1: 10 to 50 becomes a width of 40. The box's rectangle
    // is already in screen coordinates.
    return QRect(QPoint(place.Left, place.Top), QPoint(place.Right - 1, place.Bottom - 1))
        .translated(Box->rect().topLeft());
  }

 private:
  template <typename TMake>
  QAccessibleInterface* Part(int key, TMake make) const {
    // A part is made once per key and then returned again, so a reader keeps seeing the same cell.
    // Its text and place may still change, since it stores just its position.
    auto found = Parts.find(key);
    if (found != Parts.end()) return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* part = make();
    // Registering hands the part to Qt's registry; the id kept here is what the destructor needs
    // to delete it.
    Parts.insert(key, QAccessible::registerAccessibleInterface(part));
    return part;
  }
  // Mutable because Qt asks for children through const methods, and those create the parts.
  mutable QHash<int, QAccessible::Id> Parts;
};

bool TTablePart::isValid() const {
  return Table->isValid();
}
QAccessibleInterface* TTablePart::parent() const {
  return Table;
}

QString THeaderCell::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? Table->columnDescription(Column) : QString();
}
QRect THeaderCell::rect() const {
  // Row -1 asks for the header's place, as ChartCellPlace reads negative rows.
  return Table->OnScreen(Table->Source->CellPlace(-1, Column));
}

QString TCaption::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? Table->text(QAccessible::Name) : QString();
}
QRect TCaption::rect() const {
  return Table->rect();
}

bool TScoreCell::isValid() const {
  // The table may have shrunk or changed view since the cell was made, so its position is checked
  // against the present counts.
  return Table->isValid() && Table->HasCell(Row, Column);
}
QAccessibleInterface* TScoreCell::table() const {
  return Table;
}
QRect TScoreCell::rect() const {
  return Table->OnScreen(Table->Source->CellPlace(Row, Column));
}
QAccessible::State TTablePart::state() const {
  return ReadOnlyState(Table->Box);
}

QAccessible::State TScoreCell::state() const {
  QAccessible::State state = ReadOnlyState(Table->Box);
  state.focusable = true;
  // The object is null once the paint box is gone, so it is tested before hasFocus().
  const auto* box = static_cast<const QWidget*>(Table->Box->object());
  // Keyboard focus belongs to the paint box; a cell counts as focused when the box has it and the
  // source's current cell is this one.
  state.focused = box && box->hasFocus() && Table->Source->CurrentCell() == Row * 64 + Column;
  return state;
}
QList<QAccessibleInterface*> TScoreCell::columnHeaderCells() const {
  QAccessibleInterface* header = Table->HeaderAt(Column);
  return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}
QString TScoreCell::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return {};
  // The row's series and the column, so that a cell read alone says what it is.
  const QString value = Table->CellText(Row, Column);
  if (Column == 0) return value;
  // Gives for example "Current file, Cost Omitted: No".
  return Table->CellText(Row, 0) + ", " + Table->columnDescription(Column) + ": " + value;
}

// The paint box: a chart with its description, and the table as its child.
class TScoresChart : public QAccessibleWidget {
 public:
  TScoresChart(QWidget* box, const TScoresSource* source)
      : QAccessibleWidget(box, QAccessible::Chart), Source(source) {}
  ~TScoresChart() override {
    // Deleting the table deletes its parts in turn. An id of 0 means that no table was asked for.
    if (TableId) QAccessible::deleteAccessibleInterface(TableId);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name)
      return Source->ShownView() ? QStringLiteral("Item chart") : QStringLiteral("Score chart and response pattern");
    if (t == QAccessible::Description)
      return QString::fromStdString(ChartDescription(Source->ScoresInputs(), Source->ShownView())) +
             QStringLiteral(" The arrow keys move through its table.");
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override { return index == 0 ? Table() : nullptr; }
  // With the keyboard on the chart, the focus is on its current cell.
  QAccessibleInterface* focusChild() const override {
    // Without the keyboard on the box there is no focused child. Otherwise the packed number is
    // split again: 197 gives row 3, column 5, or null if the table has no such cell.
    if (!widget()->hasFocus()) return nullptr;
    const int cell = Source->CurrentCell();
    return Table()->tableInterface()->cellAt(cell / 64, cell % 64);
  }
  int indexOfChild(const QAccessibleInterface* child) const override { return child == Table() ? 0 : -1; }

  QAccessibleInterface* Table() const {
    // The table is made on first use and found by its id afterwards, so the parent and child links
    // stay stable.
    if (!TableId)
      TableId = QAccessible::registerAccessibleInterface(new TScoresTable(const_cast<TScoresChart*>(this), Source));
    return QAccessible::accessibleInterface(TableId);
  }

 private:
  const TScoresSource* Source;
  mutable QAccessible::Id TableId = 0;
};

std::map<const QObject*, const TScoresSource*>& Sources() {
  // Local to the function, so that it exists at the first call whatever the order in which other
  // globals are set up.
  static std::map<const QObject*, const TScoresSource*> sources;
  return sources;
}

QAccessibleInterface* ScoresFactory(const QString&, QObject* object) {
  auto found = Sources().find(object);
  // Qt offers the factory objects of other kinds too; null leaves them to other factories. The
  // cast below holds because the map's keys come from MakeScoresAccessible, which takes widgets.
  if (found == Sources().end()) return nullptr;
  return new TScoresChart(static_cast<QWidget*>(object), found->second);
}

}  // namespace

// Call this before anything asks for the box's accessible interface: Qt keeps the first one it
// gets, and AnnounceCurrentCell counts on its being a TScoresChart. The source is not owned and
// must outlive the box's use.
void MakeScoresAccessible(QWidget* paintBox, const TScoresSource* source) {
  static bool installed = false;
  if (!installed) QAccessible::installFactory(ScoresFactory);
  installed = true;
  Sources()[paintBox] = source;
  // The entry goes with the widget; otherwise a later object at the same address would be given
  // the old source.
  QObject::connect(paintBox, &QObject::destroyed, [paintBox] { Sources().erase(paintBox); });
}

void AnnounceCurrentCell(QWidget* paintBox, int cell) {
  // With no assistive technology active, nothing is built.
  if (!QAccessible::isActive()) return;
  // The cast needs a box given to MakeScoresAccessible, since Table() belongs to TScoresChart and
  // not to Qt's interface.
  auto* chart = static_cast<TScoresChart*>(QAccessible::queryAccessibleInterface(paintBox));
  if (!chart) return;
  QAccessibleInterface* table = chart->Table();
  QAccessibleInterface* current = table->tableInterface()->cellAt(cell / 64, cell % 64);
  // A cell number outside the table shown announces nothing.
  if (!current) return;
  // The event names the cell rather than the box, so a reader speaks the cell's text although the
  // keyboard focus stays on the widget.
  QAccessibleEvent event(current, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace vorn
