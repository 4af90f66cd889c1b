// EntryAccessible: controls of the data-entry pages as a screen reader reads
// them, where Qt's own reading falls short.
#pragma once

class QAbstractButton;
class QComboBox;
class QString;

namespace vorn {

// A list the reader names by `name`: on Linux Qt names a list by its value
// ("None") and leaves the name given to the label beside it.
void NameList(QComboBox* list, const QString& name);

// A checkable button offered as a radio button, one answer of its question;
// pressing it through the reader clicks it, as the mouse does.
void OfferAsRadioButton(QAbstractButton* button);

}  // namespace vorn
