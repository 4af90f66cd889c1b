#include "platform/ReproduciblePdf.h"

#include <QPdfWriter>
#include <QUuid>
#include <cstdio>
#include <string>

#include "core/Clock.h"

namespace vorn {
namespace {

std::string Digits(const CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.Date.Year, t.Date.Month, t.Date.Day, t.Hour, t.Minute,
                t.Second);
  return text;
}

std::string Iso(const CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.Date.Year, t.Date.Month, t.Date.Day, t.Hour,
                t.Minute, t.Second);
  return text;
}

// The zone of a date as Qt writes it, "Z" or an offset such as "+01'00'" or
// "+01:00", as UTC in the same number of bytes; any other is left as it is.
QByteArray UtcZone(const QByteArray& zone, char separator) {
  const QByteArray offset = QByteArray("+00") + separator + "00";
  for (const QByteArray& utc : {QByteArray("Z"), offset, offset + separator}) {
    if (utc.size() == zone.size()) return utc;
  }
  return zone;
}

// Replaces every date that follows `marker` and ends at `end`: its digits by
// `stamp`, its zone by UTC of the same length.
void StampDates(QByteArray& pdf, const QByteArray& marker, char end, const std::string& stamp, char separator) {
  for (qsizetype at = pdf.indexOf(marker); at >= 0; at = pdf.indexOf(marker, at + 1)) {
    const qsizetype start = at + marker.size();
    const qsizetype stop = pdf.indexOf(end, start);
    const qsizetype zone = start + qsizetype(stamp.size());
    if (stop < zone) continue;
    pdf.replace(start, qsizetype(stamp.size()), QByteArray::fromStdString(stamp));
    pdf.replace(zone, stop - zone, UtcZone(pdf.mid(zone, stop - zone), separator));
  }
}

}  // namespace

void FixPdfWriterIdentity([[maybe_unused]] QPdfWriter& writer, [[maybe_unused]] std::int64_t secondsSinceEpoch) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  const QUuid vornDocuments = QUuid::fromString(u"2f0c9a44-7a1e-4f5e-9a6b-4c0d8e3b7a10");
  writer.setDocumentId(QUuid::createUuidV5(vornDocuments, QByteArray::number(qint64(secondsSinceEpoch))));
#endif
}

void StampPdfDates(QByteArray& pdf, std::int64_t secondsSinceEpoch) {
  const CivilTime moment = UtcTime(secondsSinceEpoch);
  for (const char* key : {"/CreationDate (D:", "/ModDate (D:"}) StampDates(pdf, key, ')', Digits(moment), '\'');
  for (const char* tag : {"<xmp:CreateDate>", "<xmp:ModifyDate>", "<xmp:MetadataDate>"})
    StampDates(pdf, tag, '<', Iso(moment), ':');
  // Qt 6.8 writes the metadata's dates as attributes.
  for (const char* attribute : {"xmp:CreateDate=\"", "xmp:ModifyDate=\"", "xmp:MetadataDate=\""})
    StampDates(pdf, attribute, '"', Iso(moment), ':');
}

}  // namespace vorn
