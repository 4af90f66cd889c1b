// A PDF that Qt writes carries the moment it was made (and, from Qt 6.8, a
// random document ID). With the clock fixed (core/Clock.h's FixNow), the same
// inputs give the same bytes, so that an archived report can be made again
// and compared byte for byte.
#pragma once

#include <QByteArray>
#include <cstdint>

class QPdfWriter;

namespace vorn {

// Before drawing: an ID made from the moment in place of a random one.
void FixPdfWriterIdentity(QPdfWriter& writer, std::int64_t secondsSinceEpoch);

// After writing: every date of the document information and its XMP
// metadata set to the moment, in UTC. Each date keeps its length, so that
// the offsets of the cross-reference table stay right.
void StampPdfDates(QByteArray& pdf, std::int64_t secondsSinceEpoch);

}  // namespace vorn
