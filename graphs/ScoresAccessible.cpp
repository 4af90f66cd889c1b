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
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"

namespace vorn {

namespace {

const char* const ScoreColumns[ScoreBlockCount] = {"GBL", "PE", "SC", "NF", "PI"};

std::string Tenth(float value) {
  return FormatMean(value);
}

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

TScoresText ScoresText(const TChartInputs& inputs) {
  TScoresText text;
  text.Columns = {"Series", "GBL", "PE", "SC", "NF", "PI", "Cost Omitted", "Hears Well On Phone"};
  const TClientRecord& record = inputs.Record;
  text.Rows.push_back(
      SeriesRow(CurrentRowLabel(record, inputs.CurrentFileName), record.Scores, record.OmitCostItem, record.HearsWell));
  const int loaded = std::clamp(inputs.Store.ImportCount, 0, ComparisonSlots);
  for (int i = 0; i < loaded; ++i) {
    const TComparisonSummary& s = inputs.Store.Slots[i];
    text.Rows.push_back(
        SeriesRow(s.FileName + " - " + ReadTextFieldUtf8(s.TestDate), s.Scores, s.OmitCostItem, s.HearsWell));
  }
  std::vector<std::string> range{"Norm range (20th to 80th percentile)"}, mean{"Norm mean"};
  for (int column = 1; column <= ScoreBlockCount; ++column) {
    const TScoreNorm norm = ScoreNorm(column, record.OmitCostItem);
    range.push_back(Tenth(norm.Lower) + " to " + Tenth(norm.Upper));
    mean.push_back(Tenth(norm.Mean));
  }
  for (auto* row : {&range, &mean}) row->resize(text.Columns.size());
  text.Rows.push_back(range);
  text.Rows.push_back(mean);
  return text;
}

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
  for (int j = 0; j < ScoreBlockCount; ++j)
    scores += std::string(j ? ", " : "") + ScoreColumns[j] + " " + FormatMean(record.Scores[j].Mean);
  std::string answers;
  for (int i = 0; i < ItemCount; ++i) {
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

class TScoresTable;

// One cell of the scores table.
QAccessible::State ReadOnlyState() {
  QAccessible::State state;
  state.readOnly = true;
  return state;
}

class TScoreCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  TScoreCell(TScoresTable* table, int row, int column) : Table(table), Row(row), Column(column) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override { return ReadOnlyState(); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return Column; }
  int rowIndex() const override { return Row; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  TScoresTable* Table;
  int Row, Column;
};

// The table of the scores, a child of the paint box; its cells are made when
// first asked for and live as long as it does.
class TScoresTable : public QAccessibleInterface, public QAccessibleTableInterface {
 public:
  TScoresTable(QAccessibleInterface* box, const TScoresSource* source) : Box(box), Source(source) {}
  ~TScoresTable() override {
    for (QAccessible::Id id : std::as_const(Cells)) QAccessible::deleteAccessibleInterface(id);
  }

  TScoresText Text() const { return ScoresText(Source->ScoresInputs()); }
  QAccessibleInterface* Box;

  bool isValid() const override { return Box->isValid(); }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return Box; }
  QAccessibleInterface* child(int index) const override {
    const int columns = columnCount();
    return columns ? cellAt(index / columns, index % columns) : nullptr;
  }
  int childCount() const override { return rowCount() * columnCount(); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QStringLiteral("Scores");
    if (t == QAccessible::Description)
      return QStringLiteral("The score table's rows, then the norm range and norm mean of each score");
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return Box->rect(); }
  QAccessible::Role role() const override { return QAccessible::Table; }
  QAccessible::State state() const override { return ReadOnlyState(); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    const int key = row * 64 + column;
    auto found = Cells.find(key);
    if (found != Cells.end()) return QAccessible::accessibleInterface(*found);
    auto* cell = new TScoreCell(const_cast<TScoresTable*>(this), row, column);
    Cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QString columnDescription(int column) const override {
    TScoresText t = Text();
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
    TScoresText t = Text();
    if (row < 0 || row >= static_cast<int>(t.Rows.size())) return {};
    const auto& cells = t.Rows[row];
    return column >= 0 && column < static_cast<int>(cells.size()) ? QString::fromStdString(cells[column]) : QString();
  }
  bool HasCell(int row, int column) const { return row < rowCount() && column < columnCount(); }

 private:
  const TScoresSource* Source;
  mutable QHash<int, QAccessible::Id> Cells;
};

bool TScoreCell::isValid() const {
  return Table->isValid() && Table->HasCell(Row, Column);
}
QAccessibleInterface* TScoreCell::parent() const {
  return Table;
}
QAccessibleInterface* TScoreCell::table() const {
  return Table;
}
QRect TScoreCell::rect() const {
  return Table->rect();
}
QString TScoreCell::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return {};
  // The row's series and the column, so that a cell read alone says what it is.
  const QString value = Table->CellText(Row, Column);
  if (Column == 0) return value;
  return Table->CellText(Row, 0) + ", " + Table->columnDescription(Column) + ": " + value;
}

// The paint box: a chart with its description, and the table as its child.
class TScoresChart : public QAccessibleWidget {
 public:
  TScoresChart(QWidget* box, const TScoresSource* source)
      : QAccessibleWidget(box, QAccessible::Chart), Source(source) {}
  ~TScoresChart() override {
    if (TableId) QAccessible::deleteAccessibleInterface(TableId);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name)
      return Source->ShownView() ? QStringLiteral("Item chart") : QStringLiteral("Score chart and response pattern");
    if (t == QAccessible::Description)
      return QString::fromStdString(ChartDescription(Source->ScoresInputs(), Source->ShownView()));
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override { return index == 0 ? Table() : nullptr; }
  int indexOfChild(const QAccessibleInterface* child) const override { return child == Table() ? 0 : -1; }

 private:
  QAccessibleInterface* Table() const {
    if (!TableId)
      TableId = QAccessible::registerAccessibleInterface(new TScoresTable(const_cast<TScoresChart*>(this), Source));
    return QAccessible::accessibleInterface(TableId);
  }
  const TScoresSource* Source;
  mutable QAccessible::Id TableId = 0;
};

std::map<const QObject*, const TScoresSource*>& Sources() {
  static std::map<const QObject*, const TScoresSource*> sources;
  return sources;
}

QAccessibleInterface* ScoresFactory(const QString&, QObject* object) {
  auto found = Sources().find(object);
  if (found == Sources().end()) return nullptr;
  return new TScoresChart(static_cast<QWidget*>(object), found->second);
}

}  // namespace

void MakeScoresAccessible(QWidget* paintBox, const TScoresSource* source) {
  static bool installed = false;
  if (!installed) QAccessible::installFactory(ScoresFactory);
  installed = true;
  Sources()[paintBox] = source;
  QObject::connect(paintBox, &QObject::destroyed, [paintBox] { Sources().erase(paintBox); });
}

}  // namespace vorn
