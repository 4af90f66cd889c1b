// What the commands that write a PDF share: Qt started for the drawing alone,
// a moment fixed for reproducible bytes, and the page size of the locale.
#pragma once

#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

// Qt starts only for these commands, so that score and dump stay quick; it
// draws offscreen unless told otherwise, so that no display is needed.
std::unique_ptr<QGuiApplication> StartQtForPdf();

// Dates the PDF at `now` (SOURCE_DATE_EPOCH), and with a moment fixes what
// else would make the bytes differ from run to run.
void FixPdfMoment(const std::optional<std::int64_t>& now);

// Letter where the locale measures in US units, A4 elsewhere.
QPageSize LocalePageSize();

// Makes `printer` write a PDF of pages of `size` to `output`.
void SetPdfOutput(QPrinter& printer, const std::string& output, const QPageSize& size);

// `file` as an absolute path without "." or "..", or as given when there is
// none: how a page names where its files are, and how two names are compared.
std::string AbsolutePath(const std::string& file);

// Runs `write` and returns its exit code; a file error or any other failure
// of the drawing is said on `err` and gives 1.
int TellPdfFailures(std::FILE* err, const std::function<int()>& write);

}  // namespace vorn
