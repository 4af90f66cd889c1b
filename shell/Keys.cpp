/*
 * Holds the key descriptions in one constant table and renders them twice, as padded text and as a
 * read-only table in a modal window. Both renderings walk the table from top to bottom, so the
 * order of its rows is the order the user reads. The table only describes keys; no key is bound
 * here.
 */
#include "shell/Keys.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

// Both outputs take their row count from the array, so a row added here appears in each without
// further change. Where must be "" and not null, because it is read as a string.
constexpr TKey KeyTable[] = {
    {"", "Ctrl+N, Ctrl+O, Ctrl+S", "New patient, load a file, save it"},
    {"", "Ctrl+Shift+S", "save the file under another name"},
    {"", "Ctrl+P", "print the report"},
    {"", "Alt+F, Alt+W, Alt+H", "the File, View and Help menus"},
    {"", "Alt+X", "end VORN"},
    {"", "Ctrl+1 to Ctrl+4", "the demographics, data-entry, patient and graph pages"},
    {"", "Ctrl+5", "the visits of this patient: scores over time against the norms"},
    {"Visits page", "Alt+P, Alt+F, Esc", "print, print to a PDF file, close"},
    {"", "Tab, Shift+Tab", "the next or the previous control"},
    {"Patient page", "Ctrl+L or Alt+L", "lock the menus and tool bar for the patient, or unlock"},
    {"Patient page", "arrow keys", "the answer before or after"},
    {"Patient page", "Alt+N, Alt+P", "the next or the previous question"},
    {"Data-entry grid", "A to G", "answer the focused row's question, go to the next"},
    {"Data-entry grid", "arrow keys", "move through the answers"},
    {"Data-entry grid", "Space", "choose the focused answer, or take it back"},
    {"Graph page", "Alt+I, Alt+C, Alt+V", "Import, Clear All, View Items or Scores"},
    {"Graph page", "arrow keys, Home, End", "on the chart: move through its values, read aloud"},
    {"Print preview", "Alt+W, Alt+A", "fit the width, fit the page"},
    {"Print preview", "Ctrl++, Ctrl+-", "zoom in, zoom out (also Alt+I, Alt+O)"},
    {"Print preview", "Alt+R, Alt+L", "portrait, landscape"},
    {"Print preview", "Ctrl+P, Esc", "print, close"},
};

}  // namespace

// The span points into the constant table, so it stays valid for the whole run and the caller
// frees nothing.
std::span<const TKey> Keys() {
  return KeyTable;
}

std::string KeysAsText() {
  std::string text;
  // No row has "-" as its place, so the first row differs from it and gets a heading even though
  // its own place is "".
  std::string where = "-";
  for (const TKey& key : KeyTable) {
    // A std::string is compared here, so the text counts and not the pointer. A change of place
    // starts a heading: "" gives "Keys:", and "Visits page" gives a blank line and then "Visits
    // page:".
    if (where != key.Where) {
      where = key.Where;
      text += where.empty() ? "Keys:\n" : "\n" + where + ":\n";
    }
    std::string keys = key.Keys;
    // Pads the keys to 23 characters so that the descriptions line up: "Ctrl+P" has 6 and gets 17
    // spaces. The maximum keeps a longer entry whole, where a plain resize to 23 would cut it.
    keys.resize(std::max<std::size_t>(keys.size(), 23), ' ');
    text += "  " + keys + " " + key.What + "\n";
  }
  return text;
}

void ShowKeysWindow(QWidget* parent) {
  // The dialog lives on the stack and owns the table, the buttons and the layout; all go when exec
  // returns and the function ends.
  QDialog window(parent);
  window.setObjectName(QStringLiteral("KeysWindow"));
  window.setWindowTitle(QStringLiteral("Keys"));
  auto* table = new QTableWidget(static_cast<int>(std::size(KeyTable)), 3, &window);
  table->setObjectName(QStringLiteral("KeysTable"));
  table->setAccessibleName(QStringLiteral("Every key of VORN"));
  table->setHorizontalHeaderLabels({QStringLiteral("Where"), QStringLiteral("Keys"), QStringLiteral("What they do")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int row = 0; row < table->rowCount(); ++row) {
    const TKey& key = KeyTable[row];
    // Tests the first character: an empty place has only its terminating zero and is shown as
    // "Everywhere", so no cell is left blank for a screen reader. The table takes ownership of the
    // items.
    table->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(*key.Where ? key.Where : "Everywhere")));
    table->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(key.Keys)));
    table->setItem(row, 2, new QTableWidgetItem(QString::fromUtf8(key.What)));
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
  // A Close button has the reject role, so it emits rejected, not accepted; without this
  // connection it would do nothing.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(table);
  layout->addWidget(buttons);
  window.resize(720, 520);
  window.exec();
}

}  // namespace vorn
