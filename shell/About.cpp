/*
 * Builds a modal box of fixed size, with a picture, the version and the credit texts at
 * hand-placed pixel positions. The constructor makes everything once, and keyPressEvent then
 * filters the keys. Each child gets the box or one of its labels' shared parent at creation, so Qt
 * deletes it with the box.
 */
#include "shell/About.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/Credits.h"
#include "app/Pictures.h"

namespace vorn {

TfmAboutScreen* fmAboutScreen = nullptr;

namespace {

// Wrapped text gets the whole rectangle and is centred in it; unwrapped text takes only the top
// left corner from `place` and sizes itself. Plain text format keeps Qt from reading markup into a
// credit line. The label is returned so that a caller can still change its font or alignment.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, QRect place, bool wrapped) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  if (wrapped) {
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  } else {
    label->move(place.topLeft());
    label->adjustSize();
  }
  return label;
}

}  // namespace

TfmAboutScreen::TfmAboutScreen(QWidget* parent) : QDialog(parent) {
  setObjectName("fmAboutScreen");
  setWindowTitle("About");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(QFont("MS Sans Serif", 8));
  setFixedSize(419, 257);
  setModal(true);

  auto* image = new QLabel(this);
  image->setObjectName("Image1");
  image->setGeometry(5, 8, 181, 91);
  image->setPixmap(AboutPicture(QSize(181, 91)));

  // Under the picture: a support call starts with the version.
  AddLabel(this, "VersionLabel", QStringLiteral("Version %1").arg(VORN_VERSION), QRect(5, 101, 181, 14), true);

  QLabel* title = AddLabel(this, "TitleLabel", Credits::Title, QRect(194, 8, 217, 37), true);
  // Sized in pixels, not points, to match the title's box of 37 pixels, which does not grow with
  // the screen's resolution.
  QFont titleFont("MS Sans Serif");
  titleFont.setPixelSize(13);
  titleFont.setBold(true);
  title->setFont(titleFont);
  AddLabel(this, "Label1", Credits::Questionnaire, QRect(227, 49, 149, 25), true);
  // Wrapped within the box: the stand-in for its designed font is wider.
  AddLabel(this, "AuthorLabel", Credits::Author, QRect(243, 80, 419 - 243 - 8, 30), true)
      ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  AddLabel(this, "SponsorLabel", Credits::Sponsors, QRect(62, 117, 292, 52), true);
  AddLabel(this, "RightsLabel", Credits::Rights, QRect(87, 182, 242, 26), true);

  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("OkButton");
  ok->setGeometry(172, 220, 75, 25);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// QDialog would reject the box on Escape, so the key is accepted here and not passed on. Every
// other key goes to QDialog, which lets Enter press the default button.
void TfmAboutScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace vorn
